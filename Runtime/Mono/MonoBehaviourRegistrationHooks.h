#pragma once

#include "Runtime/Mono/MonoTypes.h"

struct InputEvent;
class MonoBehaviour;

namespace Torvu
{
class Component;
}

// What script behaviours need of the render pipeline and of the GUI layer,
// which sit above the scripting runtime. Those layers install the entries they
// provide (Runtime/Utilities/Hooks.h); a null entry (or no table at all) means
// the service is not there and the registration is skipped.
struct MonoBehaviourRegistrationHooks
{
    // The render manager's camera renderables: the behaviour's OnRenderObject
    // at a render queue (one behaviour may be added at several queues), and
    // the removal of all its entries.
    void (*addCameraRenderable)(MonoBehaviour& behaviour, int queue);
    void (*removeCameraRenderable)(MonoBehaviour& behaviour);

    // The image filters of a camera (a component of class Camera on the
    // behaviour's game object).
    void (*addImageFilter)(MonoBehaviour& behaviour, Torvu::Component& camera);
    void (*removeImageFilter)(MonoBehaviour& behaviour, Torvu::Component& camera);

    // The GUI manager's set of scripts with an OnGUI method (queued changes).
    void (*addGUIScript)(MonoBehaviour& behaviour);
    void (*removeGUIScript)(MonoBehaviour& behaviour);

    // The behaviour is being destroyed: drop every pointer to it at once,
    // queued additions included, from the render list, every camera's image
    // filters and the GUI list. A behaviour can be deleted without being
    // disabled first, and then nothing else would take it out.
    void (*behaviourDestroyed)(MonoBehaviour& behaviour);

    // Copies the native event into a new managed TorvuEngine.Event, whose
    // instance data after the object header is the native event record.
    void (*copyInputEventToManaged)(MonoObject* managedEvent, const InputEvent& event);
};

// The type of an event held by a managed TorvuEngine.Event: the first field
// of the native record embedded after the object header.
int GetManagedInputEventType(MonoObject* managedEvent);
