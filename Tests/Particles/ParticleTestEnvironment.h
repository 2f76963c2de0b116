#pragma once

class TimeManager;

// The particle test programs start the object model with every class the
// particle components meet (meshes, materials, shaders, renderers, cameras,
// physics and the particle classes), and keep a time manager (slot 7), a
// delayed-call manager (slot 9) and a physics manager (slot 10) for the whole
// program.
namespace ParticleTest
{
TimeManager& GetTimeManager();
// Makes the next frame exactly `deltaTime` seconds long: what the emitters,
// the animator and the collider read as the frame delta time.
void SetFrameDeltaTime(float deltaTime);
} // namespace ParticleTest
