/*
 * Checks the curve editing functions on small curves whose results can be worked out by hand. A
 * typical test builds a curve with the local helpers, runs one edit and reads back the keys. Where
 * an edit must keep the shape, the curve is sampled before it and compared with a sample taken
 * afterwards, both through EvaluateWithoutCache, so that the comparison rests on the keys and not
 * on a cached segment.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationCurveUtility.h"

// Curve editing: tangents, keys added and moved, in-between keys, combining
// float curves into vectors and rotations, clipping and looping.

namespace animation_curve_utility_tests
{
namespace
{
Keyframe Key(float time, float value, float inSlope = 0.0F, float outSlope = 0.0F)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

AnimationCurve MakeCurve(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

std::vector<float> Times(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Keyframe& key : curve.GetKeys())
        times.push_back(key.time);
    return times;
}
} // namespace

TEST(AnimationCurveUtility, SplineSlopeFollowsTheBias)
{
    struct Case
    {
        int index;
        float bias;
        float slope;
    };
    // Around key 1 the incoming chord is 1 and the outgoing one -1. The results fit weights of (1
    // + bias) / 2 and (1 - bias) / 2: bias 0 gives 0, bias 1 the incoming chord alone, bias -1 the
    // outgoing one. Keys 0 and 2 have a neighbour on one side only and take that chord whole.
    const Case cases[] = {{1, 0.0F, 0.0F}, {1, 1.0F, 1.0F}, {1, -1.0F, -1.0F}, {0, 0.0F, 1.0F}, {2, 0.0F, -1.0F}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0)});
        // Fills the cache, so that the infinite time checked below can come only from the
        // recalculation dropping it.
        curve.Evaluate(0.5F);
        RecalculateSplineSlope(curve, c.index, c.bias);
        EXPECT_FLOAT_EQ(c.slope, curve.GetKey(c.index).inSlope) << c.index << " " << c.bias;
        EXPECT_FLOAT_EQ(c.slope, curve.GetKey(c.index).outSlope) << c.index << " " << c.bias;
        EXPECT_EQ(std::numeric_limits<float>::infinity(), curve.GetCache().time);
    }

    // A chord 0.000005 s long contributes nothing.
    AnimationCurve tight = MakeCurve({Key(0, 0), Key(0.000005F, 1), Key(1, 3)});
    // Counted in, the incoming chord would be 1 / 0.000005 = 200000 and would swamp the outgoing
    // one.
    RecalculateSplineSlope(tight, 1, 0.0F);
    EXPECT_NEAR(1.0F, tight.GetKey(1).outSlope, 1e-4F) << "only the outgoing chord (2 / 1) halved";
}

TEST(AnimationCurveUtility, LoopSlopeWrapsAroundTheEnds)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 2), Key(2, 0)});
    RecalculateSplineSlopeLoop(curve, 0, 0.0F);
    // prev = key 1 (n - 2), next = key 1: chords (0 - 2) / (0 - 1) = 2 and 2 / 1 = 2.
    EXPECT_FLOAT_EQ(2.0F, curve.GetKey(0).outSlope);
    AnimationCurve two = MakeCurve({Key(0, 0), Key(1, 2)});
    // With two keys, key n - 2 is key 0 itself, so the result is the mean of 0 and 2.
    RecalculateSplineSlopeLoop(two, 0, 0.0F);
    EXPECT_FLOAT_EQ(1.0F, two.GetKey(0).outSlope) << "the seam chord is 0";
}

TEST(AnimationCurveUtility, AddKeySmoothTangents)
{
    AnimationCurve curve;
    EXPECT_EQ(0, AddKeySmoothTangents(curve, 1.0F, 4.0F));
    EXPECT_EQ(0.0F, curve.GetKey(0).inSlope);
    EXPECT_EQ(1, AddKeySmoothTangents(curve, 3.0F, 0.0F));
    EXPECT_FLOAT_EQ(-2.0F, curve.GetKey(0).outSlope);
    EXPECT_FLOAT_EQ(-2.0F, curve.GetKey(1).inSlope);
    EXPECT_EQ(-1, AddKeySmoothTangents(curve, 3.0F, 9.0F));
    EXPECT_EQ(2, curve.GetKeyCount());
}

TEST(AnimationCurveUtility, MoveCurveKeyKeepsTheOldTimeOnACollision)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2)});
    // The wanted time is 0.000005 s from the last key, which counts as a collision: the key stays
    // at 1 s but still takes the new value.
    EXPECT_EQ(1, MoveCurveKey(curve, 1, Key(2.000005F, 7)));
    EXPECT_EQ((std::vector<float>{0, 1, 2}), Times(curve));
    EXPECT_EQ(7.0F, curve.GetKey(1).value);

    // The returned index is the key's place after the move: going from 0 s to 1.5 s it passes the
    // key at 1 s.
    EXPECT_EQ(1, MoveCurveKey(curve, 0, Key(1.5F, 3)));
    EXPECT_EQ((std::vector<float>{1, 1.5F, 2}), Times(curve));
    // Onto the first key's time: stays where it was (the last key).
    EXPECT_EQ(2, MoveCurveKey(curve, 2, Key(1.000001F, 1)));
    EXPECT_EQ((std::vector<float>{1, 1.5F, 2}), Times(curve));
}

TEST(AnimationCurveUtility, InbetweenKeyKeepsTheShape)
{
    const Keyframe lhs = Key(0, 0);
    const Keyframe rhs = Key(1, 1);
    // Between flat keys the cubic is 3t^2 - 2t^3: at 0.5 the value is 0.75 - 0.25 = 0.5 and the
    // slope 6t - 6t^2 = 1.5.
    const Keyframe middle = CalculateInbetweenKey(lhs, rhs, 0.5F);
    EXPECT_FLOAT_EQ(0.5F, middle.value);
    EXPECT_FLOAT_EQ(1.5F, middle.inSlope);
    EXPECT_FLOAT_EQ(1.5F, middle.outSlope);

    const Keyframe after = CalculateInbetweenKey(lhs, rhs, 2.0F);
    EXPECT_EQ(2.0F, after.time);
    EXPECT_EQ(1.0F, after.value);
    EXPECT_EQ(0.0F, after.inSlope);

    // Inserting the key leaves the curve's values where they were.
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 2), Key(2, 1, -1, 0)});
    const float before = curve.EvaluateWithoutCache(1.4F);
    // The sample at 1.4 lies to the right of the new key at 0.8, so it matches only if the new
    // key's outgoing slope fits the old curve as well as its value does.
    curve.AddKey(CalculateInbetweenKey(curve, 0.8F));
    EXPECT_NEAR(before, curve.EvaluateWithoutCache(1.4F), 1e-5F);

    // Two keys at one time: no division by zero.
    const Keyframe same = CalculateInbetweenKey(Key(1, 2), Key(1, 5), 1.0F);
    EXPECT_EQ(2.0F, same.value);
}

TEST(AnimationCurveUtility, HermiteDerivedIsTheSlope)
{
    EXPECT_FLOAT_EQ(3.0F, HermiteInterpolateDerived(0.0F, 0.0F, 3.0F, 1.0F, 1.0F));
    EXPECT_FLOAT_EQ(1.0F, HermiteInterpolateDerived(1.0F, 0.0F, 3.0F, 1.0F, 1.0F));
    const Vector3f v =
        HermiteInterpolateDerived(0.5F, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(1.5F, v.x);
    EXPECT_FLOAT_EQ(4.5F, v.z);
}

TEST(AnimationCurveUtility, CombineCurveFillsOneComponent)
{
    AnimationCurve y = MakeCurve({Key(0, 1, 0, 2), Key(1, 3, 4, 0)});
    AnimationCurveTpl<Vector3f> position;
    CombineCurve(y, 1, position);
    ASSERT_EQ(2, position.GetKeyCount());
    EXPECT_EQ(Vector3f(0, 3, 0), position.GetKey(1).value);
    EXPECT_EQ(Vector3f(0, 2, 0), position.GetKey(0).outSlope);

    // A second component with other key times adds in-between keys.
    AnimationCurve x = MakeCurve({Key(0, 5), Key(0.5F, 6), Key(1, 7)});
    CombineCurve(x, 0, position);
    ASSERT_EQ(3, position.GetKeyCount());
    EXPECT_EQ(6.0F, position.GetKey(1).value.x);
    // y has no key at 0.5, so its part comes from the cubic: 0.5 * 1 + 0.125 * 2 - 0.125 * 4 + 0.5
    // * 3 = 1.75.
    EXPECT_NEAR(y.EvaluateWithoutCache(0.5F), position.GetKey(1).value.y, 1e-5F);
    EXPECT_EQ(7.0F, position.GetKey(2).value.x);

    // Into the w of a rotation.
    AnimationCurveTpl<Quaternionf> rotation;
    CombineCurve(x, 3, rotation);
    EXPECT_EQ(6.0F, rotation.GetKey(1).value.w);
    EXPECT_EQ(0.0F, rotation.GetKey(1).value.x);
}

TEST(AnimationCurveUtility, ClipAnimationCurveCutsAndShifts)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(0.5F, 1), Key(1, 2), Key(1.5F, 3), Key(2, 4)});
    ClipAnimationCurve(curve, 1, 3, 2.0F);
    EXPECT_EQ((std::vector<float>{0, 0.5F, 1}), Times(curve));
    EXPECT_EQ(1.0F, curve.GetKey(0).value);
    EXPECT_EQ(3.0F, curve.GetKey(2).value);

    AnimationCurve below = MakeCurve({Key(1, 0), Key(2, 1)});
    ClipAnimationCurve(below, -5, -2, 10.0F);
    EXPECT_EQ(0, below.GetKeyCount());

    // Boundaries without keys: the clipped curve follows the original
    // between them, keys inside kept.
    AnimationCurve sparse = MakeCurve({Key(0, 0, 0, 1), Key(1, 2, 1, 1), Key(3, 0, -1, 0)});
    const float atOne = sparse.EvaluateWithoutCache(1.0F);
    const float atTwo = sparse.EvaluateWithoutCache(2.0F);
    // The cut runs from 0.5 s to 2.5 s, where new keys are made. Old time t is found at t - 0.5
    // afterwards, which is why the samples from 1 and 2 are compared at 0.5 and 1.5.
    ClipAnimationCurve(sparse, 5, 25, 10.0F);
    EXPECT_EQ((std::vector<float>{0, 0.5F, 2.0F}), Times(sparse));
    EXPECT_NEAR(atOne, sparse.EvaluateWithoutCache(0.5F), 1e-5F);
    EXPECT_NEAR(atTwo, sparse.EvaluateWithoutCache(1.5F), 1e-4F);
}

TEST(AnimationCurveUtility, LoopingFrameAndContinuity)
{
    AnimationCurve curve = MakeCurve({Key(0, 1, 0, 0.5F), Key(1, 3)});
    AddLoopingFrame(curve, 20, 10.0F);
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(2.0F, curve.GetKey(2).time);
    EXPECT_EQ(1.0F, curve.GetKey(2).value);

    AnimationCurve already = MakeCurve({Key(0, 1), Key(1, 3), Key(2, 5)});
    AddLoopingFrame(already, 2, 1.0F);
    ASSERT_EQ(3, already.GetKeyCount());
    EXPECT_EQ(5.0F, already.GetKey(2).value) << "only the slopes change";
    EXPECT_NE(0.0F, already.GetKey(0).outSlope);

    AnimationCurveTpl<Quaternionf> rotation;
    rotation.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    rotation.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0, 0, -1)));
    // q and -q are the same rotation, but blending their components from w = 1 to w = -1 would
    // pass through zero. Here key 0 is the one flipped, to the sign of the last key.
    EnsureQuaternionContinuity(rotation);
    EXPECT_EQ(-1.0F, rotation.GetKey(0).value.w);
    EXPECT_EQ(-1.0F, rotation.GetKey(1).value.w);

    AnimationCurveTpl<Quaternionf> loop;
    loop.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    loop.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0, 0, -1)));
    EnsureQuaternionContinuityLoopFrame(loop);
    EXPECT_EQ(1.0F, loop.GetKey(1).value.w);
}

} // namespace animation_curve_utility_tests
