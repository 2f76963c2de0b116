// Its own test program: the requirement tables are built once per process
// from the classes registered at that moment, and these tests register
// stand-ins for the engine classes whose subsystems are not linked here.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"

namespace
{
// Registers a class of the engine table that nothing linked here registered,
// its bases first, as an abstract record without factory.
void RegisterStandIn(int classID)
{
    // Three conditions end the recursion: a negative ID, an ID that already has an RTTI record,
    // and an ID the class table does not list. The second also means that a class added earlier as
    // a base is skipped when the loop over the table reaches it.
    if (classID < 0 || Object::ClassIDToRTTI(classID) != nullptr)
        return;
    const ClassIDTableEntry* entry = FindClassIDTableEntry(classID);
    if (entry == nullptr)
        return;
    RegisterStandIn(entry->baseClassID);
    std::string identity = std::string("stand-in ") + entry->className;
    Object::RegisterClass(entry->classID, entry->baseClassID, entry->className, identity.c_str(), 0, nullptr, true);
}

void RegisterStandInsForTheClassTable()
{
    for (int i = 0; i < kClassIDTableSize; i++)
        RegisterStandIn(kClassIDTable[i].classID);
}

// Googletest takes ownership of the environment and calls SetUp once, before the first test runs,
// so the classes are registered by the time a test makes the lookup that builds the tables.
class ComponentRequirementEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The requirement tables are built at first use from the registry
        // alone; nothing here needs messages or managers.
        ObjectModelStartup startup;
        startup.registrations = {&RegisterBaseClassesClasses};
        startup.registerOnBuiltClasses = &RegisterStandInsForTheClassTable;
        startup.steps = kObjectModelClassesOnly;
        InitializeObjectModel(startup);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ComponentRequirementEnvironment());

typedef std::set<int> IDs;

// Copies the result into a set so that expectations need not know the order of the entries. The
// set also swallows duplicates, so a check for those has to look at the returned container itself.
IDs Required(int classID)
{
    const RequiredClassIDs& required = FindRequiredComponentsForComponent(classID);
    return IDs(required.begin(), required.end());
}

TEST(ComponentRequirement, TablesAreBuiltOnceFromTheClassesRegisteredAtFirstUse)
{
    // A renderer class that registers after the first lookup is not in the table.
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID(BoxCollider)));
    // 230 derives from Renderer, which requires Transform, so a table rebuilt after this point
    // would give it Transform as well.
    Object::RegisterClass(230, ClassID(Renderer), "LateRenderer", "stand-in LateRenderer", 0, nullptr, false);
    Object::InitializeAllClasses();
    ASSERT_TRUE(Object::IsDerivedFromClassID(230, ClassID(Renderer)));

    // The lookup at the top of the test has already built the tables, so this explicit call must
    // leave them as they are. The empty set for 230 shows that, while MeshRenderer shows that the
    // tables were filled.
    InitComponentRequirements();
    EXPECT_EQ(IDs(), Required(230));
    EXPECT_EQ(IDs({ClassID(Transform)}), Required(ClassID(MeshRenderer)));
}

TEST(ComponentRequirement, DeclarationsApplyToEveryDerivedClass)
{
    // Requirements are not followed further: Joint lists Rigidbody alone, although Rigidbody in
    // turn requires Transform. EllipsoidParticleEmitter has an entry while MeshParticleEmitter has
    // none, so that declaration does not come from a common base.
    const struct
    {
        int classID;
        IDs required;
    } cases[] = {
        // Declared classes themselves.
        {ClassID(Renderer), {ClassID(Transform)}},
        {ClassID(MeshFilter), {ClassID(Transform)}},
        {ClassID(ParticleAnimator), {ClassID(Transform)}},
        {ClassID(EllipsoidParticleEmitter), {ClassID(Transform)}},
        {ClassID(WorldParticleCollider), {ClassID(Transform)}},
        {ClassID(Camera), {ClassID(Transform)}},
        {ClassID(Light), {ClassID(Transform)}},
        {ClassID(Rigidbody), {ClassID(Transform)}},
        {ClassID(GUIElement), {ClassID(Transform)}},
        {ClassID(AudioSource), {ClassID(Transform)}},
        {ClassID(AudioListener), {ClassID(Transform)}},
        {ClassID(TextMesh), {ClassID(Transform)}},
        {ClassID(Collider), {ClassID(Transform)}},
        {ClassID(Joint), {ClassID(Rigidbody)}},
        {ClassID(RenderLayer), {ClassID(Camera)}},
        {ClassID(ConstantForce), {ClassID(Rigidbody)}},
        {ClassID(Halo), {ClassID(Transform)}},
        // Through a declared base.
        {ClassID(MeshRenderer), {ClassID(Transform)}},
        {ClassID(SkinnedMeshRenderer), {ClassID(Transform)}},
        {ClassID(TrailRenderer), {ClassID(Transform)}},
        {ClassID(BoxCollider), {ClassID(Transform)}},
        {ClassID(CharacterController), {ClassID(Transform)}},
        {ClassID(HingeJoint), {ClassID(Rigidbody)}},
        {ClassID(SpringJoint), {ClassID(Rigidbody)}},
        {ClassID(GUITexture), {ClassID(Transform)}},
        {ClassID(GUIText), {ClassID(Transform)}},
        {ClassID(Skybox), {ClassID(Camera)}},
        {ClassID(GUILayer), {ClassID(Camera)}},
        // Nothing declared for them or their bases.
        {ClassID(Transform), {}},
        {ClassID(MonoBehaviour), {}},
        {ClassID(Behaviour), {}},
        {ClassID(Component), {}},
        {ClassID(GameObject), {}},
        {ClassID(MeshParticleEmitter), {}},
        {ClassID(Animation), {}},
        {9999, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.required, Required(c.classID)) << Object::ClassIDToString(c.classID) << " (" << c.classID << ")";
}

TEST(ComponentRequirement, OnlyTheListedExactClassesAllowSeveralComponents)
{
    // The permission is matched on the exact ID, unlike requirements, which reach derived classes.
    // HingeJoint may repeat while its base Joint may not, and Skybox may while its base
    // RenderLayer may not.
    const struct
    {
        int classID;
        bool allowed;
    } cases[] = {
        {ClassID(HingeJoint), true},
        {ClassID(FixedJoint), true},
        {ClassID(CharacterJoint), true},
        {ClassID(ConfigurableJoint), true},
        {ClassID(AudioSource), true},
        {ClassID(Skybox), true},
        {ClassID(MonoBehaviour), true},
        // Derived classes and bases do not share the permission.
        {ClassID(SpringJoint), false},
        {ClassID(Joint), false},
        {ClassID(RenderLayer), false},
        {ClassID(Behaviour), false},
        {ClassID(BoxCollider), false},
        {ClassID(Transform), false},
        {ClassID(AudioListener), false},
        {9999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.allowed, DoesComponentAllowMultipleInclusion(c.classID))
            << Object::ClassIDToString(c.classID) << " (" << c.classID << ")";
}

TEST(ComponentRequirement, UnregisteredNamesRecordNothing)
{
    AddRequiredClassIMPL("NoSuchComponent", "Transform");
    AddRequiredClassIMPL("Light", "NoSuchComponent");
    // -1 is looked up in case an unresolved name was stored under an invalid ID; Light must keep
    // just the Transform it had.
    EXPECT_EQ(IDs(), Required(-1));
    EXPECT_EQ(IDs({ClassID(Transform)}), Required(ClassID(Light)));
}

TEST(ComponentRequirement, DeclarationReachesDerivedClassesOnceWithoutDuplicates)
{
    // Builds the tables first, so that the additions below land on finished ones even when this
    // test runs alone.
    InitComponentRequirements();
    AddRequiredClassIMPL("Texture", "Transform");
    // Texture2D already got Transform through Texture, so this declaration is a repeat. Camera is
    // then declared for Texture2D only, which is why Cubemap gets both and RenderTexture, outside
    // that branch, keeps Transform alone.
    AddRequiredClassIMPL("Texture2D", "Transform");
    AddRequiredClassIMPL("Texture2D", "Camera");
    EXPECT_EQ(IDs({ClassID(Transform)}), Required(ClassID(Texture)));
    EXPECT_EQ(IDs({ClassID(Transform), ClassID(Camera)}), Required(ClassID(Texture2D)));
    // Two levels down.
    EXPECT_EQ(IDs({ClassID(Transform), ClassID(Camera)}), Required(ClassID(Cubemap)));
    EXPECT_EQ(IDs({ClassID(Transform)}), Required(ClassID(RenderTexture)));
    // Read from the container and not through Required, whose set would fold two equal entries
    // into one.
    EXPECT_EQ(1u, FindRequiredComponentsForComponent(ClassID(Texture)).size());
}
} // namespace
