#pragma once

// Animation events reach scripts through the bindings: a managed
// TorvuEngine.AnimationEvent lent over the engine's event record is sent to
// the animated game object's scripts by the event's function name. Installs
// the AnimationEventDelivery service (Runtime/Animation/AnimationState.h);
// called with the internal-call registration.
void InstallAnimationEventDelivery();
