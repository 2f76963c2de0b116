/*
 * Runs the C# transform tests by name, each of which must raise nothing and log nothing, and then
 * drives the same properties from native code to compare values exactly. The scripts reach native
 * helpers for making, destroying and naming transforms, which are registered before the test
 * assembly loads. Scripts and native tests create objects through the same function, which records
 * their instance IDs in a shared list. Both fixtures empty that list after each test, so no test
 * sees another's objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/InternalCallTable.h"
#include "Runtime/Export/Reference.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The transform's internal calls and managed members, driven from C# in the
// test assembly TransformTests.dll (Tests/Export/Managed/TransformTests.cs),
// which runs against the engine assembly as scripts do.

namespace transform_bindings_tests
{
#ifdef TRANSFORM_TESTS_AOT_MODULE
extern "C" void* TRANSFORM_TESTS_AOT_MODULE;
#endif

namespace
{
// Game objects made for the running test, destroyed after it.
std::vector<int> gCreated;

// Builds the smallest usable object, a game object with a transform. The instance ID is recorded
// instead of the pointer, because a test may destroy the object itself and cleanup must be able to
// notice that.
Torvu::GameObject* NewGameObjectWithTransform(const std::string& name)
{
    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->Reset();
    gameObject->SetName(name.c_str());
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    transform->Reset();
    gameObject->AddComponent(transform);
    gCreated.push_back(gameObject->GetInstanceID());
    return gameObject;
}

// Scripts receive the wrapper of the transform, not of the game object that carries it.
MonoObject* CreateTransform(MonoString* name)
{
    return ObjectToMonoObjectImpl(NewGameObjectWithTransform(MonoStringToCpp(name))->QueryComponent<Transform>());
}

// Destroys the whole game object, since a transform does not live apart from it. A reference that
// resolves to nothing is ignored. The ID stays in gCreated, where DestroyCreated finds that it no
// longer resolves.
void DestroyTransform(MonoObject* transform)
{
    if (Transform* native = GetOptionalReference<Transform>(transform))
        DestroyObject(&native->GetGameObject());
}

MonoString* NameOfTransform(Reference<Transform> transform)
{
    return MonoStringNew(transform.GetReference()->GetGameObject().GetName());
}

void DestroyCreated()
{
    // Goes from the newest object to the oldest. Each ID is looked up at its turn, so an object
    // that has gone by then, through the script or through an earlier step of this loop, is
    // skipped and not destroyed twice.
    for (auto it = gCreated.rbegin(); it != gCreated.rend(); ++it)
    {
        if (Object* object = Object::IDToPointer(*it))
            DestroyObject(object);
    }
    gCreated.clear();
}

// Stays null after a failed load, so the next caller tries again and each test reports the failure
// itself.
MonoImage* gTestsImage = nullptr;

// Loads the test assembly once, with the helpers it calls.
MonoImage* GetTransformTestsImage()
{
    if (gTestsImage != nullptr)
        return gTestsImage;
    // Mono binds these by namespace, class and method name without checking the signature, so the
    // extern declarations in C# must match the native parameters and results. They have to be
    // registered before a script first calls them.
    mono_add_internal_call("TorvuTests.TransformNative::Create", reinterpret_cast<const void*>(&CreateTransform));
    mono_add_internal_call("TorvuTests.TransformNative::Destroy", reinterpret_cast<const void*>(&DestroyTransform));
    mono_add_internal_call("TorvuTests.TransformNative::NameOf", reinterpret_cast<const void*>(&NameOfTransform));
#ifdef TRANSFORM_TESTS_AOT_MODULE
    // Comes before the load, which is when Mono looks for compiled code belonging to the assembly.
    RegisterExtraMonoModule(TRANSFORM_TESTS_AOT_MODULE);
#endif
    MonoAssembly* assembly = LoadAssemblyWrapper(nullptr, 0, TRANSFORM_TESTS_ASSEMBLY);
    if (assembly != nullptr)
        gTestsImage = mono_assembly_get_image(assembly);
    return gTestsImage;
}

// The parameter is just a method name. These tests carry no list of expected errors because none
// of them may log anything.
class TransformScript : public ::testing::TestWithParam<const char*>
{
protected:
    // Runs after a failed assertion too, so objects of a broken test do not reach the next one.
    void TearDown() override { DestroyCreated(); }
};

// Every public static method of TorvuTests.TransformTests, by name.
const char* const kScriptTests[] = {
    "PositionsComposeWithTheParent",
    "RotationSettersNormalise",
    "WorldRotationComposesWithTheParent",
    "ScalesComposeIntoTheLossyScale",
    "ParentLinkAndRoot",
    "ReparentingKeepsTheWorldPose",
    "ADeadParentMakesARoot",
    "ChildrenInOrder",
    "GetChildOutOfRangeRaises",
    "DetachChildrenLeavesRootsWithTheirWorldPoses",
    "FindFollowsAPathOfChildNames",
    "IsChildOfWalksTheAncestors",
    "EnumerationVisitsChildrenInOrder",
    "ChildrenAddedDuringTheWalkAreVisited",
    "EnumeratorResets",
    "PointsAndDirectionsConvertBothWays",
    "LookAtPointsForwardAtTheTarget",
    "LookAtItsOwnPositionChangesNothing",
    "LookAtStraightAlongUpTakesTheShortestArc",
    "RotateAroundTurnsAboutAWorldAxis",
    "RotateAroundLocalTurnsAboutAnAxisOfTheParentSpace",
    "DeadTransformRaisesNullReference",
    "EulerDegreesRoundTrip",
    "FacingPointsForwardAlongTheDirection",
    "MoveInOwnOrWorldSpace",
    "TurnInBothSpacesAgreesWithoutARotation",
    "TurnInOwnSpaceAndInWorldSpaceDiffer",
    "TurnUnderAParent",
    "OrbitAboutSwingsPositionAndRotation",
    "OrbitByFullTurnsReturnsToTheStart",
    "FaceTowardsLooksAtALiveTarget",
};
} // namespace

TEST_P(TransformScript, Passes)
{
    MonoImage* image = GetTransformTestsImage();
    ASSERT_NE(image, nullptr) << "TransformTests.dll did not load";
    MonoClass* tests = mono_class_from_name(image, "TorvuTests", "TransformTests");
    ASSERT_NE(tests, nullptr);
    MonoMethod* method = mono_class_get_method_from_name(tests, GetParam(), 0);
    ASSERT_NE(method, nullptr) << GetParam();

    // Started only now, so messages from loading the assembly are not held against the test.
    LogCapture log;
    MonoObject* exception = nullptr;
    Invoke(method, nullptr, nullptr, &exception);
    // The streamed text is evaluated only when the check fails, so the exception is not null when
    // its class and message are read.
    EXPECT_EQ(exception, nullptr) << ExceptionClassName(exception) << ": " << ExceptionMessage(exception);
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
}

// The C# method names double as test names, which works because they are unique and purely
// alphanumeric, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(TransformTests, TransformScript, ::testing::ValuesIn(kScriptTests),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(TransformScriptList, NamesEveryTestOfTheAssembly)
{
    MonoImage* image = GetTransformTestsImage();
    ASSERT_NE(image, nullptr);
    MonoClass* tests = mono_class_from_name(image, "TorvuTests", "TransformTests");
    ASSERT_NE(tests, nullptr);
    ExpectEveryTestListed(tests, std::set<std::string>(std::begin(kScriptTests), std::end(kScriptTests)));
}

// ---------------------------------------------------------------------------
// The same rows called from here, where native values can be compared bit for bit.

namespace
{
class TransformBindings : public ::testing::Test
{
protected:
    void TearDown() override { DestroyCreated(); }

    static Transform* NewTransform(const char* name)
    {
        return NewGameObjectWithTransform(name)->QueryComponent<Transform>();
    }

    static MonoObject* Wrap(Transform* transform) { return ObjectToMonoObjectImpl(transform); }

    // Through TorvuTests.TransformProperties, which reads and writes the
    // property as script code does.
    static MonoObject* CallAccessor(const std::string& name, int count, void** arguments)
    {
        MonoImage* image = GetTransformTestsImage();
        // The fatal assertions can only be used in functions returning void, so the failure is
        // recorded here and the return is written out.
        EXPECT_NE(image, nullptr);
        if (image == nullptr)
            return nullptr;
        MonoClass* accessors = mono_class_from_name(image, "TorvuTests", "TransformProperties");
        MonoObject* exception = nullptr;
        MonoObject* result = Invoke(FindManagedMethod(accessors, name.c_str(), count), nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << name << ": " << ExceptionMessage(exception);
        return result;
    }

    // The boxed bytes are read directly as T, so T must have the same layout as the managed
    // struct; nothing is converted. The property "Position" becomes a call to GetPosition. After a
    // failed call a default T is returned, so the test goes on and reports its other checks.
    template<class T>
    static T GetValue(Transform* transform, const char* property)
    {
        void* arguments[1] = {Wrap(transform)};
        MonoObject* boxed = CallAccessor(std::string("Get") + property, 1, arguments);
        EXPECT_NE(boxed, nullptr) << property;
        return boxed ? *static_cast<T*>(mono_object_unbox(boxed)) : T();
    }

    template<class T>
    static void SetValue(Transform* transform, const char* property, T value)
    {
        // The wrapper is a reference and goes in as it is, while the struct goes in by address. It
        // points at this function's own copy, which lives until the call returns.
        void* arguments[2] = {Wrap(transform), &value};
        CallAccessor(std::string("Set") + property, 2, arguments);
    }

    // Allows the few units in the last place that EXPECT_FLOAT_EQ tolerates, since the values may
    // have passed through arithmetic with a parent.
    static void ExpectSame(const Vector3f& expected, const Vector3f& actual, const char* what)
    {
        EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
        EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
        EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
    }
};

// The constants given to it differ in all three components, so a swapped or repeated field cannot
// go unnoticed.
Vector3f Skewed(float x, float y, float z)
{
    return Vector3f(x, y, z);
}
} // namespace

TEST_F(TransformBindings, VectorPropertiesCrossInFieldOrder)
{
    Transform* parent = NewTransform("Parent");
    Transform* child = NewTransform("Child");
    child->SetParent(parent, 0);
    parent->SetLocalScale(Skewed(2.0F, 3.0F, 4.0F));

    SetValue(child, "LocalPosition", Skewed(1.0F, 2.0F, 3.0F));
    ExpectSame(Skewed(1.0F, 2.0F, 3.0F), child->GetLocalPosition(), "set_localPosition");
    ExpectSame(child->GetPosition(), GetValue<Vector3f>(child, "Position"), "get_position");
    // The parent scales by (2, 3, 4) and sits at the origin, so local (1, 2, 3) gives 1*2, 2*3 and
    // 3*4.
    ExpectSame(Skewed(2.0F, 6.0F, 12.0F), GetValue<Vector3f>(child, "Position"), "scaled by the parent");

    // A world position is set under a scaled parent, so the stored local one differs: -1/2, 0.5/3
    // and 7/4. The next checks read both.
    SetValue(child, "Position", Skewed(-1.0F, 0.5F, 7.0F));
    ExpectSame(Skewed(-1.0F, 0.5F, 7.0F), child->GetPosition(), "set_position");
    ExpectSame(child->GetLocalPosition(), GetValue<Vector3f>(child, "LocalPosition"), "get_localPosition");

    SetValue(child, "LocalScale", Skewed(5.0F, 6.0F, 7.0F));
    ExpectSame(Skewed(5.0F, 6.0F, 7.0F), child->GetLocalScale(), "set_localScale");
    ExpectSame(Skewed(5.0F, 6.0F, 7.0F), GetValue<Vector3f>(child, "LocalScale"), "get_localScale");
    // With no rotation involved the scales multiply by component: 5*2, 6*3 and 7*4 give (10, 18,
    // 28).
    ExpectSame(child->GetWorldScaleLossy(), GetValue<Vector3f>(child, "LossyScale"), "get_lossyScale");
}

TEST_F(TransformBindings, QuaternionPropertiesCrossInFieldOrder)
{
    Transform* parent = NewTransform("Parent");
    Transform* child = NewTransform("Child");
    child->SetParent(parent, 0);
    // Already of unit length, as 0.36 + 0.64 = 1: a turn of about 74 degrees around y. It makes
    // the child's world and local rotations differ, so mixing up the two getters would show.
    parent->SetRotationSafe(Quaternionf(0.0F, 0.6F, 0.0F, 0.8F));

    // Deliberately not of unit length: the squares sum to 0.95. The setter must therefore store
    // the normalised value, with x about 0.1026 instead of 0.1.
    const Quaternionf local(0.1F, 0.2F, 0.3F, 0.9F);
    SetValue(child, "LocalRotation", local);
    const Quaternionf stored = child->GetLocalRotation();
    const Quaternionf expected = NormalizeSafe(local);
    EXPECT_FLOAT_EQ(expected.x, stored.x);
    EXPECT_FLOAT_EQ(expected.y, stored.y);
    EXPECT_FLOAT_EQ(expected.z, stored.z);
    EXPECT_FLOAT_EQ(expected.w, stored.w);

    const Quaternionf world = GetValue<Quaternionf>(child, "Rotation");
    const Quaternionf native = child->GetRotation();
    // Compared byte for byte, without tolerance: the getter only has to carry across the value
    // that the engine computes, so no bit may change.
    EXPECT_EQ(0, std::memcmp(&world, &native, sizeof(world))) << "get_rotation";
    const Quaternionf back = GetValue<Quaternionf>(child, "LocalRotation");
    EXPECT_EQ(0, std::memcmp(&back, &stored, sizeof(back))) << "get_localRotation";

    // Four times the identity, so normalising gives the identity in world space, although the
    // parent is turned and the child's local rotation has to undo that turn.
    SetValue(child, "Rotation", Quaternionf(0.0F, 0.0F, 0.0F, 4.0F));
    EXPECT_TRUE(CompareApproximately(Quaternionf::identity(), child->GetRotation())) << "set_rotation normalises";
}

TEST_F(TransformBindings, MatricesMatchTheEngineElementForElement)
{
    Transform* parent = NewTransform("Parent");
    Transform* child = NewTransform("Child");
    child->SetParent(parent, 0);
    parent->SetPosition(Skewed(1.0F, 2.0F, 3.0F));
    parent->SetRotationSafe(Quaternionf(0.0F, 0.6F, 0.0F, 0.8F));
    child->SetLocalPosition(Skewed(-4.0F, 5.0F, 0.5F));
    child->SetLocalScale(Skewed(2.0F, 1.0F, 3.0F));

    // The expected matrices are taken from the engine before any managed call. The property names
    // lack the "Get" that GetValue puts in front.
    const struct
    {
        const char* property;
        Matrix4x4f expected;
    } cases[] = {
        {"LocalToWorldMatrix", child->GetLocalToWorldMatrix()},
        {"WorldToLocalMatrix", child->GetWorldToLocalMatrix()},
    };
    for (const auto& c : cases)
    {
        const Matrix4x4f actual = GetValue<Matrix4x4f>(child, c.property);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(c.expected.m_Data[i], actual.m_Data[i]) << c.property << " element " << i;
    }
    // Column-major: the translation is in elements 12 to 14.
    const Matrix4x4f localToWorld = GetValue<Matrix4x4f>(child, "LocalToWorldMatrix");
    // Element column*4 + row puts the fourth column at 12. Here the parent's turn takes (-4, 5,
    // 0.5) to about (-0.64, 5, 3.98), and its position adds (1, 2, 3), giving about (0.36, 7,
    // 6.98). The child's own scale plays no part.
    ExpectSame(child->GetPosition(), Skewed(localToWorld.m_Data[12], localToWorld.m_Data[13], localToWorld.m_Data[14]),
               "translation column");
}

TEST_F(TransformBindings, ChildLinksThatNoLongerResolveAreSteppedOver)
{
    // A loaded child list can hold a link that resolves to nothing.
    Transform* parent = NewTransform("Parent");
    Transform* first = NewTransform("First");
    Transform* last = NewTransform("Last");
    first->SetParent(parent, 0);
    // This is the parent's live list, not a copy, so an empty link can be slipped in without going
    // through SetParent. Adding the last child afterwards leaves real children on both sides of
    // it, at indices 0 and 2.
    Transform::TransformComList& children = parent->GetChildrenInternal();
    children.push_back(ImmediatePtr<Transform>(nullptr));
    last->SetParent(parent, 0);
    ASSERT_EQ(parent->GetChildrenCount(), 3);

    MonoObject* wrapper = Wrap(parent);
    MonoObject* exception = nullptr;
    int index = 1;
    void* arguments[1] = {&index};
    // Index 1 is within the three entries, so it must not raise as an index out of range would;
    // the empty link simply gives null.
    EXPECT_EQ(Invoke(FindManagedMethod(GetEngineClass("Transform"), "GetChild", 1), wrapper, arguments, &exception),
              nullptr)
        << "a dangling link comes back as null";
    EXPECT_EQ(exception, nullptr) << ExceptionMessage(exception);

    // The walk has to pass the empty link in the middle to reach the last child, which is what the
    // parent checks below establish.
    Invoke(FindManagedMethod(GetEngineClass("Transform"), "DetachChildren", 0), wrapper, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << ExceptionMessage(exception);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(last->GetParent(), nullptr) << "children after the dangling link are detached too";
    ASSERT_EQ(parent->GetChildrenCount(), 1) << "only the dangling link stays";
    // Removes the empty link by hand, so that the parent is destroyed in TearDown with an empty
    // child list.
    children.clear();
}

} // namespace transform_bindings_tests
