/*
 * Times animating and skinning one character, together and as separate halves. GetWorld makes a
 * RiderWorld once: Build loads the rig, mesh and clips, and CheckRiderMoves plays 90 frames to
 * prove that pose and vertices change. If either fails, its message is kept in error and makes the
 * benchmarks skip. AdvanceTime moves the clock and starts cross-fades, AnimationManagerUpdate
 * poses the bones and UpdateAllSkinnedMeshes skins from them, so a frame runs them in that order.
 * The benchmarks share the frame counter, so each goes on where the one before it stopped.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/Animation/SkinnedMeshRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/GfxDevice/recording/RecordingGL.h"
#include "Tools/DataBuilder/RigContent.h"

// The game's rider as a ride shows it: the skinned mesh and the clips the
// data builder makes from Content/Rider, on the bones of its skeleton, with
// the clips cross-faded the way the rider animator does it on a ride (steering
// both ways, a jump with a trick, a landing played once over the others). A
// frame is the animation manager's update and the skinning, at 60 frames a
// second of game time; the ride's budget for both is 0.05 ms a frame.
namespace
{
const float kFrameTime = 1.0F / 60.0F;
const char* const kRigFile = "Rider/Rider.json";
const char* const kClipFile = "Rider/Clips.json";
const int kOverlayLayer = 2;

// What the rider animator asks for, one step every 30 frames: the clip and
// its cross-fade.
struct Step
{
    const char* clip;
    float fade;
};
// Twelve steps of 30 frames make a loop of 360 frames, six seconds of game time. Names may repeat,
// as Build loads each one once, ten clips in all. A name that yields no clip makes Build fail.
const Step kRide[] = {{"Stand", 0.3F},    {"Heel", 0.3F},       {"Stand", 0.3F},  {"Carve", 0.3F},
                      {"Squat", 0.5F},    {"InAir", 0.5F},      {"Method", 0.5F}, {"Backflip", 0.5F},
                      {"Floating", 0.5F}, {"Plummeting", 0.5F}, {"Land", 0.1F},   {"Stand", 0.5F}};
const int kStepFrames = 30;

Object* MakeManager(int classID, int slot)
{
    Object* manager = Object::Produce(classID);
    SetManagerPtrInContext(slot, manager);
    return manager;
}

Transform& TransformOf(Torvu::GameObject& go)
{
    return *go.QueryComponent<Transform>();
}

struct RiderWorld
{
    RiderWorld()
    {
        gGraphicsCaps.InitGLES();
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses, &RegisterAnimationClasses},
                              kObjectModelRunning);
        device.reset(new GfxDevice());
        SetGfxDevice(device.get());
        time = static_cast<TimeManager*>(MakeManager(ClassID(TimeManager), ManagerContext::kTimeManager));
        time->SetTime(0.0);
        MakeManager(ClassID(AnimationManager), ManagerContext::kAnimationManager);
        MakeManager(ClassID(Scene), ManagerContext::kScene);
        MakeManager(ClassID(QualitySettings), ManagerContext::kQualitySettings);
        // An empty error means the world is usable. The movement check runs only after a
        // successful build, because it needs the pelvis, renderer and mesh that Build sets.
        error = Build();
        if (error.empty())
            error = CheckRiderMoves();
    }

    std::string Build()
    {
        std::string field, message;
        if (!ReadRigFile(TORVU_CONTENT_DIR, kRigFile, rig, field, message))
            return message;
        mesh = MakeRigMeshFrom(rig, "Rider", message);
        if (mesh == nullptr)
            return message;

        Torvu::GameObject& root =
            CreateGameObject("PreviewRider", "Transform", "Animation", static_cast<const char*>(nullptr));
        std::vector<Transform*> bones(rig.bones.size());
        SkinnedMeshRenderer::BoneArray boneRefs;
        // Parents must come before their children in the rig, since a bone's parent is looked up
        // among the transforms already made; a negative parent index hangs the bone on the root.
        // boneRefs keeps the rig's order, so a bone index means the same in both.
        for (size_t b = 0; b < rig.bones.size(); ++b)
        {
            const RigBone& bone = rig.bones[b];
            Torvu::GameObject& go = CreateGameObject(bone.name, "Transform", static_cast<const char*>(nullptr));
            bones[b] = &TransformOf(go);
            bones[b]->SetParent(bone.parent >= 0 ? bones[bone.parent] : &TransformOf(root), 0);
            // Set after SetParent, because these values are relative to the parent.
            bones[b]->SetLocalPosition(bone.position);
            bones[b]->SetLocalRotationSafe(bone.rotation);
            boneRefs.push_back(PPtr<Transform>(bones[b]->GetInstanceID()));
        }
        firstBone = bones[rig.FindBone("Pelvis")];

        Torvu::GameObject& skin =
            CreateGameObject("Rider", "Transform", "SkinnedMeshRenderer", static_cast<const char*>(nullptr));
        TransformOf(skin).SetParent(&TransformOf(root), 0);
        renderer = skin.QueryComponent<SkinnedMeshRenderer>();
        renderer->SetBones(boneRefs);
        renderer->SetMesh(mesh);
        // Skinned every frame, as the rider in view is.
        renderer->SetUpdateWhenOffscreen(true);
        renderer->UpdateSkinImmediate(kVertexChannelPosition | kVertexChannelNormal | kVertexChannelUV0);

        animation = root.QueryComponent<Animation>();
        for (const Step& step : kRide)
        {
            bool known = false;
            for (AnimationClip* clip : clips)
                known = known || clip->GetName() == std::string(step.clip);
            if (known)
                continue;
            AnimationClip* clip = MakeRigClip(TORVU_CONTENT_DIR, kClipFile, step.clip, field, message);
            if (clip == nullptr)
                return message;
            clips.push_back(clip);
            animation->AddClip(*clip);
        }
        // As the rider animator sets them up: the landing plays once on top.
        AnimationState* land = animation->GetState("Land");
        if (land == nullptr)
            return "the rider has no landing clip";
        // On a layer of its own the landing is not stopped by the kStopSameLayer cross-fades of
        // the other clips, and fading it in leaves theirs running.
        land->SetLayer(kOverlayLayer);
        land->SetWrapMode(kWrapModeOnce);
        // Starts the first clip of the loop by hand, since AdvanceTime first picks a step at frame
        // 30, and that is already step 1.
        animation->Play("Stand", Animation::kStopSameLayer);
        return std::string();
    }

    // The ride's first steps must move the pelvis and rewrite the vertex
    // buffer: otherwise the benchmark would time a rider that does nothing.
    std::string CheckRiderMoves()
    {
        const Quaternionf rest = firstBone->GetLocalRotation();
        const Vector3f restPosition = firstBone->GetLocalPosition();
        // Covers three steps: the cross-fades to Heel, Stand and Carve start on frames 30, 60 and
        // 90.
        for (int f = 0; f < 3 * kStepFrames; ++f)
            Frame();
        gl.Clear();
        if (firstBone->GetLocalPosition() == restPosition && firstBone->GetLocalRotation() == rest)
            return "the clips did not move the pelvis";
        VBO* vbo = renderer->GetVertexBuffer();
        VertexBufferData data;
        if (vbo == nullptr || !vbo->MapVertexBuffer(&data))
            return "the renderer has no vertex buffer to skin into";
        const float* skinned = static_cast<const float*>(data.channel[kShaderChannelVertex]);
        // Compares the first skinned vertex with the same vertex of the unposed mesh, and does so
        // before unmapping, while the pointer is still valid. A missing position channel counts as
        // not moved.
        const bool moved =
            skinned != nullptr && Vector3f(skinned[0], skinned[1], skinned[2]) != mesh->GetVertexBegin()[0];
        vbo->UnmapVertexBuffer();
        return moved ? std::string() : "the skinning did not write the vertex buffer";
    }

    // The time comes from the frame number instead of a running sum, so rounding errors do not
    // build up over a long run. A step starts on each multiple of 30: frame 300 gives 300 / 30 =
    // 10, the landing, and frame 360 gives 12 % 12 = 0, Stand again.
    void AdvanceTime()
    {
        ++frame;
        time->SetTime(static_cast<double>(frame) * kFrameTime);
        if (frame % kStepFrames != 0)
            return;
        const Step& step = kRide[(frame / kStepFrames) % (sizeof(kRide) / sizeof(kRide[0]))];
        // The landing plays once, so from the second loop on it has to go back to its start;
        // otherwise the fade would bring in a clip that has already ended.
        if (std::string(step.clip) == "Land")
            animation->Rewind("Land");
        animation->CrossFade(step.clip, step.fade, Animation::kStopSameLayer);
    }

    void Frame()
    {
        AdvanceTime();
        AnimationManagerUpdate();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    }

    RecordingGL gl;
    std::unique_ptr<GfxDevice> device;
    TimeManager* time = nullptr;
    Rig rig;
    Mesh* mesh = nullptr;
    std::vector<AnimationClip*> clips;
    Animation* animation = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    // The pelvis, whose local pose CheckRiderMoves compares with the rest pose.
    Transform* firstBone = nullptr;
    // Raised before it is used, so frame 0 is never played. The check leaves it at 90, where the
    // first benchmark takes over.
    std::int64_t frame = 0;
    std::string error;
};

RiderWorld* GetWorld(benchmark::State& state)
{
    // Built by whichever benchmark runs first and never deleted. A failed world is not built
    // again: later calls skip with the same message.
    static RiderWorld* world = new RiderWorld();
    if (!world->error.empty())
    {
        state.SkipWithError(world->error.c_str());
        return nullptr;
    }
    return world;
}

void SetCounters(benchmark::State& state, RiderWorld& world)
{
    state.counters["bones"] = static_cast<double>(world.rig.bones.size());
    state.counters["vertices"] = world.mesh->GetVertexCount();
    state.counters["clips"] = static_cast<double>(world.clips.size());
}

// The whole frame: the ride's cross-fades, the animation update, the skinning.
void BM_RiderAnimationAndSkinningFrame(benchmark::State& state)
{
    RiderWorld* rider = GetWorld(state);
    if (rider == nullptr)
        return;
    for (auto _ : state)
    {
        rider->Frame();
        // Without this the recorded calls would pile up from frame to frame. Its cost is part of
        // the measured time.
        rider->gl.Clear();
    }
    SetCounters(state, *rider);
}
BENCHMARK(BM_RiderAnimationAndSkinningFrame)->Unit(benchmark::kMicrosecond);

// The animation half alone.
void BM_RiderAnimationUpdate(benchmark::State& state)
{
    RiderWorld* rider = GetWorld(state);
    if (rider == nullptr)
        return;
    for (auto _ : state)
    {
        // The clock has to move here too, so that each update samples a new time and the
        // cross-fades come up as they do in the full frame.
        rider->AdvanceTime();
        AnimationManagerUpdate();
    }
    SetCounters(state, *rider);
}
BENCHMARK(BM_RiderAnimationUpdate)->Unit(benchmark::kMicrosecond);

// The skinning half alone, on a posed rider.
void BM_RiderSkinning(benchmark::State& state)
{
    RiderWorld* rider = GetWorld(state);
    if (rider == nullptr)
        return;
    // Poses the rider once, outside the loop. Time then stands still and each iteration skins the
    // same pose. Which pose that is depends on how many frames earlier runs played, as the library
    // may call this function several times to settle the iteration count.
    rider->AdvanceTime();
    AnimationManagerUpdate();
    for (auto _ : state)
    {
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        rider->gl.Clear();
    }
    SetCounters(state, *rider);
}
BENCHMARK(BM_RiderSkinning)->Unit(benchmark::kMicrosecond);
} // namespace
