/*
 * Checks the managed Random class against sequences worked out by hand, reaching it through the
 * helpers that look up static properties and methods by name. The small wrappers turn a script
 * call into a plain C++ value, so a test reads as seed, draw, compare. The generator has one
 * static state, so results depend on the exact number and order of draws since the seed was last
 * set. Reading the seed back gives the current state, and the tests use that to count draws.
 */
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Input/ScriptingTestSupport.h"

// TorvuEngine.Random through the engine assembly. The expected values below
// were worked out from the generator's definition alone (state = state *
// 214013 + 2531011 mod 2^32, bits 16 to 30, times 1/32767 in single
// precision), not by running the engine.

namespace
{
// A value type is passed to the setter as a pointer to the value, hence &seed. ASSERT_EQ needs a
// void function, and a failure leaves only this helper, not the test that called it.
void SetSeed(int32_t seed)
{
    MonoObject* exception = nullptr;
    SetStatic("Random", "seed", &seed, &exception);
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
}

int32_t GetSeed()
{
    MonoObject* exception = nullptr;
    return Unbox<int32_t>(GetStatic("Random", "seed", &exception));
}

float Value()
{
    MonoObject* exception = nullptr;
    return Unbox<float>(GetStatic("Random", "value", &exception));
}

// A lookup by name and parameter count cannot tell the two overloads apart, so this walks the
// class's methods and picks by the type of the first parameter.
float Range(float min, float max)
{
    MonoObject* exception = nullptr;
    void* arguments[2] = {&min, &max};
    MonoMethod* method = nullptr;
    MonoClass* klass = GetEngineClass("Random");
    // The iterator has to start as null. If the walk runs out without a match, method ends as
    // null, which the check after the loop reports.
    void* iterator = nullptr;
    // Range(float, float), not the integer overload.
    while ((method = mono_class_get_methods(klass, &iterator)) != nullptr)
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (std::string(mono_method_get_name(method)) == "Range" && mono_signature_get_param_count(signature) == 2)
        {
            void* paramIterator = nullptr;
            if (mono_type_get_type(mono_signature_get_params(signature, &paramIterator)) == MONO_TYPE_R4)
                break;
        }
    }
    EXPECT_NE(nullptr, method);
    return Unbox<float>(mono_runtime_invoke(method, nullptr, arguments, &exception));
}

int RangeInt(int min, int max)
{
    MonoObject* exception = nullptr;
    void* arguments[2] = {&min, &max};
    return Unbox<int>(CallStatic("Random", "RandomRangeInt", 2, arguments, &exception));
}
} // namespace

TEST(RandomScripting, ValuesOfASeedMatchTheGoldenSequence)
{
    const float expected[] = {0.231452376F, 0.584856689F, 0.787224948F, 0.675222039F,
                              0.177861869F, 0.714285731F, 0.838557065F, 0.165196687F};
    // The second pass shows that setting the seed restarts the sequence from whatever state the
    // first pass left.
    for (int pass = 0; pass < 2; pass++)
    {
        SetSeed(12345);
        EXPECT_EQ(12345, GetSeed());
        for (float value : expected)
            EXPECT_EQ(value, Value());
        // Eight draws on, the state's bits 16 to 30 are 5413, and 5413 / 32767 = 0.1651967, the
        // last expected value.
        EXPECT_EQ(354763681, GetSeed());
    }

    // The whole 32-bit state is the seed, negative as an int.
    SetSeed(-1);
    EXPECT_EQ(-1, GetSeed());
    // -1 * 214013 + 2531011 = 2316998, whose bits 16 to 30 are 35, and 35 / 32767 = 0.0010681.
    EXPECT_EQ(0.00106814783F, Value());
    EXPECT_EQ(0.907589972F, Value());
    EXPECT_EQ(0.102969453F, Value());
}

TEST(RandomScripting, RangesMatchTheGoldenSequence)
{
    SetSeed(777);
    const float expected[] = {8.42829704F, 7.93023491F, 5.07614326F, -3.34940696F};
    // A draw v maps to max - v * (max - min). The first draw is 2575 / 32767 = 0.078585, and 10 -
    // 20 * 0.078585 = 8.4283.
    for (float value : expected)
        EXPECT_EQ(value, Range(-10.0F, 10.0F));

    SetSeed(2024);
    const int below6[] = {0, 0, 1, 4, 1, 2, 4, 3};
    // Integers use the remainder of the 15 bits: the first draw is 6648 and 6648 % 6 = 0, the
    // third is 2449 and 2449 % 6 = 1.
    for (int value : below6)
        EXPECT_EQ(value, RangeInt(0, 6));
    // A reversed range counts down from min, never reaching max.
    const int down[] = {1, 5, 7, 3};
    for (int value : down)
        EXPECT_EQ(value, RangeInt(10, 0));
    const int around0[] = {-4, 4, 1, 4};
    for (int value : around0)
        EXPECT_EQ(value, RangeInt(-5, 5));
    // The state after 8 + 4 + 4 = 16 draws. Its bits 16 to 30 are 13689, and -5 + 13689 % 10 = 4,
    // the last value above.
    EXPECT_EQ(-1250354056, GetSeed());
}

TEST(RandomScripting, EmptyRangesDrawNothing)
{
    SetSeed(42);
    EXPECT_EQ(5, RangeInt(5, 5));
    EXPECT_EQ(42, GetSeed());
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(0, RangeInt(0, 1));
    SetSeed(42);
    const float v = Value();
    SetSeed(42);
    // The same draw v gives 1 - v here, because a float range runs from max down to min.
    EXPECT_FLOAT_EQ(1.0F - v, Range(0.0F, 1.0F));
    EXPECT_FLOAT_EQ(3.5F, Range(3.5F, 3.5F));
}

TEST(RandomScripting, GeometricDrawsUseTheirDrawsInOrder)
{
    MonoObject* exception = nullptr;

    SetSeed(99);
    const Vector2f circle = Unbox<Vector2f>(GetStatic("Random", "insideUnitCircle", &exception));
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
    EXPECT_NEAR(0.5380620, circle.x, 1e-6);
    EXPECT_NEAR(-0.0373058, circle.y, 1e-6);
    // Two draws: the state is that of seed 99 after two steps.
    const int32_t afterTwo = GetSeed();

    SetSeed(99);
    const Vector3f onSphere = Unbox<Vector3f>(CallProbe("OnUnitSphere", 0, nullptr, &exception));
    EXPECT_NEAR(-0.0530637, onSphere.x, 1e-6);
    EXPECT_NEAR(0.2019095, onSphere.y, 1e-6);
    EXPECT_NEAR(0.9779656, onSphere.z, 1e-6);
    EXPECT_EQ(afterTwo, GetSeed());

    SetSeed(99);
    const Vector3f inside = Unbox<Vector3f>(CallProbe("InsideUnitSphere", 0, nullptr, &exception));
    EXPECT_LE(inside.x * inside.x + inside.y * inside.y + inside.z * inside.z, 1.0F);
    // Same direction as onUnitSphere, scaled by the third draw.
    EXPECT_NEAR(0.0F, inside.x * onSphere.y - inside.y * onSphere.x, 1e-6);

    SetSeed(99);
    const Quaternionf rotation = Unbox<Quaternionf>(CallProbe("Rotation", 0, nullptr, &exception));
    EXPECT_NEAR(-0.8005135, rotation.x, 1e-6);
    EXPECT_NEAR(0.3423135, rotation.y, 1e-6);
    EXPECT_NEAR(0.1966247, rotation.z, 1e-6);
    EXPECT_NEAR(0.4509305, rotation.w, 1e-6);

    // Whatever the seed, rotations are unit length with w >= 0.
    for (int seed = 0; seed < 200; seed++)
    {
        SetSeed(seed);
        const Quaternionf q = Unbox<Quaternionf>(CallProbe("Rotation", 0, nullptr, &exception));
        EXPECT_GE(q.w, 0.0F) << seed;
        EXPECT_NEAR(1.0F, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1e-5F) << seed;
    }
}
