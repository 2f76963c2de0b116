/*
 * Pins down how a transform's local position, rotation and scale become world values, and how the
 * world setters, conversions and matrices lead back. A test builds a small hierarchy in a
 * HierarchyScope, writes local values and compares the results with numbers worked out by hand or
 * with a second route to the same value. The first two tests share one table of three-level poses.
 * The kept world matrices are compared exactly with a fresh composition after each of a series of
 * changes. A scope destroys what it made, so a test only cleans up what it produced without one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Graphics/Transform/Transform.h"
#include "Tests/Graphics/TransformTestSupport.h"

namespace transform_tests
{
namespace
{
// In radians, as RotateAroundLocal and RotateAroundSafe take their angle; AxisAngleDegrees takes
// degrees, so the two meet at 90.
const float kHalfPi = 1.57079632679F;
const Vector3f kXAxis(1.0F, 0.0F, 0.0F);
const Vector3f kYAxis(0.0F, 1.0F, 0.0F);
const Vector3f kZAxis(0.0F, 0.0F, 1.0F);

struct LocalPose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// The safe rotation setter normalizes, so a pose whose rotation is not of unit length is stored
// with a different quaternion than the one given.
void Apply(Transform& transform, const LocalPose& pose)
{
    transform.SetLocalPosition(pose.position);
    transform.SetLocalRotationSafe(pose.rotation);
    transform.SetLocalScale(pose.scale);
}

LocalPose Pose(Vector3f position, Quaternionf rotation = Quaternionf::identity(),
               Vector3f scale = Vector3f(1.0F, 1.0F, 1.0F))
{
    return LocalPose{position, rotation, scale};
}

struct WorldCase
{
    const char* name;
    LocalPose root;
    LocalPose child;
    LocalPose grandchild;
    // The child's; the three expected values after it belong to the grandchild. Checking the
    // middle level too shows where a wrong result starts.
    Vector3f childWorldPosition;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Vector3f worldScale;
};

const Vector3f kZero(0.0F, 0.0F, 0.0F);
const Vector3f kOne(1.0F, 1.0F, 1.0F);

// Scale applies first, then rotation, then position. In the fourth row the child's (1, 1, 0) is
// stretched to (1, 2, 0), turned 90 degrees about z to (-2, 1, 0) and moved by (10, 0, 0) to (8,
// 1, 0). In the third the grandchild's y of 1 grows by 3 and then by 2 to 6. No row turns a link
// below an unevenly scaled one: that would skew the axes, and worldScale could no longer be the
// plain product of the three scales.
const WorldCase kWorldCases[] = {
    {"translation only", Pose(Vector3f(1, 2, 3)), Pose(Vector3f(1, 0, 0)), Pose(Vector3f(0, 1, 0)), Vector3f(2, 2, 3),
     Vector3f(2, 3, 3), Quaternionf::identity(), kOne},
    {"root turned 90 degrees about y", Pose(kZero, AxisAngleDegrees(kYAxis, 90)), Pose(Vector3f(1, 0, 0)),
     Pose(Vector3f(1, 0, 0), AxisAngleDegrees(kXAxis, 90)), Vector3f(0, 0, -1), Vector3f(0, 0, -2),
     AxisAngleDegrees(kYAxis, 90) * AxisAngleDegrees(kXAxis, 90), kOne},
    {"scaled root and stretched child", Pose(kZero, Quaternionf::identity(), Vector3f(2, 2, 2)),
     Pose(Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(1, 3, 1)), Pose(Vector3f(0, 1, 0)), Vector3f(2, 0, 0),
     Vector3f(2, 6, 0), Quaternionf::identity(), Vector3f(2, 6, 2)},
    {"moved, turned and stretched root", Pose(Vector3f(10, 0, 0), AxisAngleDegrees(kZAxis, 90), Vector3f(1, 2, 1)),
     Pose(Vector3f(1, 1, 0)), Pose(Vector3f(0, 0, 5)), Vector3f(8, 1, 0), Vector3f(8, 1, 5),
     AxisAngleDegrees(kZAxis, 90), Vector3f(1, 2, 1)},
    {"mirrored root", Pose(kZero, Quaternionf::identity(), Vector3f(-1, 1, 1)),
     Pose(Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 2)), Pose(Vector3f(1, 0, 0)), Vector3f(-1, 0, 0),
     Vector3f(-2, 0, 0), Quaternionf::identity(), Vector3f(-1, 1, 2)},
};
} // namespace

// The links are joined first and posed afterwards, so world values have to follow setter calls on
// fathers that already have children.
TEST(Transform, WorldValuesComposeThroughThreeLevels)
{
    for (const WorldCase& c : kWorldCases)
    {
        SCOPED_TRACE(c.name);
        HierarchyScope scope;
        Transform* root = scope.Make("root");
        Transform* child = scope.Make("child", root);
        Transform* grandchild = scope.Make("grandchild", child);
        Apply(*root, c.root);
        Apply(*child, c.child);
        Apply(*grandchild, c.grandchild);

        EXPECT_TRUE(VectorNear(c.childWorldPosition, child->GetPosition()));
        EXPECT_TRUE(VectorNear(c.worldPosition, grandchild->GetPosition()));
        EXPECT_TRUE(RotationNear(c.worldRotation, grandchild->GetRotation()));
        EXPECT_TRUE(VectorNear(c.worldScale, grandchild->GetWorldScaleLossy()));

        Vector3f position;
        Quaternionf rotation;
        grandchild->GetPositionAndRotation(position, rotation);
        EXPECT_TRUE(VectorNear(c.worldPosition, position));
        EXPECT_TRUE(RotationNear(c.worldRotation, rotation));

        // A root's world values are its local ones.
        EXPECT_TRUE(VectorNear(c.root.position, root->GetPosition()));
        EXPECT_TRUE(RotationNear(c.root.rotation, root->GetRotation()));
    }
}

TEST(Transform, ConversionsAndMatricesAgreeWithTheWorldWalk)
{
    // Three different nonzero components with mixed signs, so a swapped axis or a lost sign
    // changes the result.
    const Vector3f probe(0.5F, -2.0F, 3.0F);
    for (const WorldCase& c : kWorldCases)
    {
        SCOPED_TRACE(c.name);
        HierarchyScope scope;
        Transform* root = scope.Make("root");
        Transform* child = scope.Make("child", root);
        Transform* grandchild = scope.Make("grandchild", child);
        Apply(*root, c.root);
        Apply(*child, c.child);
        Apply(*grandchild, c.grandchild);

        EXPECT_TRUE(VectorNear(grandchild->GetPosition(), grandchild->TransformPoint(kZero)));
        // A local position is a point in the father's space, so the child must carry it to where
        // the grandchild is: in the fourth row (0, 0, 5) becomes (8, 1, 5).
        EXPECT_TRUE(VectorNear(grandchild->GetPosition(), child->TransformPoint(c.grandchild.position)));
        Vector3f world = grandchild->TransformPoint(probe);
        // The round trip needs every scale in the table to be nonzero; a flattened axis could not
        // be recovered.
        EXPECT_TRUE(VectorNear(probe, grandchild->InverseTransformPoint(world)));

        Matrix4x4f localToWorld = grandchild->GetLocalToWorldMatrix();
        EXPECT_TRUE(VectorNear(world, localToWorld.MultiplyPoint3(probe)));
        Matrix4x4f worldToLocal = grandchild->GetWorldToLocalMatrix();
        EXPECT_TRUE(VectorNear(probe, worldToLocal.MultiplyPoint3(world)));
        EXPECT_TRUE(MatrixNear(Matrix4x4f::identity, worldToLocal * localToWorld));

        // Directions are only turned: neither position nor scale enters, even in the stretched and
        // mirrored rows.
        EXPECT_TRUE(VectorNear(grandchild->GetRotation() * probe, grandchild->TransformDirection(probe)));
        EXPECT_TRUE(VectorNear(probe, grandchild->InverseTransformDirection(grandchild->TransformDirection(probe))));

        Matrix4x4f expectedNoScale;
        expectedNoScale.SetTR(grandchild->GetPosition(), grandchild->GetRotation());
        EXPECT_TRUE(MatrixNear(expectedNoScale, grandchild->GetLocalToWorldMatrixNoScale()));
        EXPECT_TRUE(MatrixNear(Matrix4x4f::identity, grandchild->GetWorldToLocalMatrixNoScale() *
                                                         grandchild->GetLocalToWorldMatrixNoScale()));

        // The rotation-and-scale block of the world matrix.
        Matrix3x3f rotationAndScale = grandchild->GetWorldRotationAndScale();
        EXPECT_TRUE(MatrixNear(Matrix3x3f(localToWorld), rotationAndScale));
    }
}

// Pins the numeric types: 0 is no scale, 2 uniform, 4 non-uniform. One negative axis or more adds
// 8, so (-1, -1, -1) gives 2 + 8 = 10, and both (1, -1, 1) and (-1, -1, 1) give 4 + 8 = 12.
TEST(Transform, LocalScaleClassification)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // The tolerance around 1 lies between 5e-7, still counted as no scale, and 2e-6, which is not.
    // A zero scale is uniform, its axes being equal. NaN compares unequal even to itself, so three
    // of them still end up as non-uniform.
    const Case cases[] = {
        {Vector3f(1, 1, 1), 0},         {Vector3f(1, 1 + 5e-7F, 1), 0}, {Vector3f(1 + 5e-7F, 1 + 5e-7F, 1 + 5e-7F), 0},
        {Vector3f(1, 1, 1 + 2e-6F), 4}, {Vector3f(2, 2, 2), 2},         {Vector3f(0, 0, 0), 2},
        {Vector3f(-1, -1, -1), 10},     {Vector3f(1, -1, 1), 12},       {Vector3f(-1, -1, 1), 12},
        {Vector3f(1, 2, 3), 4},         {Vector3f(nan, nan, nan), 4},   {Vector3f(1, nan, 1), 4},
    };
    HierarchyScope scope;
    // One transform takes the whole table, so a bit left over from an earlier row would show: (1,
    // 2, 3) has to give 4 straight after a 12.
    Transform* transform = scope.Make("t");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale (" << c.scale.x << ", " << c.scale.y << ", " << c.scale.z << ")");
        transform->SetLocalScale(c.scale);
        EXPECT_EQ(c.type, transform->GetTransformType());
    }
}

// Types combine down the chain. A uniform father, 2, with a stretched child, 4, gives 6. The
// mirroring bit, 8, can cancel: (-1, 1, 1) over (1, -1, 1) has two negative axes and gives 4, and
// (-2, -2, -2) over (-1, 1, 1) has four and gives 2 + 4 = 6.
TEST(Transform, CombinedTypeKeepsMirroringOnlyForAnOddNumberOfNegativeAxes)
{
    struct Case
    {
        Vector3f fatherScale;
        Vector3f childScale;
        int childCombined;
        int fatherCombined;
    };
    const Case cases[] = {
        {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0, 0},      {Vector3f(2, 2, 2), Vector3f(1, 1, 1), 2, 2},
        {Vector3f(2, 2, 2), Vector3f(1, 2, 3), 6, 2},      {Vector3f(-1, 1, 1), Vector3f(1, 1, 1), 12, 12},
        {Vector3f(-1, 1, 1), Vector3f(1, -1, 1), 4, 12},   {Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 10, 10},
        {Vector3f(-2, -2, -2), Vector3f(-1, 1, 1), 6, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "father (" << c.fatherScale.x << ", " << c.fatherScale.y << ", "
                                        << c.fatherScale.z << ") child (" << c.childScale.x << ", " << c.childScale.y
                                        << ", " << c.childScale.z << ")");
        HierarchyScope scope;
        Transform* father = scope.Make("father");
        Transform* child = scope.Make("child", father);
        father->SetLocalScale(c.fatherScale);
        child->SetLocalScale(c.childScale);

        // Filled along with the returned type. The father's call overwrites it, so the child's
        // matrix has to be compared before that.
        Matrix4x4f matrix;
        EXPECT_EQ(c.childCombined, child->CalculateTransformMatrix(matrix));
        EXPECT_TRUE(MatrixNear(child->GetLocalToWorldMatrix(), matrix));
        EXPECT_EQ(c.fatherCombined, father->CalculateTransformMatrix(matrix));
    }
}

TEST(Transform, ScaleOnlyMatrixHoldsTheWorldScaleAlone)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    root->SetLocalPosition(Vector3f(5, 6, 7));
    root->SetLocalRotationSafe(AxisAngleDegrees(kYAxis, 30));

    Matrix4x4f matrix;
    // Starts from zero so that the identity must be written by the call and cannot have been there
    // before.
    matrix.SetZero();
    EXPECT_EQ(kNoScaleTransform, CalculateScaleOnlyTransform(*root, matrix));
    EXPECT_TRUE(MatrixNear(Matrix4x4f::identity, matrix));

    root->SetLocalScale(Vector3f(2, 3, 4));
    EXPECT_EQ(kNonUniformScaleTransform, CalculateScaleOnlyTransform(*root, matrix));
    EXPECT_TRUE(MatrixNear(Matrix4x4f(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), matrix));

    // A turned child of a uniformly scaled father: the scale survives, the turn does not.
    root->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = scope.Make("child", root);
    child->SetLocalPosition(Vector3f(1, 1, 1));
    child->SetLocalRotationSafe(AxisAngleDegrees(kZAxis, 90));
    // The child's own scale is still one; the 2 and the uniform type come from the father.
    EXPECT_EQ(kUniformScaleTransform, CalculateScaleOnlyTransform(*child, matrix));
    EXPECT_TRUE(MatrixNear(Matrix4x4f(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1), matrix));
}

TEST(Transform, InverseTransformPointFlattensAZeroScaleAxis)
{
    HierarchyScope scope;
    Transform* transform = scope.Make("t");
    transform->SetLocalScale(Vector3f(0, 1, 1));
    // Dividing 5 by the zero scale would give infinity; x becomes 0 instead and the other axes
    // convert as usual. The tolerance of 0 demands exact values.
    EXPECT_TRUE(VectorNear(Vector3f(0, 3, 2), transform->InverseTransformPoint(Vector3f(5, 3, 2)), 0.0F));

    // Below the 1e-5 guard too, and the matrix stays finite.
    transform->SetLocalScale(Vector3f(1e-6F, 1, 2));
    // Dividing 5 by 1e-6 would give 5000000; the guarded axis gives 0, and z is 2 / 2 = 1.
    EXPECT_TRUE(VectorNear(Vector3f(0, 3, 1), transform->InverseTransformPoint(Vector3f(5, 3, 2))));
    Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    for (int i = 0; i < 16; i++)
        EXPECT_TRUE(std::isfinite(worldToLocal[i])) << i;
    EXPECT_TRUE(VectorNear(Vector3f(0, 3, 1), worldToLocal.MultiplyPoint3(Vector3f(5, 3, 2))));
}

// Each setter has to undo the father's shift, turn and doubling to find the local value; the
// getter then takes the opposite route.
TEST(Transform, WorldSettersHitTheGivenWorldValuesUnderATurnedScaledFather)
{
    HierarchyScope scope;
    Transform* father = scope.Make("father");
    father->SetLocalPosition(Vector3f(1, 2, 3));
    father->SetLocalRotationSafe(AxisAngleDegrees(Vector3f(1, 1, 0), 45));
    father->SetLocalScale(Vector3f(2, 2, 2));
    Transform* child = scope.Make("child", father);

    child->SetPosition(Vector3f(4, 5, 6));
    EXPECT_TRUE(VectorNear(Vector3f(4, 5, 6), child->GetPosition()));

    const Quaternionf wanted = AxisAngleDegrees(Vector3f(0, 1, 1), 70);
    child->SetRotation(wanted);
    EXPECT_TRUE(RotationNear(wanted, child->GetRotation()));

    // A quaternion times 3 stands for the same rotation. The length check shows that the factor
    // does not survive in the local value.
    child->SetRotationSafe(wanted * 3.0F);
    EXPECT_TRUE(RotationNear(wanted, child->GetRotation()));
    EXPECT_NEAR(1.0F, Magnitude(child->GetLocalRotation()), 1e-5F);

    const Quaternionf other = AxisAngleDegrees(kXAxis, -20);
    child->SetPositionAndRotationSafe(Vector3f(-1, 0, 2), other * 0.5F);
    EXPECT_TRUE(VectorNear(Vector3f(-1, 0, 2), child->GetPosition()));
    EXPECT_TRUE(RotationNear(other, child->GetRotation()));

    // The setters without notification skip the message, not the update: world values read
    // afterwards must be the new ones.
    child->SetPositionAndRotationSafeWithoutNotification(Vector3f(7, 7, 7), wanted);
    EXPECT_TRUE(VectorNear(Vector3f(7, 7, 7), child->GetPosition()));
    EXPECT_TRUE(RotationNear(wanted, child->GetRotation()));

    child->SetPositionWithoutNotification(Vector3f(0, -3, 0));
    EXPECT_TRUE(VectorNear(Vector3f(0, -3, 0), child->GetPosition()));
}

TEST(Transform, RotationSettersNormalizeOnlyWhenSafe)
{
    HierarchyScope scope;
    Transform* transform = scope.Make("t");

    // Without a father the world rotation is stored as the local one, so the length of 2 can be
    // seen unchanged.
    transform->SetRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(Quaternionf(0, 0, 0, 2), transform->GetLocalRotation());

    transform->SetRotationSafe(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), transform->GetLocalRotation());

    transform->SetLocalRotationSafe(Quaternionf(0, 3, 0, 4));
    EXPECT_TRUE(RotationNear(Quaternionf(0, 0.6F, 0, 0.8F), transform->GetLocalRotation(), 1e-6F));

    // Shorter than 1e-5: no direction to keep.
    transform->SetLocalRotationSafe(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity(), transform->GetLocalRotation());
    // About 1.4e-6 long. Normalizing it would give a quarter turn about x, but below the limit the
    // result is the identity.
    transform->SetLocalRotationSafe(Quaternionf(1e-6F, 0, 0, 1e-6F));
    EXPECT_EQ(Quaternionf::identity(), transform->GetLocalRotation());
}

// Only the local scale is solved for; the local rotation must stay exactly as it was. The target
// therefore has to fit that rotation, which it does because it is read from the child itself.
TEST(Transform, SetWorldRotationAndScaleRecoversTheLocalScale)
{
    HierarchyScope scope;
    Transform* father = scope.Make("father");
    father->SetLocalScale(Vector3f(2, 2, 2));
    father->SetLocalRotationSafe(AxisAngleDegrees(kXAxis, 30));
    Transform* child = scope.Make("child", father);
    child->SetLocalRotationSafe(AxisAngleDegrees(kZAxis, 90));
    const Quaternionf localRotation = child->GetLocalRotation();

    child->SetLocalScale(Vector3f(1, 3, 4));
    const Matrix3x3f target = child->GetWorldRotationAndScale();
    // Overwrites the scale, so that (1, 3, 4) can only come back out of the target, where the
    // father's factor of 2 has made it (2, 6, 8).
    child->SetLocalScale(Vector3f(5, 5, 5));

    child->SetWorldRotationAndScale(target);
    EXPECT_TRUE(VectorNear(Vector3f(1, 3, 4), child->GetLocalScale()));
    EXPECT_EQ(kNonUniformScaleTransform, child->GetTransformType());
    EXPECT_EQ(localRotation, child->GetLocalRotation());
    EXPECT_TRUE(MatrixNear(target, child->GetWorldRotationAndScale()));
}

// For a root the block is rotation times scale, so multiplying by the inverse rotation leaves 2, 3
// and 4 on the diagonal and no trace of the 40 degrees.
TEST(Transform, WorldScaleIsTheRotationTakenOutOfTheRotationAndScale)
{
    HierarchyScope scope;
    Transform* root = scope.Make("root");
    root->SetLocalRotationSafe(AxisAngleDegrees(kYAxis, 40));
    root->SetLocalScale(Vector3f(2, 3, 4));
    EXPECT_TRUE(MatrixNear(Matrix3x3f(2, 0, 0, 0, 3, 0, 0, 0, 4), root->GetWorldScale()));
    EXPECT_TRUE(VectorNear(Vector3f(2, 3, 4), root->GetWorldScaleLossy()));
}

TEST(Transform, RotateAroundLocalTurnsInTheFathersSpace)
{
    HierarchyScope scope;
    Transform* transform = scope.Make("t");
    transform->SetLocalRotationSafe(AxisAngleDegrees(kXAxis, 90));
    // The turn is multiplied on the left of the present rotation, so the axis is the father's y.
    // The transform's own y already points along z after the 90 degrees about x; turning about
    // that would give the product in the other order.
    transform->RotateAroundLocal(kYAxis, kHalfPi);
    EXPECT_TRUE(
        RotationNear(AxisAngleDegrees(kYAxis, 90) * AxisAngleDegrees(kXAxis, 90), transform->GetLocalRotation()));

    // The safe form normalizes the axis first.
    transform->SetLocalRotationSafe(AxisAngleDegrees(kXAxis, 90));
    transform->RotateAroundLocalSafe(Vector3f(0, 2, 0), kHalfPi);
    EXPECT_TRUE(
        RotationNear(AxisAngleDegrees(kYAxis, 90) * AxisAngleDegrees(kXAxis, 90), transform->GetLocalRotation()));
}

TEST(Transform, RotateAroundSafeTurnsAboutAWorldAxis)
{
    HierarchyScope scope;
    Transform* father = scope.Make("father");
    father->SetLocalRotationSafe(AxisAngleDegrees(kZAxis, 60));
    Transform* child = scope.Make("child", father);
    child->SetLocalRotationSafe(AxisAngleDegrees(kXAxis, 90));
    const Quaternionf before = child->GetRotation();

    // The axis is in world space although the father is turned by 60 degrees, so the turn goes on
    // the left of the old world rotation. Its length of 5 must not affect the angle.
    child->RotateAroundSafe(Vector3f(0, 5, 0), kHalfPi);
    EXPECT_TRUE(RotationNear(AxisAngleDegrees(kYAxis, 90) * before, child->GetRotation()));
}

// A rejected axis must leave no trace: no changed value, no dirty mark and no message.
TEST(Transform, SafeRotationsIgnoreAxesTooShortToTurnAbout)
{
    // Up to 0.003 long, so the limit for an axis is well above the 1e-5 length at which a
    // quaternion is replaced by the identity; 0.003 squared is 9e-6.
    const Vector3f shortAxes[] = {Vector3f(0, 0, 0), Vector3f(1e-3F, 0, 0), Vector3f(0, 0.003F, 0)};
    HierarchyScope scope;
    Transform* transform = scope.Make("t");
    transform->SetLocalRotationSafe(AxisAngleDegrees(kXAxis, 10));
    const Quaternionf before = transform->GetLocalRotation();
    TransformChangeRecorder* recorder = HierarchyScope::RecorderOf(transform);
    recorder->m_Masks.clear();
    for (const Vector3f& axis : shortAxes)
    {
        // Marks left by the setup have to go first, or the check for 0 would not be about the
        // rotations.
        transform->ClearDirtyMarksInternal();
        transform->RotateAroundLocalSafe(axis, 1.0F);
        transform->RotateAroundSafe(axis, 1.0F);
        EXPECT_EQ(before, transform->GetLocalRotation());
        EXPECT_EQ(0, transform->GetDirtyMarks());
    }
    EXPECT_TRUE(recorder->m_Masks.empty());
}

TEST(Transform, ResetRestoresTheIdentityPoseSilently)
{
    HierarchyScope scope;
    Transform* transform = scope.Make("t");
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    transform->SetLocalRotationSafe(AxisAngleDegrees(kXAxis, 10));
    transform->SetLocalScale(Vector3f(-1, 2, 2));
    TransformChangeRecorder::Log().clear();

    transform->Reset();
    EXPECT_EQ(Vector3f(0, 0, 0), transform->GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), transform->GetLocalRotation());
    EXPECT_EQ(Vector3f(1, 1, 1), transform->GetLocalScale());
    // The type has to go back along with the scale: (-1, 2, 2) is mirrored and non-uniform, type
    // 12.
    EXPECT_EQ(kNoScaleTransform, transform->GetTransformType());
    EXPECT_TRUE(TransformChangeRecorder::Log().empty());
}

TEST(Transform, IsRegisteredAsComponentClassFour)
{
    EXPECT_EQ(4, Transform::GetClassIDStatic());
    EXPECT_EQ("Transform", Object::ClassIDToString(4));
    EXPECT_EQ(2, Object::GetSuperCassID(4));
    ASSERT_NE(nullptr, Object::ClassIDToRTTI(4));
    EXPECT_FALSE(Object::ClassIDToRTTI(4)->isAbstract);

    // Made without a scope, so the test destroys it itself. The checks after the null check use
    // EXPECT, so a failure there does not skip the DestroyObject call.
    Object* produced = Object::Produce(4);
    ASSERT_NE(nullptr, produced);
    EXPECT_EQ(4, produced->GetClassID());
    EXPECT_TRUE(produced->IsDerivedFrom(ClassID(Component)));
    Transform* transform = static_cast<Transform*>(produced);
    EXPECT_EQ(nullptr, transform->GetParent());
    EXPECT_EQ(0, transform->GetChildrenCount());
    EXPECT_EQ(kNoScaleTransform, transform->GetTransformType());
    DestroyObject(produced);
}

namespace
{
// The world matrix composed from scratch up the father chain, as the kept one
// must equal it: the same products in the same order.
Matrix4x4f ComposedWorldMatrix(const Transform& transform)
{
    Matrix4x4f matrix;
    // The type decides, not the values: a scale of 1 + 5e-7 counts as none and is left out
    // altogether. Multiplying it in could already break the exact comparison.
    if (IsScaledTransformType(transform.GetTransformType()))
        matrix.SetTRS(transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale());
    else
        matrix.SetTR(transform.GetLocalPosition(), transform.GetLocalRotation());
    // The father goes on the left, so the local matrix applies first. Recursing once per level
    // suits the short chains used here.
    if (const Transform* father = transform.GetParent())
        matrix = ComposedWorldMatrix(*father) * matrix;
    return matrix;
}

// Compares without a tolerance, which could hide a matrix that is only slightly out of date. The
// ASSERT ends just this function, so the calling test goes on with its next change.
void ExpectKeptMatricesExact(const std::vector<Transform*>& transforms)
{
    for (size_t i = 0; i < transforms.size(); i++)
    {
        SCOPED_TRACE("transform " + std::to_string(i));
        const Matrix4x4f kept = transforms[i]->GetLocalToWorldMatrix();
        const Matrix4x4f composed = ComposedWorldMatrix(*transforms[i]);
        for (int element = 0; element < 16; element++)
            ASSERT_EQ(composed.GetPtr()[element], kept.GetPtr()[element]) << "element " << element;
    }
}
} // namespace

// The world matrix is kept once worked out. Each way a transform's world can
// change, through its own values, an ancestor's, its father or values written
// directly, leaves no kept matrix out of date.
TEST(Transform, KeptWorldMatricesFollowEveryChange)
{
    HierarchyScope scope;
    std::vector<Transform*> chain;
    Transform* father = nullptr;
    for (int i = 0; i < 6; i++)
    {
        father = scope.Make("link" + std::to_string(i), father, HierarchyScope::kDeaf);
        // Turns run from 0 to 50 degrees and offsets differ too, so a matrix taken from the wrong
        // level shows.
        father->SetLocalPosition(Vector3f(1.0F, 0.5F * i, 0.0F));
        father->SetLocalRotationSafe(AxisAngleDegrees(kYAxis, 10.0F * i));
        chain.push_back(father);
    }
    Transform* other = scope.Make("other", nullptr, HierarchyScope::kDeaf);
    other->SetLocalPosition(Vector3f(0.0F, 0.0F, 7.0F));
    chain.push_back(other);

    // Applied in order to one hierarchy, each entry starting from what the earlier ones left: the
    // link sent under the other root is there for the next entry to bring back. The empty entry
    // checks the matrices before the first change. For SetParent, 0 keeps the local values and so
    // moves the link in the world, while kWorldPositionStays keeps the world pose and adjusts the
    // local values.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the root moves", [&] { chain[0]->SetLocalPosition(Vector3f(3.0F, 0.0F, 0.0F)); }},
        {"a middle link turns", [&] { chain[2]->SetLocalRotationSafe(AxisAngleDegrees(kZAxis, 30.0F)); }},
        {"a middle link is stretched", [&] { chain[3]->SetLocalScale(Vector3f(1.0F, 2.0F, 0.5F)); }},
        {"a link is mirrored", [&] { chain[1]->SetLocalScale(Vector3f(-1.0F, 1.0F, 1.0F)); }},
        {"a world position is set", [&] { chain[4]->SetPosition(Vector3f(0.0F, 1.0F, 2.0F)); }},
        {"physics writes a pose back", [&]
         { chain[1]->SetPositionAndRotationSafeWithoutNotification(Vector3f(5, 5, 5), AxisAngleDegrees(kXAxis, 45)); }},
        {"a link moves under another father", [&] { chain[3]->SetParent(other, 0); }},
        {"and back, keeping its world pose", [&] { chain[3]->SetParent(chain[2], Transform::kWorldPositionStays); }},
        {"a value written directly, then announced",
         [&]
         {
             // Writes through the getter's reference and so past the setter; the kept matrices can
             // only learn of it from the SendTransformChanged call.
             const_cast<Vector3f&>(chain[0]->GetLocalPosition()) = Vector3f(-4.0F, 0.0F, 1.0F);
             chain[0]->SendTransformChanged(Transform::kPositionChanged);
         }},
        {"a scale written directly, then classified",
         [&]
         {
             // This link had type 0 until now. Without a new classification the type would still
             // say no scale, and the 3 would be left out of the matrix.
             const_cast<Vector3f&>(chain[2]->GetLocalScale()) = Vector3f(3.0F, 3.0F, 3.0F);
             chain[2]->RecalculateTransformType();
         }},
        {"a link leaves its father", [&] { chain[2]->SetParent(nullptr, 0); }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.first);
        // Kept before the change, so that a stale matrix would show.
        for (Transform* transform : chain)
            transform->GetLocalToWorldMatrix();
        change.second();
        ExpectKeptMatricesExact(chain);
    }
}

// A deep chain is worked out from the top down, each link once, without
// recursing through it.
TEST(Transform, AVeryDeepChainHasItsWorldMatrices)
{
    HierarchyScope scope;
    const int kDepth = 20000;
    Transform* root = scope.Make("root", nullptr, HierarchyScope::kDeaf);
    Transform* leaf = root;
    for (int i = 1; i < kDepth; i++)
    {
        leaf = scope.Make("link", leaf, HierarchyScope::kDeaf);
        leaf->SetLocalPosition(Vector3f(0.0F, 1.0F, 0.0F));
    }
    // Each of the 19999 links below the root adds 1 to y, so the leaf ends up at 19999.
    EXPECT_TRUE(VectorNear(Vector3f(0.0F, kDepth - 1.0F, 0.0F), leaf->GetLocalToWorldMatrix().GetPosition(), 1.0F));
    // Without the message, which would walk the whole chain.
    root->SetPositionWithoutNotification(Vector3f(5.0F, 0.0F, 0.0F));
    // The new x of 5 shows that a silent move at the top still puts the leaf's kept matrix out of
    // date.
    EXPECT_TRUE(VectorNear(Vector3f(5.0F, kDepth - 1.0F, 0.0F), leaf->GetLocalToWorldMatrix().GetPosition(), 1.0F));
}

} // namespace transform_tests
