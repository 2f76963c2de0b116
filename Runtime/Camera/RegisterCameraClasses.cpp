/*
 * Holds the table of the camera module's classes and passes it on for registration. Each row takes
 * the address of a class's ForceIncludeClass function, which makes the linker keep the code that
 * defines it even if nothing else refers to it. GetCameraClasses exposes the table, and
 * RegisterCameraClasses runs the same list through ForceIncludeClasses.
 */
#include "Runtime/Camera/RegisterCameraClasses.h"

void ForceIncludeClass_Camera();
void ForceIncludeClass_Light();
void ForceIncludeClass_LightmapSettings();
void ForceIncludeClass_MeshRenderer();
void ForceIncludeClass_Renderer();
void ForceIncludeClass_RenderLayer();
void ForceIncludeClass_RenderManager();
void ForceIncludeClass_RenderSettings();
void ForceIncludeClass_RenderTexture();
void ForceIncludeClass_Scene();

namespace
{
// A new class needs both a declaration above and a row here. Rows in kRendering carry a distinct
// number each, in ascending order; rows in kNone carry 0.
const ClassRegistration kCameraClasses[] = {
    {&ForceIncludeClass_Camera, "Camera", PlayerClassGroup::kRendering, 2},
    {&ForceIncludeClass_Light, "Light", PlayerClassGroup::kRendering, 11},
    {&ForceIncludeClass_MeshRenderer, "MeshRenderer", PlayerClassGroup::kRendering, 15},
    {&ForceIncludeClass_RenderLayer, "RenderLayer", PlayerClassGroup::kRendering, 19},
    {&ForceIncludeClass_RenderManager, "RenderManager", PlayerClassGroup::kRendering, 20},
    {&ForceIncludeClass_RenderSettings, "RenderSettings", PlayerClassGroup::kRendering, 21},
    {&ForceIncludeClass_RenderTexture, "RenderTexture", PlayerClassGroup::kRendering, 22},
    {&ForceIncludeClass_Renderer, "Renderer", PlayerClassGroup::kRendering, 23},
    {&ForceIncludeClass_Scene, "Scene", PlayerClassGroup::kNone, 0},
    {&ForceIncludeClass_LightmapSettings, "LightmapSettings", PlayerClassGroup::kNone, 0},
};
} // namespace

ClassRegistrationList GetCameraClasses()
{
    return MakeClassRegistrationList(kCameraClasses);
}

void RegisterCameraClasses()
{
    ForceIncludeClasses(GetCameraClasses());
}
