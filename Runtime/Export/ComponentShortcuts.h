#pragma once

// The fixed component shortcuts of TorvuEngine.GameObject and
// TorvuEngine.Component: property name, managed class, class ID queried.
// NetworkView has no engine class yet; its ID is reserved for it.
#define TORVU_COMPONENT_SHORTCUTS(X)        \
    X(Transform, Transform, 4)              \
    X(Rigidbody, Rigidbody, 54)             \
    X(Camera, Camera, 20)                   \
    X(Light, Light, 108)                    \
    X(Animation, Animation, 111)            \
    X(ConstantForce, ConstantForce, 75)     \
    X(Renderer, Renderer, 25)               \
    X(Audio, AudioSource, 82)               \
    X(GuiText, GUIText, 132)                \
    X(NetworkView, NetworkView, 148)        \
    X(GuiElement, GUIElement, 133)          \
    X(GuiTexture, GUITexture, 131)          \
    X(Collider, Collider, 56)               \
    X(HingeJoint, HingeJoint, 59)           \
    X(ParticleEmitter, ParticleEmitter, 88)
