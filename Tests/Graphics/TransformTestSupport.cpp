/*
 * Builds transform hierarchies for tests, records what their objects hear, and compares math
 * values within a tolerance. Attach gives a transform its own game object and, if asked, a
 * recorder. The recorders write to one static log shared by all scopes, which Attach and the
 * scope's destructor empty. A scope remembers its game objects by instance ID, not by pointer, so
 * tests may destroy some of them early.
 */
#include <gtest/gtest.h>

#include "Tests/Graphics/TransformTestSupport.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Utilities/Word.h"

TransformChangeRecorder::TransformChangeRecorder(ObjectCreationMode mode)
    : Torvu::Component(mode)
{
}

// The label is set after construction, so a recorder produced without going through Attach logs
// "destroy " with nothing behind it.
TransformChangeRecorder::~TransformChangeRecorder()
{
    Log().push_back("destroy " + m_Label);
}

void TransformChangeRecorder::InitializeClass()
{
    // Binds the message to the member function and fixes its payload as an int.
    REGISTER_MESSAGE(TransformChangeRecorder, kTransformChanged, TransformChanged, int);
}

std::vector<std::string>& TransformChangeRecorder::Log()
{
    // Built on first use, so it exists by the time a recorder needs it. Callers get a reference
    // and clear this same list.
    static std::vector<std::string> log;
    return log;
}

void TransformChangeRecorder::TransformChanged(int mask)
{
    m_Masks.push_back(mask);
    Log().push_back(Format("%s:%d", m_Label.c_str(), mask));
    // The hook runs last because it may destroy other objects. Their lines then follow this one in
    // the log, as in "first:1", "destroy second".
    if (m_OnChanged)
        m_OnChanged(*this, mask);
}

IMPLEMENT_CLASS(TransformChangeRecorder, &TransformChangeRecorder::InitializeClass, nullptr)

TemplateTransform::TemplateTransform(ObjectCreationMode mode)
    : Transform(mode)
{
}

TemplateTransform::~TemplateTransform()
{
}

IMPLEMENT_CLASS(TemplateTransform, nullptr, nullptr)

// ---------------------------------------------------------------------------

HierarchyScope::~HierarchyScope()
{
    // Newest first, so children usually go before their fathers; whatever a
    // father's destruction took along is skipped.
    for (auto i = m_GameObjectIDs.rbegin(); i != m_GameObjectIDs.rend(); ++i)
        DestroyObject(Object::IDToPointer(*i));
    // The destructors run by the loop have logged their own lines, which must not reach the next
    // test.
    TransformChangeRecorder::Log().clear();
}

Transform* HierarchyScope::Make(const std::string& name, Transform* father, Listening listening)
{
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    return Attach(transform, name, father, listening);
}

Transform* HierarchyScope::Attach(Transform* transform, const std::string& name, Transform* father, Listening listening)
{
    Torvu::GameObject* go = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    go->Reset();
    go->SetName(name.c_str());
    // Stored at once, so the scope cleans the object up whatever the test does with it later.
    m_GameObjectIDs.push_back(go->GetInstanceID());

    transform->Reset();
    go->AddComponent(transform);
    if (listening == kListens)
    {
        TransformChangeRecorder* recorder =
            static_cast<TransformChangeRecorder*>(Object::Produce(TransformChangeRecorder::GetClassIDStatic()));
        recorder->m_Label = name;
        go->AddComponent(recorder);
    }
    // Done after the recorder is in place and with flag 0, so the transform keeps the local values
    // from Reset instead of adjusting them to the father.
    if (father != nullptr)
        transform->SetParent(father, 0);
    // Attaching to a father notifies the new recorder. The clear also drops whatever was logged
    // before this call, so a test should read the log before making more objects.
    TransformChangeRecorder::Log().clear();
    return transform;
}

TransformChangeRecorder* HierarchyScope::RecorderOf(Transform* transform)
{
    return transform->QueryComponent<TransformChangeRecorder>();
}

// ---------------------------------------------------------------------------

::testing::AssertionResult VectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    for (int i = 0; i < 3; i++)
    {
        // Written as a negated "<=" so that a NaN, for which every comparison is false, counts as
        // a failure.
        if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
            return ::testing::AssertionFailure() << Format("expected (%g, %g, %g), got (%g, %g, %g)", expected.x,
                                                           expected.y, expected.z, actual.x, actual.y, actual.z);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RotationNear(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // q and -q are the same rotation.
    float same = 0.0F;
    // Largest difference from the negated quaternion. For (0, 0, 0, 1) against (0, 0, 0, -1), same
    // is 2 and flipped is 0, and the smaller of the two decides.
    float flipped = 0.0F;
    for (int i = 0; i < 4; i++)
    {
        same = std::max(same, std::fabs(expected[i] - actual[i]));
        flipped = std::max(flipped, std::fabs(expected[i] + actual[i]));
    }
    if (std::min(same, flipped) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Format("expected (%g, %g, %g, %g), got (%g, %g, %g, %g)", expected.x,
                                                   expected.y, expected.z, expected.w, actual.x, actual.y, actual.z,
                                                   actual.w);
}

::testing::AssertionResult MatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual, float tolerance)
{
    // Elements are counted column by column: index 13 is reported as row 13 % 4 = 1, column 13 / 4
    // = 3.
    for (int i = 0; i < 16; i++)
    {
        if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
            return ::testing::AssertionFailure() << Format("element %d (row %d, column %d): expected %g, got %g", i,
                                                           i % 4, i / 4, expected[i], actual[i]);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatrixNear(const Matrix3x3f& expected, const Matrix3x3f& actual, float tolerance)
{
    // Same layout with three rows: index 5 is row 2, column 1.
    for (int i = 0; i < 9; i++)
    {
        if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
            return ::testing::AssertionFailure() << Format("element %d (row %d, column %d): expected %g, got %g", i,
                                                           i % 3, i / 3, expected[i], actual[i]);
    }
    return ::testing::AssertionSuccess();
}

Quaternionf AxisAngleDegrees(const Vector3f& axis, float degrees)
{
    // Normalizing lets callers pass an axis of any length but zero. 90 degrees become about 1.5708
    // radians.
    return AxisAngleToQuaternion(Normalize(axis), degrees * 3.14159265358979F / 180.0F);
}
