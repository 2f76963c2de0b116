#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "PlatformDependent/LinuxPlayer/RegisterPlayerClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// The player's class groups in order, as the shell names them; the particle
// group repeats three classes of the rendering group.
const char* const kGroupClasses[] = {
    "Animation",
    "AnimationClip",
    "AnimationManager",
    "AudioClip",
    "AudioListener",
    "AudioManager",
    "AudioSource",
    "BaseBehaviourManager",
    "Behaviour",
    "BehaviourManager",
    "FixedBehaviourManager",
    "DelayedCallManager",
    "LateBehaviourManager",
    "MasterServerInterface",
    "MonoBehaviour",
    "MonoManager",
    "MonoScript",
    "ScriptMapper",
    "TagManager",
    "CharacterController",
    "CharacterJoint",
    "BoxCollider",
    "CapsuleCollider",
    "Collider",
    "ConstantForce",
    "FixedJoint",
    "HingeJoint",
    "Joint",
    "MeshCollider",
    "RaycastCollider",
    "Rigidbody",
    "PhysicMaterial",
    "PhysicsManager",
    "SphereCollider",
    "WheelCollider",
    "WorldParticleCollider",
    "Filter",
    "CGProgram",
    "Camera",
    "Cubemap",
    "Flare",
    "FlareLayer",
    "Font",
    "Halo",
    "HaloLayer",
    "HaloManager",
    "LensFlare",
    "Light",
    "LineRenderer",
    "Mesh",
    "MeshFilter",
    "MeshRenderer",
    "Projector",
    "PlayerSettings",
    "QualitySettings",
    "RenderLayer",
    "RenderManager",
    "RenderSettings",
    "RenderTexture",
    "Renderer",
    "Shader",
    "SkinnedMeshRenderer",
    "Skybox",
    "TextAsset",
    "TextMesh",
    "Texture",
    "Texture2D",
    "Texture3D",
    "TextureRect",
    "TrailRenderer",
    "EllipsoidParticleEmitter",
    "MeshParticleEmitter",
    "ParticleRenderer",
    "BuildSettings",
    "EditorExtension",
    "Pipeline",
    "PipelineManager",
    "EllipsoidParticleEmitter",
    "MeshParticleEmitter",
    "ParticleAnimator",
    "ParticleEmitter",
    "ParticleRenderer",
    "GUIElement",
    "GUILayer",
    "GUIText",
    "GUITexture",
};

size_t CountOccurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        count++;
    return count;
}
} // namespace

// Every class of the groups that this build has is printed once per mention,
// and no line is printed for a class the build lacks: when a subsystem lands,
// its classes have to join their group.
TEST(RegisterPlayerClasses, PrintsOneLinePerBuiltClassOfTheGroups)
{
    StdoutCapture output;
    RegisterAllPlayerClasses();
    const std::string printed = output.Stop();
    Object::InitializeAllClasses();

    size_t built = 0;
    for (const char* name : kGroupClasses)
    {
        if (Object::StringToClassID(name) != -1)
            built++;
    }
    EXPECT_EQ(built, CountOccurrences(printed, "Torvu runtime class registered "));
    EXPECT_EQ(CountOccurrences(printed, "\n"), CountOccurrences(printed, "Torvu runtime class registered "));
    // The groups' classes that exist today.
    for (const char* name :
         {"MonoBehaviour", "MonoManager", "TagManager", "PlayerSettings", "QualitySettings", "BuildSettings",
          "Pipeline", "PipelineManager", "MasterServerInterface", "TextAsset", "DelayedCallManager"})
        EXPECT_NE(-1, Object::StringToClassID(name)) << name;
}

// The printed order is the player's whichever folder lists a class: groups in
// order, and within a group each class at its place.
TEST(RegisterPlayerClasses, GroupClassesFollowThePlayersOrder)
{
    const size_t count = sizeof(kGroupClasses) / sizeof(kGroupClasses[0]);
    size_t at = 0;
    for (const ClassRegistration* entry : GetPlayerGroupClasses())
    {
        while (at < count && std::string(entry->className) != kGroupClasses[at])
            at++;
        ASSERT_LT(at, count) << entry->className << " is out of the player's order";
        at++;
    }
}

// A misspelt name in a table, two classes claiming one place in a group, or a
// class linked in without a line in its folder's table all fail here.
TEST(RegisterPlayerClasses, TablesNameExactlyTheRegisteredClasses)
{
    StdoutCapture output;
    RegisterAllPlayerClasses();
    output.Stop();
    Object::InitializeAllClasses();

    // A class may be named in more than one group (the particle group repeats
    // classes of the rendering group), but only once in each.
    std::set<std::string> listed;
    std::set<std::pair<std::string, PlayerClassGroup>> listedInGroup;
    std::set<std::pair<PlayerClassGroup, int>> places;
    for (const ClassRegistrationList& list : GetPlayerClassLists())
    {
        for (const ClassRegistration& entry : list)
        {
            EXPECT_NE(-1, Object::StringToClassID(entry.className)) << entry.className;
            listed.insert(entry.className);
            EXPECT_TRUE(listedInGroup.insert(std::make_pair(std::string(entry.className), entry.playerGroup)).second)
                << entry.className << " is listed twice in one group";
            if (entry.playerGroup != PlayerClassGroup::kNone)
            {
                EXPECT_TRUE(places.insert(std::make_pair(entry.playerGroup, entry.placeInGroup)).second)
                    << entry.className;
            }
        }
    }
    for (const auto& registered : Object::GetRTTIMap())
        EXPECT_EQ(1u, listed.count(registered.second.className)) << registered.second.className << " has no table line";
}
