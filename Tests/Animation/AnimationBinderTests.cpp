/*
 * Checks how curve ids, made of a path, a class ID, an attribute and a script, are ordered and how
 * they turn into bound targets: whole transform vectors, single float or bool fields, and material
 * properties. The binder is driven at two levels: CalculateTargetPtr gets a component already at
 * hand, while BindCurve and BindCurves first find the object by its path below a root. For
 * BindCurves the tests compare the lists it fills together and the indices it writes back into the
 * id map. The fixture keeps a test's hierarchy alive until TearDown, so the target addresses
 * compared here stay valid.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

using Torvu::GameObject;
using Torvu::Material;

namespace
{
// Made-up addresses that stand for two scripts. The tests put them into ids only to be ordered and
// do not read through them; A must stay below B, because the last ordering case depends on it.
MonoScript* const kScriptA = reinterpret_cast<MonoScript*>(static_cast<std::uintptr_t>(0x1000));
MonoScript* const kScriptB = reinterpret_cast<MonoScript*>(static_cast<std::uintptr_t>(0x2000));

// A material binding packs kind, property index and component into one type word. The kind is
// masked out without a shift, so it compares directly with the BoundCurve constants.
int KindOf(int word)
{
    return word & BoundCurve::kBindTypeMask;
}

// The component takes the topmost bits, so the shift alone isolates it. Shifting as unsigned fills
// with zeros; a signed shift could smear the top bit and turn the component into a negative
// number.
int ComponentOf(int word)
{
    return static_cast<int>(static_cast<std::uint32_t>(word) >> BoundCurve::kBindMaterialComponentShift);
}

// The property index lies below the component, so the mask after the shift has to cut off the
// component bits that come down with it.
int PropertyOf(int word)
{
    return (word >> BoundCurve::kBindMaterialPropertyShift) & BoundCurve::kBindMaterialPropertyMask;
}

// For a material binding the target pointer holds a small integer instead of an address: the
// material slot after CalculateTargetPtr, the index into the list of bound materials after
// BindCurves.
int SlotOf(void* pointer)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(pointer));
}

// Game objects made by a test, destroyed (with their children) at its end.
class AnimationBinderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The condition reads the old value and then decrements, so with two roots the body sees 1
        // and then 0. An empty list ends at once, without the unsigned index wrapping into the
        // body.
        for (size_t i = m_Roots.size(); i-- > 0;)
            DestroyObjectMonoImmediate(PPtr<Object>(m_Roots[i]), false);
    }

    // Component names are passed on as a list ended by null, so leaving component1 null ends the
    // list right after "Transform". A component2 given without a component1 would therefore not be
    // added.
    GameObject& Make(const std::string& name, GameObject* father = nullptr, const char* component1 = nullptr,
                     const char* component2 = nullptr)
    {
        GameObject& go = CreateGameObject(name, "Transform", component1, component2, static_cast<const char*>(nullptr));
        // Only objects without a father are recorded. Children go together with their root, so
        // listing them too would make TearDown ask for objects that are already gone.
        if (father != nullptr)
            TransformOf(go).SetParent(&TransformOf(*father), 0);
        else
            m_Roots.push_back(go.GetInstanceID());
        return go;
    }

    // Dereferences without a check; this holds because Make gives each object a Transform.
    static Transform& TransformOf(GameObject& go) { return *go.QueryComponent<Transform>(); }

    std::vector<int> m_Roots;
};

TEST(CurveIDTest, OrdersByClassThenPathThenAttributeThenScript)
{
    struct Case
    {
        CurveID lower;
        CurveID higher;
    };
    // In the rows whose later fields differ, those fields point the other way, so a comparison
    // with the wrong priority fails. In the first row -1 must come before 4 although its path and
    // attribute are greater; an unsigned comparison would put -1 last.
    const Case cases[] = {
        // The class decides first, compared signed.
        {CurveID("z", -1, "z", nullptr), CurveID("a", 4, "a", nullptr)},
        {CurveID("z", 4, "z", kScriptB), CurveID("a", 21, "a", kScriptA)},
        // Then the path.
        {CurveID("", 4, "z", nullptr), CurveID("A", 4, "a", nullptr)},
        {CurveID("A", 114, "z", kScriptB), CurveID("A/B", 114, "a", kScriptA)},
        // Then the attribute.
        {CurveID("A", 4, "m_LocalPosition", kScriptB), CurveID("A", 4, "m_LocalPosition.x", kScriptA)},
        // Then the script pointer.
        {CurveID("A", 114, "speed", kScriptA), CurveID("A", 114, "speed", kScriptB)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.lower < c.higher) << c.lower.path << " " << c.lower.attribute;
        EXPECT_FALSE(c.higher < c.lower) << c.lower.path << " " << c.lower.attribute;
        // An id must not sort before itself: an ordered map treats two keys as equal exactly when
        // neither is less than the other.
        EXPECT_FALSE(c.lower < c.lower);
    }

    // Ids with equal strings at different addresses are one key.
    const std::string first = "Arm", second = "Arm";
    CurveIDLookup lookup;
    lookup[CurveID(first.c_str(), 4, "m_LocalScale", nullptr)] = 0;
    // The two strings have separate buffers. If the order looked at addresses instead of
    // characters, this assignment would add a second entry instead of overwriting the first.
    lookup[CurveID(second.c_str(), 4, "m_LocalScale", nullptr)] = 1;
    EXPECT_EQ(1u, lookup.size());
}

TEST_F(AnimationBinderTest, TransformAttributesBindOnExactNamesOnly)
{
    GameObject& go = Make("Root");
    Transform& transform = TransformOf(go);
    AnimationBinder& binder = GetAnimationBinder();

    struct Case
    {
        const char* attribute;
        bool binds;
        int kind;
        const void* address;
    };
    // The getters return references, so the expected addresses are those of the live fields. An
    // exact name yields the whole vector under its own kind, and a dotted name yields one float
    // inside it. "m_LocalPositionX" shows that a matching beginning is not enough, and
    // "m_LocalPosition.q" that the part after the dot must exist.
    const Case cases[] = {
        {"m_LocalPosition", true, BoundCurve::kBindTransformPosition, &transform.GetLocalPosition()},
        {"m_LocalRotation", true, BoundCurve::kBindTransformRotation, &transform.GetLocalRotation()},
        {"m_LocalScale", true, BoundCurve::kBindTransformScale, &transform.GetLocalScale()},
        // Longer names go through the transform's type tree as plain fields.
        {"m_LocalPosition.x", true, BoundCurve::kBindFloat, &transform.GetLocalPosition().x},
        {"m_LocalRotation.w", true, BoundCurve::kBindFloat, &transform.GetLocalRotation().w},
        {"m_LocalScale.z", true, BoundCurve::kBindFloat, &transform.GetLocalScale().z},
        {"m_LocalPositionX", false, 0, nullptr},
        {"m_LocalPosition.q", false, 0, nullptr},
        {"m_Children", false, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with values that no row expects, so a failed call is seen to reset
        // them to null and 0 instead of leaving them alone.
        void* target = reinterpret_cast<void*>(1);
        int type = -1;
        EXPECT_EQ(c.binds, binder.CalculateTargetPtr(4, &transform, c.attribute, &target, &type)) << c.attribute;
        EXPECT_EQ(c.kind, type) << c.attribute;
        EXPECT_EQ(c.address, target) << c.attribute;
    }
}

TEST_F(AnimationBinderTest, MaterialPathsFollowTheGrammar)
{
    GameObject& go = Make("Body", nullptr, "MeshRenderer");
    Renderer* renderer = go.QueryComponent<Renderer>();
    ASSERT_NE(nullptr, renderer);

    struct Case
    {
        const char* path;
        bool binds;
        int slot;
        int kind;
        int component;
        const char* property;
    };
    // A path is an optional "[slot]." followed by a property and an optional suffix; without a
    // bracket the slot is 0. The suffix decides the kind, so plain "_Color" is a float while
    // "_Color.r" is a colour channel. Scale takes components 0 and 1 and offset takes 2 and 3:
    // "[12]._BumpMap.offset.x" gives slot 12, component 2. The row with eleven nines has a slot
    // number too large for a 32-bit int.
    const Case cases[] = {
        {"_Shininess", true, 0, BoundCurve::kBindMaterialFloat, 0, "_Shininess"},
        {"_Color.r", true, 0, BoundCurve::kBindMaterialColor, 0, "_Color"},
        {"_Color.g", true, 0, BoundCurve::kBindMaterialColor, 1, "_Color"},
        {"_Color.b", true, 0, BoundCurve::kBindMaterialColor, 2, "_Color"},
        {"_Color.a", true, 0, BoundCurve::kBindMaterialColor, 3, "_Color"},
        {"_Color.x", true, 0, BoundCurve::kBindMaterialColor, 0, "_Color"},
        {"_Color.y", true, 0, BoundCurve::kBindMaterialColor, 1, "_Color"},
        {"_Color.z", true, 0, BoundCurve::kBindMaterialColor, 2, "_Color"},
        {"_Color.w", true, 0, BoundCurve::kBindMaterialColor, 3, "_Color"},
        {"_MainTex.rotation", true, 0, BoundCurve::kBindMaterialTextureRotation, 0, "_MainTex"},
        {"_MainTex.scale.x", true, 0, BoundCurve::kBindMaterialScaleAndOffset, 0, "_MainTex"},
        {"_MainTex.scale.y", true, 0, BoundCurve::kBindMaterialScaleAndOffset, 1, "_MainTex"},
        {"_MainTex.offset.x", true, 0, BoundCurve::kBindMaterialScaleAndOffset, 2, "_MainTex"},
        {"_MainTex.offset.y", true, 0, BoundCurve::kBindMaterialScaleAndOffset, 3, "_MainTex"},
        {"[1]._Color", true, 1, BoundCurve::kBindMaterialFloat, 0, "_Color"},
        {"[12]._BumpMap.offset.x", true, 12, BoundCurve::kBindMaterialScaleAndOffset, 2, "_BumpMap"},
        {"[1]._Color.a", true, 1, BoundCurve::kBindMaterialColor, 3, "_Color"},
        // Failures.
        {"_Color.q", false, 0, 0, 0, nullptr},
        {"_Color.", false, 0, 0, 0, nullptr},
        {"[1]", false, 0, 0, 0, nullptr},
        {"[1]_Color", false, 0, 0, 0, nullptr},
        {"[]._Color", false, 0, 0, 0, nullptr},
        {"[x]._Color", false, 0, 0, 0, nullptr},
        {"[1._Color", false, 0, 0, 0, nullptr},
        {"[99999999999]._Color", false, 0, 0, 0, nullptr},
        {".r", false, 0, 0, 0, nullptr},
        {"", false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        void* target = reinterpret_cast<void*>(7);
        int type = -1;
        // Class ID 21 selects the material grammar, but the object passed is the renderer that
        // owns the slots. No material was assigned to it here, yet slot 12 has to bind: the slot
        // is taken from the path alone.
        EXPECT_EQ(c.binds, GetAnimationBinder().CalculateTargetPtr(21, renderer, c.path, &target, &type)) << c.path;
        if (!c.binds)
        {
            EXPECT_EQ(0, type) << c.path;
            EXPECT_EQ(nullptr, target) << c.path;
            // What follows unpacks a bound type word, and the failing rows have neither such a
            // word nor a property name to compare with.
            continue;
        }
        EXPECT_EQ(c.slot, SlotOf(target)) << c.path;
        EXPECT_EQ(c.kind, KindOf(type)) << c.path;
        EXPECT_EQ(c.component, ComponentOf(type)) << c.path;
        EXPECT_EQ(Facetlang::FastPropertyName(c.property).index, PropertyOf(type)) << c.path;
    }
}

// Writes through the bound pointer and reads back through the component's getter, which shows that
// the pointer leads to the live field and not to a copy.
TEST_F(AnimationBinderTest, NativeFloatAndBoolFieldsBindThroughTheTypeTree)
{
    GameObject& go = Make("Lamp", nullptr, "Light");
    Light* light = go.QueryComponent<Light>();
    ASSERT_NE(nullptr, light);
    AnimationBinder& binder = GetAnimationBinder();

    void* target = nullptr;
    int type = 0;
    ASSERT_TRUE(binder.CalculateTargetPtr(ClassID(Light), light, "m_Intensity", &target, &type));
    EXPECT_EQ(BoundCurve::kBindFloat, type);
    *static_cast<float*>(target) = 0.25f;
    EXPECT_EQ(0.25f, light->GetIntensity());

    ASSERT_TRUE(binder.CalculateTargetPtr(ClassID(Light), light, "m_DrawHalo", &target, &type));
    // A bool field gets a kind of its own, because a curve's float value has to be converted
    // before it can be stored there. The write below inverts the current value, so the check
    // cannot pass on the default.
    EXPECT_EQ(BoundCurve::kBindFloatToBool, type);
    *static_cast<bool*>(target) = !light->GetDrawHalo();
    const bool written = *static_cast<bool*>(target);
    EXPECT_EQ(written, light->GetDrawHalo());

    // A float inside a field.
    ASSERT_TRUE(binder.CalculateTargetPtr(ClassID(Light), light, "m_Color.g", &target, &type));
    EXPECT_EQ(BoundCurve::kBindFloat, type);
    EXPECT_EQ(&light->GetColor().g, target);

    // Neither float nor bool, or not there at all.
    for (const char* attribute : {"m_Type", "m_Color", "m_Cookie", "m_Intensity.x", "m_Nothing"})
    {
        EXPECT_FALSE(binder.CalculateTargetPtr(ClassID(Light), light, attribute, &target, &type)) << attribute;
        // Before the first of these calls the type still holds the float kind from the bind above,
        // so 0 shows that a failure clears it.
        EXPECT_EQ(0, type) << attribute;
    }
}

TEST_F(AnimationBinderTest, FieldOffsetsAreNotSharedBetweenClassesOfOneBaseClass)
{
    // A curve naming the common base class finds whichever derived
    // component comes first; a Light's field must not be looked up in a
    // camera by the offset it has in a Light.
    GameObject& lamp = Make("Lamp", nullptr, "Light");
    GameObject& eye = Make("Eye", nullptr, "Camera");
    AnimationBinder& binder = GetAnimationBinder();
    void* target = nullptr;
    int type = 0;
    // The light has to be asked first: an offset remembered under the base class and this
    // attribute would then come from a Light, and the camera call that follows would wrongly find
    // it.
    EXPECT_TRUE(
        binder.CalculateTargetPtr(ClassID(Behaviour), lamp.QueryComponent<Light>(), "m_Intensity", &target, &type));
    EXPECT_FALSE(
        binder.CalculateTargetPtr(ClassID(Behaviour), eye.QueryComponent<Camera>(), "m_Intensity", &target, &type));
    // Attributes are matched by their serialized names, which may contain spaces. This call also
    // shows that the failed lookup before it does not block other fields of the camera.
    ASSERT_TRUE(
        binder.CalculateTargetPtr(ClassID(Behaviour), eye.QueryComponent<Camera>(), "field of view", &target, &type));
    *static_cast<float*>(target) = 33.0f;
    EXPECT_EQ(33.0f, eye.QueryComponent<Camera>()->GetFov());
}

TEST_F(AnimationBinderTest, BindCurvesFillsTargetsRootsAndChangeBits)
{
    // Root
    //   Arm (light)
    //     Hand
    //   Leg
    //     Foot
    GameObject& root = Make("Root");
    GameObject& arm = Make("Arm", &root, "Light");
    GameObject& hand = Make("Hand", &arm);
    GameObject& leg = Make("Leg", &root);
    GameObject& foot = Make("Foot", &leg);

    // The number stored with an id is its place in the list of bound curves, so id 2 is checked as
    // bound[2] whatever the map's order is.
    CurveIDLookup ids;
    ids[CurveID("Arm", 4, "m_LocalRotation", nullptr)] = 0;
    ids[CurveID("Arm/Hand", 4, "m_LocalPosition.x", nullptr)] = 1;
    ids[CurveID("Leg/Foot", 4, "m_LocalScale", nullptr)] = 2;
    ids[CurveID("Arm", ClassID(Light), "m_Intensity", nullptr)] = 3;

    std::vector<BoundCurve> bound;
    std::vector<BoundMaterial> materials;
    std::vector<Transform*> roots;
    std::vector<std::uint32_t> pins;
    // The starting value has all bits set, so the exact comparison below fails if BindCurves
    // merely adds its bits to what the caller passed in.
    int changed = -1;
    GetAnimationBinder().BindCurves(ids, TransformOf(root), bound, materials, roots, changed, pins);

    ASSERT_EQ(4u, bound.size());
    EXPECT_EQ(4u, ids.size());
    EXPECT_EQ(BoundCurve::kBindTransformRotation, bound[0].targetType);
    EXPECT_EQ(&TransformOf(arm), bound[0].targetObject);
    EXPECT_EQ(BoundCurve::kBindFloat, bound[1].targetType);
    EXPECT_EQ(&TransformOf(hand).GetLocalPosition().x, bound[1].targetPtr);
    EXPECT_EQ(BoundCurve::kBindTransformScale, bound[2].targetType);
    EXPECT_EQ(&TransformOf(foot), bound[2].targetObject);
    EXPECT_EQ(BoundCurve::kBindFloat, bound[3].targetType);
    EXPECT_EQ(arm.QueryComponent<Light>(), bound[3].targetObject);
    // Binding knows nothing of animation states, so the state masks start out empty.
    for (const BoundCurve& curve : bound)
        EXPECT_EQ(0u, curve.stateMask);
    EXPECT_TRUE(materials.empty());
    EXPECT_TRUE(pins.empty());

    // Hand is below Arm, so only the topmost animated transforms are told.
    ASSERT_EQ(2u, roots.size());
    EXPECT_EQ(&TransformOf(arm), roots[0]);
    EXPECT_EQ(&TransformOf(foot), roots[1]);
    // The three bits are the union over all the curves: rotation from Arm, scale from Foot, and
    // position from Hand, where a curve on x alone already counts as a position change.
    EXPECT_EQ(Transform::kPositionChanged | Transform::kRotationChanged | Transform::kScaleChanged, changed);

    // Rebinding starts from clean marks; a root curve makes the root the
    // only one told.
    CurveIDLookup rootOnly;
    rootOnly[CurveID("", 4, "m_LocalPosition", nullptr)] = 0;
    // The lists still hold the results of the first bind and must be replaced, not extended;
    // otherwise there would be three roots here instead of one.
    GetAnimationBinder().BindCurves(rootOnly, TransformOf(root), bound, materials, roots, changed, pins);
    ASSERT_EQ(1u, roots.size());
    EXPECT_EQ(&TransformOf(root), roots[0]);
    EXPECT_EQ(Transform::kPositionChanged, changed);
    // Arm was an animated root in the first bind. A mark left on it would distort a later search
    // for the topmost animated transforms.
    EXPECT_FALSE(TransformOf(arm).GetTemporaryFlag());

    // Only a non-transform curve: nothing to tell.
    CurveIDLookup lightOnly;
    lightOnly[CurveID("Arm", ClassID(Light), "m_Intensity", nullptr)] = 0;
    GetAnimationBinder().BindCurves(lightOnly, TransformOf(root), bound, materials, roots, changed, pins);
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(0, changed);
}

TEST_F(AnimationBinderTest, UnboundIdsAreDroppedAndTheRestRenumbered)
{
    GameObject& root = Make("Root");
    GameObject& arm = Make("Arm", &root, "Light");
    Make("Leg", &root);

    // Indices deliberately not in map order.
    CurveIDLookup ids;
    ids[CurveID("Arm", 4, "m_LocalPosition", nullptr)] = 4;
    ids[CurveID("Tail", 4, "m_LocalPosition", nullptr)] = 0;         // no such path
    ids[CurveID("Leg", ClassID(Light), "m_Intensity", nullptr)] = 3; // no such component
    ids[CurveID("Arm", ClassID(Light), "m_Type", nullptr)] = 1;      // not a float
    ids[CurveID("Arm", ClassID(Light), "m_Range", nullptr)] = 2;
    ids[CurveID("Leg", 4, "m_LocalScale", nullptr)] = 5;

    std::vector<BoundCurve> bound;
    std::vector<BoundMaterial> materials;
    std::vector<Transform*> roots;
    std::vector<std::uint32_t> pins;
    int changed = 0;
    // The second pass feeds the renumbered map back in. With nothing left to drop, indices 0, 1
    // and 2 must come out unchanged.
    for (int pass = 0; pass < 2; pass++)
    {
        GetAnimationBinder().BindCurves(ids, TransformOf(root), bound, materials, roots, changed, pins);
        ASSERT_EQ(3u, ids.size());
        ASSERT_EQ(3u, bound.size());
        // The kept entries stay in their old order (2, 4, 5) without holes.
        EXPECT_EQ(0, ids.at(CurveID("Arm", ClassID(Light), "m_Range", nullptr)));
        EXPECT_EQ(1, ids.at(CurveID("Arm", 4, "m_LocalPosition", nullptr)));
        EXPECT_EQ(2, ids.at(CurveID("Leg", 4, "m_LocalScale", nullptr)));
        // A type of 0 would be a hole left by a dropped id.
        for (const BoundCurve& curve : bound)
            EXPECT_NE(0, curve.targetType);
        EXPECT_EQ(arm.QueryComponent<Light>(), bound[0].targetObject);
        EXPECT_EQ(BoundCurve::kBindTransformPosition, bound[1].targetType);
        EXPECT_EQ(BoundCurve::kBindTransformScale, bound[2].targetType);
    }

    // Nothing binds: an empty list.
    CurveIDLookup missing;
    missing[CurveID("Tail", 4, "m_LocalPosition", nullptr)] = 0;
    missing[CurveID("Fin", 4, "m_LocalPosition", nullptr)] = 1;
    GetAnimationBinder().BindCurves(missing, TransformOf(root), bound, materials, roots, changed, pins);
    EXPECT_TRUE(missing.empty());
    EXPECT_TRUE(bound.empty());
    EXPECT_TRUE(roots.empty());
}

TEST_F(AnimationBinderTest, MaterialCurvesShareOneEntryPerRendererAndSlot)
{
    GameObject& root = Make("Root", nullptr, "MeshRenderer");
    GameObject& body = Make("Body", &root, "MeshRenderer");

    CurveIDLookup ids;
    ids[CurveID("", 21, "_Color.r", nullptr)] = 0;
    ids[CurveID("", 21, "_Color.a", nullptr)] = 1;
    ids[CurveID("", 21, "[1]._Shininess", nullptr)] = 2;
    ids[CurveID("Body", 21, "_MainTex.offset.x", nullptr)] = 3;
    ids[CurveID("Body", 21, "_Color.q", nullptr)] = 4; // not a suffix
    ids[CurveID("Body", 21, "_Shininess", nullptr)] = 5;

    std::vector<BoundCurve> bound;
    std::vector<BoundMaterial> materials;
    std::vector<Transform*> roots;
    std::vector<std::uint32_t> pins;
    int changed = 0;
    GetAnimationBinder().BindCurves(ids, TransformOf(root), bound, materials, roots, changed, pins);

    Renderer* rootRenderer = root.QueryComponent<Renderer>();
    Renderer* bodyRenderer = body.QueryComponent<Renderer>();
    // Entries are made in map order: "[1]..." sorts before "_Color...".
    ASSERT_EQ(3u, materials.size());
    EXPECT_EQ(1, materials[0].materialIndex);
    EXPECT_EQ(rootRenderer, materials[0].renderer);
    EXPECT_EQ(0, materials[1].materialIndex);
    EXPECT_EQ(rootRenderer, materials[1].renderer);
    EXPECT_EQ(0, materials[2].materialIndex);
    EXPECT_EQ(bodyRenderer, materials[2].renderer);
    for (const BoundMaterial& material : materials)
        EXPECT_EQ(nullptr, material.reserved);

    ASSERT_EQ(5u, bound.size());
    // Curves on the same renderer and slot point to one entry. Root's slot 1 makes entry 0, Root's
    // two "_Color" channels share entry 1, and Body's two bound curves share entry 2. Body's
    // "_Color.q" fails and is dropped, so the curve with index 5 moves up to 4.
    const int expectedEntry[] = {1, 1, 0, 2, 2};
    for (size_t i = 0; i < bound.size(); i++)
    {
        EXPECT_EQ(expectedEntry[i], SlotOf(bound[i].targetPtr)) << i;
        // The lower bound works as a test for any material kind because those kinds are numbered
        // from the float kind upwards.
        EXPECT_GE(KindOf(bound[i].targetType), BoundCurve::kBindMaterialFloat) << i;
    }
    EXPECT_EQ(rootRenderer, bound[0].targetObject);
    EXPECT_EQ(bodyRenderer, bound[4].targetObject);
    // Material curves move no transform, so there is nobody to tell about a change.
    EXPECT_TRUE(roots.empty());
}

// Binding a single curve has no material list to put an entry into, so material curves are refused
// here even where the renderer exists.
TEST_F(AnimationBinderTest, BindCurveBindsOneTargetWithoutMaterials)
{
    GameObject& root = Make("Root", nullptr, "MeshRenderer");
    GameObject& arm = Make("Arm", &root, "Light");
    AnimationBinder& binder = GetAnimationBinder();

    BoundCurve out;
    // Starts at a value that cannot pass for "nothing pinned", so the later 0 must have been
    // written by the call.
    std::uint32_t pin = 99;
    ASSERT_TRUE(binder.BindCurve(CurveID("Arm", 4, "m_LocalScale", nullptr), out, TransformOf(root), &pin));
    EXPECT_EQ(BoundCurve::kBindTransformScale, out.targetType);
    EXPECT_EQ(&TransformOf(arm).GetLocalScale(), out.targetPtr);
    EXPECT_EQ(&TransformOf(arm), out.targetObject);
    EXPECT_EQ(0u, pin);

    // The pin output is optional; null is passed when the caller has no use for it.
    ASSERT_TRUE(
        binder.BindCurve(CurveID("Arm", ClassID(Light), "m_SpotAngle", nullptr), out, TransformOf(root), nullptr));
    EXPECT_EQ(BoundCurve::kBindFloat, out.targetType);

    // Root does have a renderer and "_Color.r" is a valid path, so the refusal comes from the
    // curve being a material one. The two calls after it fail on a missing path and on a missing
    // component.
    EXPECT_FALSE(binder.BindCurve(CurveID("", 21, "_Color.r", nullptr), out, TransformOf(root), &pin));
    EXPECT_FALSE(binder.BindCurve(CurveID("Tail", 4, "m_LocalScale", nullptr), out, TransformOf(root), &pin));
    EXPECT_FALSE(binder.BindCurve(CurveID("", ClassID(Light), "m_Range", nullptr), out, TransformOf(root), &pin));
}

TEST_F(AnimationBinderTest, InstantiatedMaterialIsTheRenderersOwnCopy)
{
    GameObject& go = Make("Body", nullptr, "MeshRenderer");
    Renderer& renderer = *go.QueryComponent<Renderer>();
    Material* shared = Material::CreateMaterial(*Shader::GetDefault(), 0);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(shared, 0);

    BoundMaterial bound;
    bound.materialIndex = 0;
    bound.renderer = &renderer;
    Material* instance = AnimationBinder::GetInstantiatedMaterial(bound);
    ASSERT_NE(nullptr, instance);
    EXPECT_NE(shared, instance);
    // The owner tells a renderer's own copy from a shared material: the copy carries the
    // renderer's instance ID, while the shared one keeps 0.
    EXPECT_EQ(renderer.GetInstanceID(), instance->GetOwner());
    EXPECT_EQ(0, shared->GetOwner());
    EXPECT_EQ(instance, static_cast<Material*>(renderer.GetMaterial(0)));
    // The second request finds the copy in the slot.
    EXPECT_EQ(instance, AnimationBinder::GetInstantiatedMaterial(bound));

    // A slot the renderer lacks gets a stand-in that no slot uses, made once
    // per binding.
    BoundMaterial missing;
    // The renderer has a single slot, so index 3 is out of range. The request must neither add
    // slots nor touch the copy already in slot 0.
    missing.materialIndex = 3;
    missing.renderer = &renderer;
    Material* standIn = AnimationBinder::GetInstantiatedMaterial(missing);
    ASSERT_NE(nullptr, standIn);
    EXPECT_NE(instance, standIn);
    EXPECT_EQ(renderer.GetInstanceID(), standIn->GetOwner());
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(instance, static_cast<Material*>(renderer.GetMaterial(0)));
    // The same BoundMaterial has to be passed again, since no slot of the renderer could lead back
    // to this material.
    EXPECT_EQ(standIn, AnimationBinder::GetInstantiatedMaterial(missing));

    // The fixture records only game objects, so the test destroys its three materials itself.
    DestroyObject(standIn);
    DestroyObject(instance);
    DestroyObject(shared);
}
} // namespace
