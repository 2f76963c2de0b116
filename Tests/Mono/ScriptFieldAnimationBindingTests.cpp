#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"

// Animation curves on script fields: the script's type tree knows where each
// field lives in the managed instance, and the animation binder writes there
// with the instance pinned.

namespace
{
void* FieldAddressOf(MonoObject* instance, const char* name)
{
    return GetFieldAddress(instance, FindField(instance, name));
}
} // namespace

TEST_F(ScriptFieldTest, TypeTreeKnowsWhereTopLevelValueFieldsLive)
{
    Torvu::GameObject& gameObject = NewPlacedObject("Runner");
    MonoBehaviour* behaviour = AddScript(gameObject, "AllKinds");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);

    const TypeTree tree = TreeOf(*behaviour);
    for (const char* name : {"real", "integer", "v3", "rotation"})
    {
        const TypeTree* node = FindAttributeInTypeTree(tree, name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(FieldAddressOf(instance, name), node->m_DirectPtr) << name;
        EXPECT_EQ(-1, node->m_ByteOffset) << name;
    }
    // Members of a value are described from a copy of it.
    const TypeTree* x = FindAttributeInTypeTree(tree, "v3.x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(nullptr, x->m_DirectPtr);
    // Native fields are found by their offset instead.
    const TypeTree* enabled = FindAttributeInTypeTree(tree, "m_Enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(nullptr, enabled->m_DirectPtr);
}

TEST_F(ScriptFieldTest, AnimationBinderWritesTopLevelScriptFloatsInPlaceWithTheInstancePinned)
{
    Torvu::GameObject& root = NewPlacedObject("Runner");
    Torvu::GameObject& child = NewPlacedObject("Leg");
    TransformOf(child).SetParent(&TransformOf(root), 0);
    MonoBehaviour* behaviour = AddScript(child, "AllKinds");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    MonoScript* script = GetTestScript("AllKinds");
    MonoScript* otherScript = GetTestScript("WorkedExample");

    CurveIDLookup ids;
    ids[CurveID("Leg", 114, "real", script)] = 0;
    ids[CurveID("Leg", 114, "m_Enabled", script)] = 1;
    ids[CurveID("Leg", 114, "v3.x", script)] = 2;       // inside a value: no address of its own
    ids[CurveID("Leg", 114, "integer", script)] = 3;    // neither float nor bool
    ids[CurveID("Leg", 114, "boolean", script)] = 4;    // stored as a byte
    ids[CurveID("Leg", 114, "speed", otherScript)] = 5; // no such script on Leg

    std::vector<BoundCurve> bound;
    std::vector<BoundMaterial> materials;
    std::vector<Transform*> roots;
    std::vector<std::uint32_t> pins;
    int changed = 0;
    GetAnimationBinder().BindCurves(ids, TransformOf(root), bound, materials, roots, changed, pins);

    ASSERT_EQ(2u, bound.size());
    ASSERT_EQ(2u, ids.size());
    const int realIndex = ids.at(CurveID("Leg", 114, "real", script));
    const int enabledIndex = ids.at(CurveID("Leg", 114, "m_Enabled", script));
    EXPECT_EQ(BoundCurve::kBindFloat, bound[realIndex].targetType);
    EXPECT_EQ(FieldAddressOf(instance, "real"), bound[realIndex].targetPtr);
    EXPECT_EQ(behaviour, bound[realIndex].targetObject);
    *static_cast<float*>(bound[realIndex].targetPtr) = 2.5f;
    EXPECT_EQ(2.5f, GetValue<float>(instance, "real"));

    // The behaviour's own bool, by its offset in the native object.
    EXPECT_EQ(BoundCurve::kBindFloatToBool, bound[enabledIndex].targetType);
    EXPECT_EQ(behaviour->GetEnabled(), *static_cast<bool*>(bound[enabledIndex].targetPtr));

    // One pin for the instance, however many of its fields are bound.
    ASSERT_EQ(1u, pins.size());
    EXPECT_EQ(instance, mono_gchandle_get_target(pins[0]));
    AnimationBinder::ReleasePins(pins);
    EXPECT_TRUE(pins.empty());

    // A single binding hands its pin to the caller.
    BoundCurve single;
    std::uint32_t pin = 0;
    ASSERT_TRUE(GetAnimationBinder().BindCurve(CurveID("Leg", 114, "real", script), single, TransformOf(root), &pin));
    EXPECT_EQ(FieldAddressOf(instance, "real"), single.targetPtr);
    ASSERT_NE(0u, pin);
    EXPECT_EQ(instance, mono_gchandle_get_target(pin));
    std::vector<std::uint32_t> singlePin(1, pin);
    AnimationBinder::ReleasePins(singlePin);

    // A native field binds without a pin.
    ASSERT_TRUE(
        GetAnimationBinder().BindCurve(CurveID("Leg", 114, "m_Enabled", script), single, TransformOf(root), &pin));
    EXPECT_EQ(0u, pin);
}
