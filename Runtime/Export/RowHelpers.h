#pragma once

// The conversions and checks of the binding files that generated rows call
// (Bindings/*.txt name them as converters of an argument, or as the function
// a row calls). Each is defined beside the hand-written rows of its class.

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Export/ScriptingTypes.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoScriptingAPI.h"

class AssetBundle;
class Object;
class Renderer;
class WWW;
namespace Torvu
{
class Material;
} // namespace Torvu

// TorvuEngine.Object: the objects of a type a find keeps; a null type raises
// NullReferenceException.
MonoArray* FindFromScript(MonoReflectionType* type, FindMode mode);

// TorvuEngine.Resources and AssetBundle: the managed class of a type argument
// (raises for none, before the caller has anything with a destructor in its
// frame), and every asset of a bundle of that type.
MonoClass* GetTypeClassThrow(MonoReflectionType* type);
MonoArray* LoadAllFromBundle(const AssetBundle& bundle, MonoReflectionType* type, MonoClass* klass);

// TorvuEngine.Application: whether the level is one of the build (every level of
// the build is in the player already).
bool IsLevelInBuild(int index);

// TorvuEngine.SystemInfo: whether render textures can be used (the device
// supports them and they are switched on).
bool RenderTexturesEnabled();

// TorvuEngine.GameObject.SampleAnimation samples with the clip's own range, clamped.
constexpr int kSampleAnimationWrapMode = 1;

// TorvuEngine.GUIUtility: the system copy buffer, and a managed string as UTF-8.
std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
std::string ManagedStringToUTF8(MonoString* string);

// TorvuEngine.Renderer: slot 0 holds the material (a renderer without slots
// gets one).
void SetFirstMaterial(Renderer& renderer, PPtr<Torvu::Material> material);

// TorvuEngine.RenderTexture: scripts speak of depth in bits.
int DepthBitsToFormat(int bits);

// TorvuEngine.Quaternion: a rotation about an axis that need not be normalized.
Quaternionf ScriptAxisAngleToQuaternion(const Vector3f& axis, float radians);

// TorvuEngine.BitStream: a stream without its native record raises NullReferenceException.
void CheckBitStream(MonoObject* stream);

// TorvuEngine.AnimationCurve: replaces the keys with the managed array's.
void AssignKeys(AnimationCurve& curve, MonoArray* keys);

// TorvuEngine.WWW: a clip that plays the download as a stream and keeps it alive.
Object* CreateStreamingAudioClip(WWW& www);
