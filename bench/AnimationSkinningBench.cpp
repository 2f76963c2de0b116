#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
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
#include "Runtime/GfxDevice/recording/RecordingGL.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"

// A crowd of 50 characters, each a 20-bone skeleton with an Animation
// holding two looping clips ("walk" and "run") that it keeps cross-fading
// between (a 0.25 s fade every 1/3 s, staggered, so most frames blend two
// states), and a SkinnedMeshRenderer of 1,000 vertices bound to the 20 bones
// (one mesh shared by all). A frame is the animation manager's update
// followed by UpdateAllSkinnedMeshes, at 60 frames a second of game time.
//
// Skinning writes into each renderer's mapped vertex buffer on the device
// (its vertices live in client memory, so the recording GL stands in for a
// context): position, normal and uv, normals skinned, bounds every frame as
// renderers updating offscreen do. The argument is the renderers' bones per
// vertex (2 or 4). Time is reported per frame.
namespace
{
const int kCharacterCount = 50;
const int kBoneCount = 20;
const int kGridWidth = 40; // 40 x 25 = 1,000 vertices
const int kGridHeight = 25;
const int kVertexCount = kGridWidth * kGridHeight;
const float kFrameTime = 1.0F / 60.0F;
const int kCrossFadeFrames = 20;
const float kCrossFadeLength = 0.25F;
const float kPi = 3.14159265F;

// A small humanoid: hips, spine to head, two arms, two legs.
struct BoneDesc
{
    const char* name;
    int parent;
    float x, y, z;    // local position
    float ax, ay, az; // swing axis
};
const BoneDesc kBones[kBoneCount] = {
    {"Hips", -1, 0.0F, 1.0F, 0.0F, 0, 1, 0},       {"Spine", 0, 0.0F, 0.15F, 0.0F, 1, 0, 0},
    {"Chest", 1, 0.0F, 0.2F, 0.0F, 0, 1, 0},       {"Neck", 2, 0.0F, 0.2F, 0.0F, 1, 0, 0},
    {"Head", 3, 0.0F, 0.1F, 0.0F, 0, 1, 0},        {"LShoulder", 2, -0.1F, 0.15F, 0.0F, 0, 0, 1},
    {"LUpperArm", 5, -0.15F, 0.0F, 0.0F, 1, 0, 0}, {"LForeArm", 6, -0.25F, 0.0F, 0.0F, 1, 0, 0},
    {"LHand", 7, -0.25F, 0.0F, 0.0F, 0, 0, 1},     {"RShoulder", 2, 0.1F, 0.15F, 0.0F, 0, 0, 1},
    {"RUpperArm", 9, 0.15F, 0.0F, 0.0F, 1, 0, 0},  {"RForeArm", 10, 0.25F, 0.0F, 0.0F, 1, 0, 0},
    {"RHand", 11, 0.25F, 0.0F, 0.0F, 0, 0, 1},     {"LThigh", 0, -0.1F, -0.05F, 0.0F, 1, 0, 0},
    {"LShin", 13, 0.0F, -0.45F, 0.0F, 1, 0, 0},    {"LFoot", 14, 0.0F, -0.45F, 0.0F, 1, 0, 0},
    {"LToe", 15, 0.0F, -0.05F, 0.12F, 1, 0, 0},    {"RThigh", 0, 0.1F, -0.05F, 0.0F, 1, 0, 0},
    {"RShin", 17, 0.0F, -0.45F, 0.0F, 1, 0, 0},    {"RFoot", 18, 0.0F, -0.45F, 0.0F, 1, 0, 0},
};

std::string BonePath(int bone)
{
    std::string path = kBones[bone].name;
    for (int parent = kBones[bone].parent; parent >= 0; parent = kBones[parent].parent)
        path = std::string(kBones[parent].name) + "/" + path;
    return path;
}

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

// One second of looping swing on every bone (five keys a channel) and a bob
// of the hips; the amplitude and phase tell the two clips apart.
AnimationClip* MakeClip(const char* name, float amplitude, float phase)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    clip->SetName(name);
    const float times[5] = {0.0F, 0.25F, 0.5F, 0.75F, 1.0F};
    const char* const components[4] = {"localRotation.x", "localRotation.y", "localRotation.z", "localRotation.w"};
    for (int bone = 0; bone < kBoneCount; ++bone)
    {
        const BoneDesc& desc = kBones[bone];
        const Vector3f axis(desc.ax, desc.ay, desc.az);
        AnimationCurve channels[4];
        for (float t : times)
        {
            const float angle = amplitude * std::sin(2.0F * kPi * t + phase + 0.3F * static_cast<float>(bone));
            const Quaternionf q = AxisAngleToQuaternion(axis, angle);
            const float values[4] = {q.x, q.y, q.z, q.w};
            for (int c = 0; c < 4; ++c)
                channels[c].AddKey(Keyframe(t, values[c]));
        }
        const std::string path = BonePath(bone);
        for (int c = 0; c < 4; ++c)
            clip->SetCurve(path, ClassID(Transform), nullptr, components[c], &channels[c]);
    }
    AnimationCurve bob;
    for (float t : times)
        bob.AddKey(Keyframe(t, kBones[0].y + 0.05F * amplitude * std::sin(4.0F * kPi * t)));
    clip->SetCurve(BonePath(0), ClassID(Transform), nullptr, "localPosition.y", &bob);
    return clip;
}

// Vertex v hangs off bone v % 20 near its rest position; four influences:
// the bone, its parent and two neighbours.
Mesh* MakeSkinMesh(const std::vector<Vector3f>& restPositions)
{
    std::mt19937 random(4321);
    std::uniform_real_distribution<float> offset(-0.08F, 0.08F);
    std::vector<Vector3f> vertices(kVertexCount);
    std::vector<Vector3f> normals(kVertexCount);
    std::vector<Vector2f> uvs(kVertexCount);
    std::vector<BoneInfluence> weights(kVertexCount);
    for (int v = 0; v < kVertexCount; ++v)
    {
        const int bone = v % kBoneCount;
        const Vector3f jitter(offset(random), offset(random), offset(random) + 0.1F);
        vertices[v] = restPositions[bone] + jitter;
        normals[v] = Normalize(jitter);
        uvs[v] =
            Vector2f(static_cast<float>(v % kGridWidth) / kGridWidth, static_cast<float>(v / kGridWidth) / kGridHeight);
        const int parent = kBones[bone].parent >= 0 ? kBones[bone].parent : 1;
        BoneInfluence& influence = weights[v];
        influence.boneIndex[0] = bone;
        influence.boneIndex[1] = parent;
        influence.boneIndex[2] = (bone + 1) % kBoneCount;
        influence.boneIndex[3] = (bone + 7) % kBoneCount;
        influence.weight[0] = 0.55F;
        influence.weight[1] = 0.3F;
        influence.weight[2] = 0.1F;
        influence.weight[3] = 0.05F;
    }
    const std::vector<std::uint32_t> triangles = GridTriangles(kGridWidth - 1, kGridHeight - 1);

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->SetName("CrowdSkin");
    mesh->SetVertices(vertices.data(), kVertexCount);
    mesh->SetNormals(normals.data(), kVertexCount);
    mesh->SetUV(uvs.data(), kVertexCount);
    mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
    mesh->SetBoneWeights(weights.data(), kVertexCount);
    mesh->RecalculateBounds();
    return mesh;
}

struct Character
{
    Animation* animation = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
    bool running = false;
};

// Built once: a process starts the object model only once.
struct CrowdWorld
{
    CrowdWorld()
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

        clips[0] = MakeClip("walk", 0.4F, 0.0F);
        clips[1] = MakeClip("run", 0.8F, 1.0F);

        for (int c = 0; c < kCharacterCount; ++c)
            BuildCharacter(c);
        error = CheckCrowdMoves();
    }

    // A few frames in, the bones must have left the rest pose and the
    // vertex buffers must hold vertices that differ from the mesh's:
    // otherwise the benchmark would time a crowd that does nothing.
    std::string CheckCrowdMoves()
    {
        for (int f = 0; f < 10; ++f)
        {
            AdvanceTime();
            AnimationManagerUpdate();
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        }
        gl.Clear();
        if (firstHips == nullptr || firstHips->GetLocalRotation() == Quaternionf(0, 0, 0, 1))
            return "the animation did not move the hips";
        for (Character& character : characters)
        {
            VBO* vbo = character.renderer->GetVertexBuffer();
            VertexBufferData data;
            if (vbo == nullptr || !vbo->MapVertexBuffer(&data))
                return "the renderer has no vertex buffer to skin into";
            const float* skinned = static_cast<const float*>(data.channel[kShaderChannelVertex]);
            const Vector3f first = skinned != nullptr ? Vector3f(skinned[0], skinned[1], skinned[2]) : Vector3f();
            vbo->UnmapVertexBuffer();
            if (skinned == nullptr || first == mesh->GetVertexBegin()[0])
                return "the skinning did not write the vertex buffer";
        }
        return std::string();
    }

    void BuildCharacter(int index)
    {
        Torvu::GameObject& root =
            CreateGameObject("Character", "Transform", "Animation", static_cast<const char*>(nullptr));
        TransformOf(root).SetLocalPosition(
            Vector3f(2.0F * static_cast<float>(index % 10), 0.0F, 2.0F * static_cast<float>(index / 10)));

        std::vector<Transform*> bones(kBoneCount);
        for (int b = 0; b < kBoneCount; ++b)
        {
            Torvu::GameObject& go = CreateGameObject(kBones[b].name, "Transform", static_cast<const char*>(nullptr));
            Transform& parent = kBones[b].parent >= 0 ? *bones[kBones[b].parent] : TransformOf(root);
            bones[b] = &TransformOf(go);
            bones[b]->SetParent(&parent, 0);
            bones[b]->SetLocalPosition(Vector3f(kBones[b].x, kBones[b].y, kBones[b].z));
        }
        if (index == 0)
            firstHips = bones[0];

        Torvu::GameObject& skin =
            CreateGameObject("Skin", "Transform", "SkinnedMeshRenderer", static_cast<const char*>(nullptr));
        Transform& skinTransform = TransformOf(skin);
        skinTransform.SetParent(&TransformOf(root), 0);

        // The rest pose in the skin's space gives the mesh and its bind poses.
        const Matrix4x4f skinToWorld = skinTransform.GetLocalToWorldMatrix();
        const Matrix4x4f worldToSkin = skinTransform.GetWorldToLocalMatrix();
        std::vector<Matrix4x4f> bindPoses(kBoneCount);
        std::vector<Vector3f> restPositions(kBoneCount);
        SkinnedMeshRenderer::BoneArray boneRefs;
        for (int b = 0; b < kBoneCount; ++b)
        {
            bindPoses[b] = bones[b]->GetWorldToLocalMatrix() * skinToWorld;
            restPositions[b] = worldToSkin.MultiplyPoint3(bones[b]->GetPosition());
            boneRefs.push_back(PPtr<Transform>(bones[b]->GetInstanceID()));
        }
        if (mesh == nullptr)
        {
            mesh = MakeSkinMesh(restPositions);
            mesh->SetBindposes(bindPoses.data(), kBoneCount);
        }

        Character character;
        character.renderer = skin.QueryComponent<SkinnedMeshRenderer>();
        character.renderer->SetBones(boneRefs);
        character.renderer->SetMesh(mesh);
        // Skinned every frame without a camera, as a crowd in view would be.
        character.renderer->SetUpdateWhenOffscreen(true);
        // The channels a lit, textured draw asks for; later updates keep them.
        character.renderer->UpdateSkinImmediate(kVertexChannelPosition | kVertexChannelNormal | kVertexChannelUV0);

        character.animation = root.QueryComponent<Animation>();
        character.animation->SetWrapMode(kWrapModeLoop);
        character.animation->AddClip(*clips[0]);
        character.animation->AddClip(*clips[1]);
        character.animation->Play("walk", Animation::kStopSameLayer);
        characters.push_back(character);
    }

    void SetBonesPerVertex(int bones)
    {
        for (Character& character : characters)
            character.renderer->SetQuality(bones);
    }

    // Game time and the cross-fades the crowd's logic would start.
    void AdvanceTime()
    {
        ++frame;
        time->SetTime(static_cast<double>(frame) * kFrameTime);
        for (int c = 0; c < kCharacterCount; ++c)
        {
            if ((frame + c) % kCrossFadeFrames != 0)
                continue;
            Character& character = characters[c];
            character.running = !character.running;
            character.animation->CrossFade(character.running ? "run" : "walk", kCrossFadeLength,
                                           Animation::kStopSameLayer);
        }
    }

    RecordingGL gl;
    std::unique_ptr<GfxDevice> device;
    TimeManager* time = nullptr;
    AnimationClip* clips[2] = {nullptr, nullptr};
    Mesh* mesh = nullptr;
    std::vector<Character> characters;
    // The first character's hips, for the check.
    Transform* firstHips = nullptr;
    std::int64_t frame = 0;
    // Empty when the crowd animates and skins as it should.
    std::string error;
};

// Null (with the reason given to the benchmark) when the crowd is broken.
CrowdWorld* GetWorld(benchmark::State& state)
{
    static CrowdWorld* world = new CrowdWorld();
    if (!world->error.empty())
    {
        state.SkipWithError(world->error.c_str());
        return nullptr;
    }
    return world;
}

void SetCounters(benchmark::State& state, CrowdWorld& world)
{
    int skinned = 0;
    for (Character& character : world.characters)
        skinned += character.renderer->IsInActiveList() ? 1 : 0;
    state.counters["characters"] = kCharacterCount;
    state.counters["skinned"] = skinned;
    state.counters["animated"] = GetAnimationManager()->GetFrameCount();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCharacterCount);
}

// The whole frame: time, cross-fades, animation update, skinning.
void BM_CrowdAnimationAndSkinningFrame(benchmark::State& state)
{
    CrowdWorld* crowd = GetWorld(state);
    if (crowd == nullptr)
        return;
    CrowdWorld& world = *crowd;
    world.SetBonesPerVertex(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        world.AdvanceTime();
        AnimationManagerUpdate();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        // The recording device keeps whatever GL calls were made.
        world.gl.Clear();
    }
    SetCounters(state, world);
}
BENCHMARK(BM_CrowdAnimationAndSkinningFrame)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The animation half alone: sampling and blending the 50 skeletons.
void BM_CrowdAnimationUpdate(benchmark::State& state)
{
    CrowdWorld* crowd = GetWorld(state);
    if (crowd == nullptr)
        return;
    CrowdWorld& world = *crowd;
    for (auto _ : state)
    {
        world.AdvanceTime();
        AnimationManagerUpdate();
    }
    SetCounters(state, world);
}
BENCHMARK(BM_CrowdAnimationUpdate)->Unit(benchmark::kMillisecond);

// The skinning half alone, on a posed crowd.
void BM_CrowdSkinning(benchmark::State& state)
{
    CrowdWorld* crowd = GetWorld(state);
    if (crowd == nullptr)
        return;
    CrowdWorld& world = *crowd;
    world.SetBonesPerVertex(static_cast<int>(state.range(0)));
    world.AdvanceTime();
    AnimationManagerUpdate();
    for (auto _ : state)
    {
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
        world.gl.Clear();
    }
    SetCounters(state, world);
}
BENCHMARK(BM_CrowdSkinning)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace
