#pragma once

// The internal-call registration functions of the engine API.
//
// Each one binds its rows ("TorvuEngine.Class::member" -> native entry point)
// with mono_add_internal_call, in table order. They must run once, after the
// root domain exists and before any code of the engine assembly runs.
//
// Layering: Runtime::Export sits above Runtime::Mono (the bindings use the
// runtime's conversions and class map), so Runtime::Mono never links this
// library. The runtime start-up reaches the registration through a function
// pointer that this library hands over: InstallInternalCallRegistration()
// (call it from the player's and test hosts' start-up, before
// InitializeMonoFromMain). Hosts that drive the runtime themselves may call
// RegisterAllInternalCalls() directly instead.

void ExportBaseClass();
void ExportAnimations();
void ExportGraphics();
void ExportGUI();
void ExportGUIUtility();
void ExportHandles();
void ExportMath();
void ExportNetworking();
void ExportNewDynamics();
void ExportScriptAssets();
void ExportUtils();
void ExportiPhoneInput();

typedef void (*InternalCallRegistrationFunction)();

// The twelve functions above in registration order, then a null entry.
extern const InternalCallRegistrationFunction sMonoBindingsRegistration[13];

// Runs the entries of sMonoBindingsRegistration in order up to the null entry.
void RegisterAllInternalCalls();

// Hands RegisterAllInternalCalls to the runtime start-up (see above), and
// installs the script side of shader script passes (ScriptPassHooks.h) and
// the delivery of animation events (AnimationEventDelivery.h).
void InstallInternalCallRegistration();

// The download bindings tell the main thread (which registers the calls)
// from the finalizer's.
void InitializeDownloadBindings();
