/*
 * Checks a physic material from both sides: the tests set it through setters, instancing or stored
 * bytes, then compare the object's own fields with a description read back from its kit material.
 * The two can differ: the object returns a value as it was set, while the kit holds what was
 * derived from it, such as a normalised direction or a replacement combine mode. Materials are
 * produced through the class registry and owned by an ObjectHandle, whose end destroys them. The
 * dynamics scene must exist, as material indices are looked up in it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"

namespace
{
// The cast is unchecked, so the object must have been produced with the PhysicMaterial class ID.
PhysicMaterial& AsMaterial(Object& object)
{
    return static_cast<PhysicMaterial&>(object);
}

// Reset is not called here, so a test starts from the constructor's values, with friction 0 and
// not the 0.4 that Reset gives.
ObjectHandle MakeMaterial()
{
    return ObjectHandle(Object::Produce(ClassID(PhysicMaterial)));
}

NxMaterialDesc KitDescription(const PhysicMaterial& material)
{
    NxMaterialDesc desc;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and would not
    // compile in this function. The null test below is therefore still needed: without a kit
    // material the failure is recorded and the caller gets a default description.
    EXPECT_NE(nullptr, material.GetNxMaterial());
    if (material.GetNxMaterial() != nullptr)
        material.GetNxMaterial()->saveToDesc(desc);
    return desc;
}

// A material as files without the anisotropic fields stored it.
struct MaterialWithoutAnisotropy
{
    // Declares the Transfer defined below, under the name PhysicMaterial and not the struct's own.
    DECLARE_SERIALIZE_NO_PPTR(PhysicMaterial)
    std::string m_Name;
    // The numbers have no initial values, so all five must be set before the struct is written.
    float dynamicFriction;
    float staticFriction;
    float bouncyness;
    int frictionCombine;
    int bounceCombine;
};

// Names and order repeat the first six fields of the material's own type tree, which
// StoresItsSettingsInOrderAndRoundTrips lists. The second friction direction and its two frictions
// are left out, which is what makes the data old.
template<class TransferFunction>
void MaterialWithoutAnisotropy::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(dynamicFriction, "dynamicFriction");
    transfer.Transfer(staticFriction, "staticFriction");
    transfer.Transfer(bouncyness, "bouncyness");
    transfer.Transfer(frictionCombine, "frictionCombine");
    transfer.Transfer(bounceCombine, "bounceCombine");
}
} // namespace

TEST(PhysicMaterial, AConstructedMaterialOwnsAKitMaterialWithoutFriction)
{
    ObjectHandle handle = MakeMaterial();
    PhysicMaterial& material = AsMaterial(*handle);
    ASSERT_NE(nullptr, material.GetNxMaterial());
    // Index and pointer must lead to the same kit material.
    EXPECT_EQ(material.GetNxMaterial(), GetDynamicsScene().getMaterialFromIndex(material.GetMaterialIndex()));
    EXPECT_GT(material.GetMaterialIndex(), 2) << "0 to 2 belong to the scene";
    EXPECT_EQ(0.0F, material.GetDynamicFriction());
    EXPECT_EQ(0.0F, material.GetStaticFriction());
    // Owner 0 means the material was not instantiated for a game object; GetInstantiatedMaterial
    // stores the owner's instance ID instead.
    EXPECT_EQ(0, material.GetOwner());

    material.Reset();
    EXPECT_FLOAT_EQ(0.4F, material.GetDynamicFriction());
    EXPECT_FLOAT_EQ(0.4F, material.GetStaticFriction());
    EXPECT_EQ(0.0F, material.GetBouncyness());
    EXPECT_EQ(0, material.GetFrictionCombine());

    // Destruction gives the index back to the scene.
    const int index = material.GetMaterialIndex();
    // The index had to be read before this call, since material refers to a destroyed object
    // afterwards.
    handle.reset();
    EXPECT_EQ(nullptr, GetDynamicsScene().getMaterialFromIndex(static_cast<NxMaterialIndex>(index)));
}

TEST(PhysicMaterial, TheSecondFrictionDirectionSwitchesAnisotropy)
{
    ObjectHandle handle = MakeMaterial();
    PhysicMaterial& material = AsMaterial(*handle);
    struct Case
    {
        Vector3f direction;
        bool anisotropic;
        Vector3f kitDirection;
    };
    // The length of the direction decides: 0.05 is too short and sends the kit a zero direction,
    // while 0.1 is already enough. A direction that counts arrives normalised: (3, 0, 4) has
    // length 5 and becomes (0.6, 0, 0.8).
    const Case cases[] = {
        {Vector3f(0.0F, 2.0F, 0.0F), true, Vector3f(0.0F, 1.0F, 0.0F)},
        {Vector3f(0.0F, 0.05F, 0.0F), false, Vector3f(0.0F, 0.0F, 0.0F)},
        {Vector3f(3.0F, 0.0F, 4.0F), true, Vector3f(0.6F, 0.0F, 0.8F)},
        {Vector3f(0.0F, 0.0F, 0.0F), false, Vector3f(0.0F, 0.0F, 0.0F)},
        {Vector3f(0.1F, 0.0F, 0.0F), true, Vector3f(1.0F, 0.0F, 0.0F)},
    };
    // All cases run on one material and alternate between on and off, so a short direction must
    // also clear the flag and direction left by the case before.
    for (const Case& c : cases)
    {
        material.SetFrictionDirection2(c.direction);
        const NxMaterialDesc desc = KitDescription(material);
        EXPECT_EQ(c.anisotropic, (desc.flags & NX_MF_ANISOTROPIC) != 0) << c.direction.y;
        EXPECT_TRUE(Vector3Near(c.kitDirection,
                                Vector3f(desc.dirOfAnisotropy.x, desc.dirOfAnisotropy.y, desc.dirOfAnisotropy.z)));
        // The field keeps what was set, unnormalised.
        EXPECT_TRUE(Vector3Near(c.direction, material.GetFrictionDirection2()));
    }
}

TEST(PhysicMaterial, SettersReachTheKitMaterial)
{
    ObjectHandle handle = MakeMaterial();
    PhysicMaterial& material = AsMaterial(*handle);
    // Every friction and bounce value is different, so a setter that wrote to the wrong kit field
    // would show.
    material.SetDynamicFriction(0.1F);
    material.SetStaticFriction(0.2F);
    material.SetBouncyness(0.3F);
    material.SetDynamicFriction2(0.4F);
    material.SetStaticFriction2(0.5F);
    material.SetFrictionCombine(NX_CM_MULTIPLY);
    material.SetBounceCombine(NX_CM_MAX);
    const NxMaterialDesc desc = KitDescription(material);
    EXPECT_EQ(0.1F, desc.dynamicFriction);
    EXPECT_EQ(0.2F, desc.staticFriction);
    EXPECT_EQ(0.3F, desc.restitution);
    EXPECT_EQ(0.4F, desc.dynamicFrictionV);
    EXPECT_EQ(0.5F, desc.staticFrictionV);
    EXPECT_EQ(NX_CM_MULTIPLY, desc.frictionCombineMode);
    EXPECT_EQ(NX_CM_MAX, desc.restitutionCombineMode);
    EXPECT_EQ(0.3F, material.GetBouncyness());
    EXPECT_EQ(NX_CM_MAX, material.GetBounceCombine());

    // Any other combine mode is kept and returned unchanged; the kit, which
    // has four, combines it by average.
    material.SetFrictionCombine(7);
    // One value above the kit's modes and one below, to cover both ends of the range.
    material.SetBounceCombine(-1);
    EXPECT_EQ(7, material.GetFrictionCombine());
    EXPECT_EQ(-1, material.GetBounceCombine());
    const NxMaterialDesc clamped = KitDescription(material);
    EXPECT_EQ(NX_CM_AVERAGE, clamped.frictionCombineMode);
    EXPECT_EQ(NX_CM_AVERAGE, clamped.restitutionCombineMode);
}

TEST(PhysicMaterial, InstantiatedMaterialsAreNamedPerOwnerAndReused)
{
    PhysicsObjectScope objects;
    Torvu::GameObject& owner = objects.Make("owner", {});
    Torvu::GameObject& otherOwner = objects.Make("other owner", {});

    // Without a source the instance takes the name Default and the same friction that Reset gives.
    PhysicMaterial& fromNone = PhysicMaterial::GetInstantiatedMaterial(nullptr, owner);
    // A new instance comes back as a reference but is the test's to destroy. The handle is
    // declared after objects, so the instance goes before its owner does.
    ObjectHandle fromNoneHandle(&fromNone);
    EXPECT_EQ(std::string("Default (Instance)"), fromNone.GetName());
    EXPECT_FLOAT_EQ(0.4F, fromNone.GetDynamicFriction());
    EXPECT_FLOAT_EQ(0.4F, fromNone.GetStaticFriction());
    EXPECT_EQ(owner.GetInstanceID(), fromNone.GetOwner());
    // This returns the instance already held, so it gets no second handle, which would destroy it
    // twice.
    EXPECT_EQ(&fromNone, &PhysicMaterial::GetInstantiatedMaterial(&fromNone, owner));

    ObjectHandle sharedHandle = MakeMaterial();
    PhysicMaterial& shared = AsMaterial(*sharedHandle);
    shared.SetName("Ice");
    shared.SetDynamicFriction(0.05F);
    shared.SetBouncyness(0.7F);
    shared.SetFrictionCombine(NX_CM_MIN);
    shared.SetFrictionDirection2(Vector3f(0.0F, 0.0F, 2.0F));

    PhysicMaterial& copy = PhysicMaterial::GetInstantiatedMaterial(&shared, owner);
    ObjectHandle copyHandle(&copy);
    EXPECT_NE(&shared, &copy);
    EXPECT_EQ(std::string("Ice (Instance)"), copy.GetName());
    // A separate index shows that the copy has its own kit material and does not share the
    // source's.
    EXPECT_NE(shared.GetMaterialIndex(), copy.GetMaterialIndex());
    EXPECT_FLOAT_EQ(0.05F, copy.GetDynamicFriction());
    EXPECT_FLOAT_EQ(0.7F, copy.GetBouncyness());
    EXPECT_EQ(NX_CM_MIN, copy.GetFrictionCombine());
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 2.0F), copy.GetFrictionDirection2()));
    // The flag is in the copy's kit material, so copying the direction field alone would not
    // satisfy this.
    EXPECT_NE(0U, KitDescription(copy).flags & NX_MF_ANISOTROPIC);
    EXPECT_EQ(owner.GetInstanceID(), copy.GetOwner());
    EXPECT_EQ(0, shared.GetOwner());

    // Asked again for the same owner: the copy itself; for another owner: a new copy.
    EXPECT_EQ(&copy, &PhysicMaterial::GetInstantiatedMaterial(&copy, owner));
    // The source is owned by owner, not otherOwner, so it is copied like a shared material, and
    // the suffix is added to a name that already has one.
    PhysicMaterial& otherCopy = PhysicMaterial::GetInstantiatedMaterial(&copy, otherOwner);
    ObjectHandle otherCopyHandle(&otherCopy);
    EXPECT_NE(&copy, &otherCopy);
    EXPECT_EQ(std::string("Ice (Instance) (Instance)"), otherCopy.GetName());
}

TEST(PhysicMaterial, StoresItsSettingsInOrderAndRoundTrips)
{
    ObjectHandle handle = MakeMaterial();
    TypeTree tree;
    GenerateTypeTree(*handle, tree);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_TypeName + " " + child.m_FieldName);
    // This is the stored layout: adding, renaming or moving a field in the material's Transfer
    // changes the list.
    const std::vector<std::string> expected = {
        "string m_Name",        "float dynamicFriction", "float staticFriction",        "float bouncyness",
        "int frictionCombine",  "int bounceCombine",     "Vector3f frictionDirection2", "float dynamicFriction2",
        "float staticFriction2"};
    EXPECT_EQ(expected, fields);

    SerializedClassCase material;
    material.name = "PhysicMaterial";
    material.classID = ClassID(PhysicMaterial);
    material.make = []
    {
        PhysicMaterial* made = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
        made->SetName("Rubber");
        made->SetDynamicFriction(0.8F);
        made->SetStaticFriction(0.9F);
        made->SetBouncyness(0.6F);
        made->SetFrictionCombine(9);
        made->SetBounceCombine(NX_CM_MULTIPLY);
        // Length 3 is well over the limit for anisotropy, so the flag is expected on the copy
        // after loading.
        made->SetFrictionDirection2(Vector3f(0.0F, 3.0F, 0.0F));
        made->SetDynamicFriction2(0.25F);
        made->SetStaticFriction2(0.35F);
        return made;
    };
    material.expectSame = [](Object& original, Object& copy)
    {
        EXPECT_FLOAT_EQ(AsMaterial(original).GetStaticFriction2(), AsMaterial(copy).GetStaticFriction2());
        EXPECT_EQ(NX_CM_MULTIPLY, AsMaterial(copy).GetBounceCombine());
        // A mode outside the kit's four is stored as it was set.
        EXPECT_EQ(9, AsMaterial(copy).GetFrictionCombine());
        EXPECT_EQ(NX_CM_AVERAGE, KitDescription(AsMaterial(copy)).frictionCombineMode);
        // The anisotropy follows on AwakeFromLoad.
        copy.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_NE(0U, KitDescription(AsMaterial(copy)).flags & NX_MF_ANISOTROPIC);
    };
    ExpectRoundTrips(material);
}

TEST(PhysicMaterial, FieldsAnOlderFileLacksKeepTheMaterialsValues)
{
    MaterialWithoutAnisotropy stored;
    stored.m_Name = "Old";
    stored.dynamicFriction = 0.3F;
    stored.staticFriction = 0.35F;
    stored.bouncyness = 0.1F;
    stored.frictionCombine = NX_CM_MIN;
    stored.bounceCombine = NX_CM_MAX;
    TypeTree storedTree;
    // The tree describes the layout of the bytes written next, so both must come from the same
    // struct.
    GenerateTypeTreeForData(stored, storedTree);
    Bytes data;
    WriteDataToVector(stored, data);

    ObjectHandle handle = MakeMaterial();
    PhysicMaterial& material = AsMaterial(*handle);
    // Set before the read, to values the stored data does not contain, so that finding them
    // afterwards proves the read left these fields alone.
    material.SetDynamicFriction2(0.45F);
    material.SetStaticFriction2(0.55F);
    material.SetFrictionDirection2(Vector3f(1.0F, 0.0F, 0.0F));
    SafeReadObjectFromBuffer(material, storedTree, data.data(), static_cast<int>(data.size()));
    material.AwakeFromLoad(kDidLoadFromDisk);

    EXPECT_EQ(std::string("Old"), material.GetName());
    EXPECT_FLOAT_EQ(0.3F, material.GetDynamicFriction());
    EXPECT_FLOAT_EQ(0.35F, material.GetStaticFriction());
    EXPECT_FLOAT_EQ(0.1F, material.GetBouncyness());
    EXPECT_EQ(NX_CM_MIN, material.GetFrictionCombine());
    EXPECT_EQ(NX_CM_MAX, material.GetBounceCombine());
    EXPECT_FLOAT_EQ(0.45F, material.GetDynamicFriction2());
    EXPECT_FLOAT_EQ(0.55F, material.GetStaticFriction2());
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 0.0F, 0.0F), material.GetFrictionDirection2()));
    // The kept direction has length 1, so anisotropy must be on after AwakeFromLoad although the
    // data never mentioned it.
    EXPECT_NE(0U, KitDescription(material).flags & NX_MF_ANISOTROPIC);
}
