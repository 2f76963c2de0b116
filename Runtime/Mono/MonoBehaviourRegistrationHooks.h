#pragma once

#include "Runtime/Mono/MonoTypes.h"

struct InputEvent;
class MonoBehaviour;

namespace Torvu
{
class Component;
}

// What script behaviours need of the render pipeline and of the GUI layer,
// which sit above the scripting runtime: one service each
// (Runtime/Utilities/Service.h), installed by the camera and the GUI modules.
// Without a layer (tools, tests of the runtime alone) its registrations do
// nothing.
//
// A behaviour being destroyed tells both (the render pipeline first): each drops every
// pointer to it at once, queued additions included. A behaviour can be
// deleted without being disabled first, and then nothing else would take it
// out.

// The render manager's camera renderables and the cameras' image filters.
class ScriptRenderRegistration
{
public:
    virtual ~ScriptRenderRegistration() = default;
    // The behaviour's OnRenderObject at a render queue (one behaviour may be
    // added at several queues), and the removal of all its entries.
    virtual void AddCameraRenderable(MonoBehaviour& /*behaviour*/, int /*queue*/) {}
    virtual void RemoveCameraRenderable(MonoBehaviour& /*behaviour*/) {}
    // The image filters of a camera (a component of class Camera on the
    // behaviour's game object).
    virtual void AddImageFilter(MonoBehaviour& /*behaviour*/, Torvu::Component& /*camera*/) {}
    virtual void RemoveImageFilter(MonoBehaviour& /*behaviour*/, Torvu::Component& /*camera*/) {}
    // From the render list and every camera's image filters.
    virtual void BehaviourDestroyed(MonoBehaviour& /*behaviour*/) {}
};

// The GUI manager's set of scripts with an OnGUI method, and managed events.
class ScriptGUIRegistration
{
public:
    virtual ~ScriptGUIRegistration() = default;
    // Queued changes of the set.
    virtual void AddGUIScript(MonoBehaviour& /*behaviour*/) {}
    virtual void RemoveGUIScript(MonoBehaviour& /*behaviour*/) {}
    // From the GUI list.
    virtual void BehaviourDestroyed(MonoBehaviour& /*behaviour*/) {}
    // Copies the native event into a new managed TorvuEngine.Event, whose
    // instance data after the object header is the native event record.
    virtual void CopyInputEventToManaged(MonoObject* /*managedEvent*/, const InputEvent& /*event*/) {}
};

// The type of an event held by a managed TorvuEngine.Event: the first field
// of the native record embedded after the object header.
int GetManagedInputEventType(MonoObject* managedEvent);
