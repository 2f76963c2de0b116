/*
 * Holds two module lists: the fixed one of all the player's subsystems and the active one, which
 * starts empty and is filled through SetActivePlayerModules. RunActivePhase and the pause work on
 * the active list only, so before it is set a phase runs no steps.
 */
#include "Runtime/Player/PlayerModules.h"

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/BaseClassesModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Effects/EffectsModule.h"
#include "Runtime/Export/ExportModule.h"
#include "Runtime/Filters/FiltersModule.h"
#include "Runtime/GUI/GUIModule.h"
#include "Runtime/Graphics/GraphicsModule.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Misc/MiscModule.h"
#include "Runtime/Mono/MonoModule.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Web/WebModule.h"

namespace
{
// A local static is built on first use, so code running during static initialisation can call this
// too.
RuntimeModuleList& ActiveModules()
{
    static RuntimeModuleList modules;
    return modules;
}
} // namespace

const RuntimeModuleList& GetPlayerModules()
{
    static const RuntimeModuleList kModules = {
        &GetBaseClassesModule(), &GetGraphicsModule(),  &GetFiltersModule(), &GetMiscModule(),      &GetWebModule(),
        &GetInputModule(),       &GetMonoModule(),      &GetShadersModule(), &GetCameraModule(),    &GetEffectsModule(),
        &GetDynamicsModule(),    &GetAnimationModule(), &GetAudioModule(),   &GetParticlesModule(), &GetTextModule(),
        &GetGUIModule(),         &GetExportModule(),
    };
    return kModules;
}

const RuntimeModuleList& GetActivePlayerModules()
{
    return ActiveModules();
}

void SetActivePlayerModules(const RuntimeModuleList& modules)
{
    // Overwrites in place the list that SetPlayerPause loops over, so a module's setPause must not
    // call this.
    ActiveModules() = modules;
}

void RunActivePhase(PlayerPhase phase)
{
    RunPlayerPhase(ActiveModules(), phase);
}
