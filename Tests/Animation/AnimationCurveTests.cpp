#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"

// The tests' way into a curve's cache.
struct AnimationCurveTestAccess
{
    template<class T>
    static typename AnimationCurveTpl<T>::Cache& Cache(AnimationCurveTpl<T>& curve)
    {
        return curve.m_Cache;
    }
};

// Curve evaluation: the cache and when it answers, the behaviour outside the
// keys, stepped segments, and curves with too few or coinciding keys.

namespace animation_curve_tests
{
namespace
{
const float kInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float inSlope = 0.0F, float outSlope = 0.0F)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, int preWrap = kWrapModeClampForever,
                         int postWrap = kWrapModeClampForever)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(preWrap);
    curve.SetPostInfinity(postWrap);
    return curve;
}

// Marks the cached cubic: a query answered from the cache then comes out
// 1000 higher than the curve's value.
void MarkCache(AnimationCurve& curve);
} // namespace

namespace
{
void MarkCache(AnimationCurve& curve)
{
    AnimationCurveTestAccess::Cache(curve).coeff[3] += 1000.0F;
}
} // namespace

TEST(AnimationCurve, InteriorQueriesAreAnsweredFromTheSegmentCache)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
    EXPECT_FLOAT_EQ(0.5F, curve.Evaluate(0.5F));
    EXPECT_EQ(0, curve.GetCache().index);
    EXPECT_EQ(0.0F, curve.GetCache().time);
    EXPECT_EQ(1.0F, curve.GetCache().timeEnd);

    MarkCache(curve);
    EXPECT_NEAR(1000.0F + 0.648F, curve.Evaluate(0.6F), 1e-3F) << "0.6 lies in the cached segment";
    // A query exactly on a key time never hits: the interval is open.
    EXPECT_FLOAT_EQ(1.0F, curve.Evaluate(1.0F));
    EXPECT_FLOAT_EQ(0.0F, curve.Evaluate(0.0F));
}

TEST(AnimationCurve, ChangingKeysOrCodesInvalidatesTheCache)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
    curve.Evaluate(0.5F);
    curve.SetPostInfinity(kWrapModeLoop);
    EXPECT_EQ(0, curve.GetCache().index);
    EXPECT_EQ(kInf, curve.GetCache().time);
    curve.Evaluate(0.5F);
    curve.AddKey(Key(2, 0));
    EXPECT_EQ(kInf, curve.GetCache().time);
}

TEST(AnimationCurve, ClampHoldsTheEndValuesAndCachesAThousandSecondWindow)
{
    AnimationCurve curve = MakeCurve({Key(0, 2), Key(1, 3)});
    EXPECT_FLOAT_EQ(3.0F, curve.Evaluate(7.0F));
    EXPECT_EQ(1.0F, curve.GetCache().time);
    EXPECT_EQ(kInf, curve.GetCache().timeEnd);

    EXPECT_FLOAT_EQ(2.0F, curve.Evaluate(-5.0F));
    EXPECT_EQ(-1005.0F, curve.GetCache().time);
    EXPECT_EQ(0.0F, curve.GetCache().timeEnd);
    MarkCache(curve);
    EXPECT_FLOAT_EQ(1002.0F, curve.Evaluate(-1000.0F)) << "inside (-1005, 0): a hit";
    EXPECT_FLOAT_EQ(2.0F, curve.Evaluate(-2000.0F)) << "1000 s before: the window is refilled";
    EXPECT_EQ(-3000.0F, curve.GetCache().time);
}

TEST(AnimationCurve, RepeatCachesTheShiftedCopyOfTheSegment)
{
    AnimationCurve curve =
        MakeCurve({Key(0, 0, 0, 1), Key(1, 4, 0, 0), Key(2, 1, -1, 0)}, kWrapModeClampForever, kWrapModeLoop);
    const float atOne = curve.EvaluateWithoutCache(1.5F);
    EXPECT_FLOAT_EQ(atOne, curve.Evaluate(5.5F));
    EXPECT_EQ(5.0F, curve.GetCache().time) << "the segment (1, 2) shifted by 4";
    EXPECT_EQ(6.0F, curve.GetCache().timeEnd);
    EXPECT_EQ(1, curve.GetCache().index);
    MarkCache(curve);
    EXPECT_NEAR(1000.0F + curve.EvaluateWithoutCache(1.75F), curve.Evaluate(5.75F), 1e-3F);
    // Before the keys with a repeating pre code.
    curve.SetPreInfinity(kWrapModeLoop);
    EXPECT_NEAR(curve.EvaluateWithoutCache(0.5F), curve.Evaluate(-1.5F), 1e-5F);
}

TEST(AnimationCurve, PingPongMirrorsWithoutTouchingTheCache)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 3), Key(2, 1, 0, 0)}, kWrapModePingPong, kWrapModePingPong);
    const float atOne = curve.EvaluateWithoutCache(1.0F);
    const float atHalf = curve.EvaluateWithoutCache(0.5F);
    curve.Evaluate(1.0F);
    const AnimationCurve::Cache before = curve.GetCache();
    EXPECT_FLOAT_EQ(atOne, curve.Evaluate(3.0F));
    EXPECT_FLOAT_EQ(atOne, curve.Evaluate(5.0F));
    EXPECT_FLOAT_EQ(atHalf, curve.Evaluate(3.5F)) << "mirrored: 3.5 plays 0.5";
    EXPECT_FLOAT_EQ(atHalf, curve.Evaluate(-0.5F));
    EXPECT_EQ(before.time, curve.GetCache().time);
    EXPECT_EQ(before.timeEnd, curve.GetCache().timeEnd);
    EXPECT_EQ(before.index, curve.GetCache().index);
}

TEST(AnimationCurve, SteppedSegmentsJumpOrHold)
{
    AnimationCurve jump = MakeCurve({Key(0, 1, 0, kInf), Key(1, 5)});
    AnimationCurve hold = MakeCurve({Key(0, 1), Key(1, 5, kInf, 0)});
    for (float t : {0.001F, 0.3F, 0.999F})
    {
        EXPECT_EQ(5.0F, jump.Evaluate(t)) << t;
        EXPECT_EQ(5.0F, jump.EvaluateWithoutCache(t)) << t;
        EXPECT_EQ(1.0F, hold.Evaluate(t)) << t;
        EXPECT_EQ(1.0F, hold.EvaluateWithoutCache(t)) << t;
    }

    // Per component for vectors: x jumps, y interpolates.
    AnimationCurveTpl<Vector3f> vector;
    KeyframeTpl<Vector3f> a(0, Vector3f(1, 0, 0));
    a.outSlope = Vector3f(kInf, 0, 0);
    vector.AddKey(a);
    vector.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(5, 1, 0)));
    const Vector3f v = vector.Evaluate(0.5F);
    EXPECT_EQ(5.0F, v.x);
    EXPECT_FLOAT_EQ(0.5F, v.y);
    EXPECT_EQ(v.x, vector.EvaluateWithoutCache(0.5F).x);
}

TEST(AnimationCurve, AddKeyRefusesADuplicateTime)
{
    AnimationCurve curve;
    EXPECT_EQ(0, curve.AddKey(Key(1, 1)));
    EXPECT_EQ(0, curve.AddKey(Key(0, 0)));
    EXPECT_EQ(2, curve.AddKey(Key(2, 2)));
    EXPECT_EQ(-1, curve.AddKey(Key(1, 7)));
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(1.0F, curve.GetKey(1).value);
}

TEST(AnimationCurve, WrapModesAreStoredAsCodesAndReadBack)
{
    struct Case
    {
        int set;
        int storedCode;
        int readBack;
    };
    const Case cases[] = {{2, 1, 2}, {4, 0, 4}, {1, 2, 8}, {8, 2, 8}, {0, 2, 8}, {3, 2, 8}};
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(c.set);
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(c.storedCode, curve.GetPreInfinityCode()) << c.set;
        EXPECT_EQ(c.readBack, curve.GetPreInfinity()) << c.set;
        EXPECT_EQ(c.readBack, curve.GetPostInfinity()) << c.set;
    }
}

TEST(AnimationCurve, RangesAndSegmentSearch)
{
    AnimationCurve empty;
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);
    EXPECT_EQ(-1, empty.FindIndex(0.0F));

    AnimationCurve curve =
        MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0), Key(3, 1), Key(4, 0)}, kWrapModeClampForever, kWrapModeLoop);
    EXPECT_EQ(0.0F, curve.GetPlayableRange().first);
    EXPECT_EQ(kInf, curve.GetPlayableRange().second);
    EXPECT_EQ(-1, curve.FindIndex(0.0F));
    EXPECT_EQ(-1, curve.FindIndex(4.0F));
    EXPECT_EQ(1, curve.FindIndex(2.0F)) << "on an interior key: the segment to its left";
    EXPECT_EQ(2, curve.FindIndex(2.5F));

    // With a hint: forward scans take the segment to the right of a key.
    AnimationCurve::Cache hint;
    hint.index = 1;
    EXPECT_EQ(1, curve.FindIndex(hint, 1.5F));
    EXPECT_EQ(2, curve.FindIndex(hint, 2.5F));
    hint.index = 3;
    EXPECT_EQ(0, curve.FindIndex(hint, 0.5F));
    EXPECT_EQ(3, curve.FindIndex(hint, 9.0F)) << "clamped to the last segment";

    EXPECT_EQ(2.0F, curve.WrapTime(6.0F));
    curve.SetPreInfinity(kWrapModePingPong);
    EXPECT_EQ(1.0F, curve.WrapTime(-1.0F));
}

// A curve without keys or with one key answers zero or the key's value,
// whatever the type (a zero rotation is not the identity).
TEST(AnimationCurve, TooFewKeysEvaluateToZeroOrTheKey)
{
    AnimationCurve none;
    EXPECT_EQ(0.0F, none.Evaluate(1.0F));
    EXPECT_EQ(0.0F, none.EvaluateWithoutCache(1.0F));
    AnimationCurve one = MakeCurve({Key(2, 7)}, kWrapModeLoop, kWrapModePingPong);
    for (float t : {-3.0F, 2.0F, 9.0F})
    {
        EXPECT_EQ(7.0F, one.Evaluate(t));
        EXPECT_EQ(7.0F, one.EvaluateWithoutCache(t));
    }
    AnimationCurveTpl<Quaternionf> rotations;
    const Quaternionf q = rotations.Evaluate(0.5F);
    EXPECT_EQ(0.0F, q.w);
    AnimationCurveTpl<Vector3f> vectors;
    vectors.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3)));
    EXPECT_EQ(Vector3f(1, 2, 3), vectors.Evaluate(4.0F));
}

// Keys at one time (a file may hold them) make a step, and a range of zero
// length is a single time: every query gives a finite value.
TEST(AnimationCurve, CoincidingKeysGiveFiniteValues)
{
    const int modes[] = {kWrapModeClampForever, kWrapModeLoop, kWrapModePingPong};
    for (int mode : modes)
    {
        AnimationCurve flat = MakeCurve({Key(1, 3), Key(1, 4)}, mode, mode);
        for (float t : {-5.0F, 0.0F, 1.0F, 2.0F, 1e9F})
        {
            EXPECT_TRUE(std::isfinite(flat.Evaluate(t))) << mode << " " << t;
            EXPECT_TRUE(std::isfinite(flat.EvaluateWithoutCache(t))) << mode << " " << t;
        }
        EXPECT_EQ(3.0F, flat.EvaluateWithoutCache(5.0F)) << mode;
        EXPECT_EQ(1.0F, flat.WrapTime(5.0F)) << mode;
    }

    // An interior pair: before it the left part, after it the right one,
    // and the time itself finite whichever segment the search lands on.
    AnimationCurve step = MakeCurve({Key(0, 0), Key(1, 1), Key(1, 5), Key(2, 5)});
    EXPECT_FLOAT_EQ(5.0F, step.Evaluate(1.5F));
    EXPECT_NEAR(0.5F, step.Evaluate(0.5F), 1e-6F);
    EXPECT_TRUE(std::isfinite(step.Evaluate(1.0F)));
    for (int hint = 0; hint < 3; hint++)
    {
        AnimationCurveTestAccess::Cache(step).index = hint;
        EXPECT_TRUE(std::isfinite(step.EvaluateWithoutCache(1.0F))) << hint;
    }
}

TEST(AnimationCurve, RepeatAndFloorNeverOverflow)
{
    EXPECT_EQ(0.0F, Repeat(5.0F, 0.0F));
    EXPECT_FLOAT_EQ(1.0F, Repeat(5.0F, 2.0F));
    EXPECT_FLOAT_EQ(1.0F, Repeat(-3.0F, 2.0F));
    EXPECT_TRUE(std::isfinite(Repeat(3e12F, 0.5F)));
    EXPECT_EQ(INT32_MAX, FloorfToInt(3e12F));
    EXPECT_EQ(INT32_MIN, FloorfToInt(-3e12F));
    EXPECT_EQ(INT32_MIN, FloorfToInt(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(-2, FloorfToInt(-1.5F));

    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1e-3F, 1)}, kWrapModeLoop, kWrapModeLoop);
    EXPECT_TRUE(std::isfinite(curve.Evaluate(1e9F)));
}

TEST(AnimationCurve, HermiteMatchesItsEndPointsAndTangents)
{
    EXPECT_EQ(2.0F, HermiteInterpolate(0.0F, 2.0F, 1.0F, 1.0F, 5.0F));
    EXPECT_FLOAT_EQ(5.0F, HermiteInterpolate(1.0F, 2.0F, 1.0F, 1.0F, 5.0F));
    const Vector3f v =
        HermiteInterpolate(0.5F, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    EXPECT_FLOAT_EQ(1.0F, v.x);
    EXPECT_FLOAT_EQ(3.0F, v.z);
    // The cached cubic and the Hermite basis agree inside a segment.
    AnimationCurve curve = MakeCurve({Key(0, 1, 0, 2), Key(2, 3, -1, 0), Key(3, 0, 1, 1)});
    for (float t : {0.25F, 1.0F, 1.9F, 2.5F})
        EXPECT_NEAR(curve.EvaluateWithoutCache(t), curve.Evaluate(t), 1e-4F) << t;
}

// Two keys at one time with a stepped slope: the cached and the uncached
// evaluation give the same constant, inside and outside the keys.
TEST(AnimationCurve, CoincidingSteppedKeysAgreeWithAndWithoutCache)
{
    struct Case
    {
        float leftOut;
        float rightIn;
        float expected;
    };
    const Case cases[] = {{kInf, 0.0F, 4.0F}, {0.0F, kInf, 3.0F}, {kInf, kInf, 4.0F}};
    for (const Case& c : cases)
    {
        for (int mode : {kWrapModeClampForever, kWrapModeLoop, kWrapModePingPong})
        {
            AnimationCurve curve = MakeCurve({Key(1, 3, 0, c.leftOut), Key(1, 4, c.rightIn, 0)}, mode, mode);
            for (float t : {-5.0F, 1.0F, 5.0F})
            {
                EXPECT_EQ(c.expected, curve.EvaluateWithoutCache(t)) << c.leftOut << " " << mode << " " << t;
                curve.InvalidateCache();
                EXPECT_EQ(c.expected, curve.Evaluate(t)) << c.leftOut << " " << mode << " " << t;
            }
        }
    }
}

TEST(AnimationCurve, SetKeyAndClearKeysInvalidateTheCache)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
    EXPECT_FLOAT_EQ(0.5F, curve.Evaluate(0.5F));
    curve.SetKey(1, Key(1, 3));
    EXPECT_EQ(kInf, curve.GetCache().time);
    EXPECT_FLOAT_EQ(1.5F, curve.Evaluate(0.5F)) << "not the stale cached segment";
    std::vector<Keyframe> keys = {Key(0, 2), Key(2, 2)};
    curve.SwapKeys(keys);
    EXPECT_EQ(kInf, curve.GetCache().time);
    EXPECT_FLOAT_EQ(2.0F, curve.Evaluate(0.5F));
    curve.ClearKeys();
    EXPECT_EQ(0, curve.GetKeyCount());
    EXPECT_EQ(kInf, curve.GetCache().time);
}

// Key indices for cutting at frames: the first key at or after a frame, the
// last at or before one, by the key's rounded frame.
TEST(AnimationCurve, FindFirstAndLastFrame)
{
    struct Case
    {
        std::vector<float> times;
        int frame;
        int first;
        int last;
    };
    const Case cases[] = {
        {{0.0F, 0.5F, 1.0F}, 1, 1, 1},  // a key on the frame
        {{0.0F, 0.5F, 1.0F}, 0, 0, 0},  //
        {{0.0F, 0.5F, 1.0F}, 3, -1, 2}, // past the last key
        {{0.3F, 1.0F}, 0, 0, -1},       // before the first key (frame 1)
        {{0.0F, 0.8F}, 1, 1, 0},        // key 1 rounds to frame 2
        {{0.0F, 0.26F}, 1, 1, 1},       // no key at or after 0.5 s, but the last rounds to frame 1
        {{0.0F, 0.2F}, 1, -1, 1},       // the last rounds to frame 0
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        for (float time : c.times)
            curve.AddKey(Key(time, 0));
        EXPECT_EQ(c.first, curve.FindFirstFrame(c.frame, 2.0F)) << c.times.back() << " frame " << c.frame;
        EXPECT_EQ(c.last, curve.FindLastFrame(c.frame, 2.0F)) << c.times.back() << " frame " << c.frame;
    }
    EXPECT_EQ(-1, AnimationCurve().FindFirstFrame(0, 2.0F));
    EXPECT_EQ(-1, AnimationCurve().FindLastFrame(0, 2.0F));
}

} // namespace animation_curve_tests
