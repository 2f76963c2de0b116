/*
 * Checks the line and trail renderers through two routes. A table of C# test methods runs one by
 * one as parameterised cases, and the same table is compared with the test class so the two stay
 * in step. The fixture tests go deeper: a managed probe creates a renderer and returns its
 * wrapper, the cached native pointer is taken out of that wrapper, further probes change the
 * object, and the native state is then read directly. Both routes share one lazily created script
 * assembly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Effects/LineRenderer.h"
#include "Runtime/Effects/TrailRenderer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The line and trail renderers' internal calls, driven from C# in
// LineTrailTests.dll (Tests/Export/Managed/LineTrailTests.cs), which runs
// against the engine assembly as scripts do.

namespace line_trail_bindings_tests
{
#ifdef LINE_TRAIL_TESTS_AOT_MODULE
// The macro expands to the symbol's own name. C linkage keeps that name unmangled even though the
// declaration sits inside a namespace.
extern "C" void* LINE_TRAIL_TESTS_AOT_MODULE;
#endif

namespace
{
// The function-local static is built on first use, then shared by the tests of this file.
ScriptTestAssembly& TestsAssembly()
{
#ifdef LINE_TRAIL_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(LINE_TRAIL_TESTS_ASSEMBLY, "LineTrailTests.dll", LINE_TRAIL_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(LINE_TRAIL_TESTS_ASSEMBLY, "LineTrailTests.dll", nullptr);
#endif
    return assembly;
}

const char kOutOfBounds[] = "LineRenderer.SetPosition index out of bounds!";

// Pairs a C# method name with the log messages that belong to it. The out-of-bounds case carries
// its message three times, one entry per expected log.
const ScriptCase kScriptCases[] = {
    {"LinesAndTrailsAreTheirObjectsRenderers", {}},
    {"UseWorldSpaceReadsBack", {}},
    {"SetPositionOutsideThePointsLogs", {kOutOfBounds, kOutOfBounds, kOutOfBounds}},
    {"TrailValuesReadBack", {}},
    {"DestroyedLineAndTrailRaise", {}},
};

class LineTrailScript : public ::testing::TestWithParam<ScriptCase>
{
};

class LineTrailScriptTest : public ::testing::Test
{
protected:
    // Runs a probe that must log nothing.
    MonoObject* CallProbe(const char* name, int parameterCount = 0, void** arguments = nullptr)
    {
        // The capture has to exist before the call, or the probe's messages would be missed. Both
        // checks are non-fatal, so the result still reaches the caller.
        LogCapture log;
        MonoObject* result = CallStatic(TestsAssembly().GetClass("LineTrailProbes"), name, parameterCount, arguments);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        return result;
    }

    // Hands back the wrapper as well as the native object, because later probes take the wrapper
    // as their argument. The cast is unchecked: T must be the type the probe really makes. A null
    // wrapper gives a null result, which callers assert on before using it.
    template<class T>
    T* Made(const char* probe, MonoObject** wrapper)
    {
        *wrapper = CallProbe(probe);
        return *wrapper != nullptr ? static_cast<T*>(GetWrapperCachedPtr(*wrapper)) : nullptr;
    }

    // Held for its lifetime alone: gtest builds a new fixture per test, so this object spans
    // exactly one test body.
    DestroyNewGameObjects m_GameObjects;
};
} // namespace

TEST_P(LineTrailScript, Passes)
{
    // The scripts make game objects with a line or trail renderer and
    // nothing else; destroying those takes their components with them.
    RunScriptCase(TestsAssembly().GetClass("LineTrailTests"), GetParam(), ClassID(GameObject));
}

INSTANTIATE_TEST_SUITE_P(LineTrailTests, LineTrailScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(LineTrailScriptList, NamesEveryTestOfTheAssembly)
{
    // Keeps a C# test from being added without a row in the table, where it would silently never
    // run.
    ExpectEveryTestListed(TestsAssembly().GetClass("LineTrailTests"), kScriptCases);
}

// ---------------------------------------------------------------------------
// The engine side of what the scripts above only see from outside.

TEST_F(LineTrailScriptTest, ScriptsShapeTheEnginesLine)
{
    MonoObject* wrapper = nullptr;
    LineRenderer* line = Made<LineRenderer>("MakeLine", &wrapper);
    ASSERT_NE(nullptr, line);
    // Mono's invoke convention: a reference argument is passed as the object pointer itself.
    void* arguments[1] = {wrapper};
    CallProbe("ShapeLine", 1, arguments);

    const LineParameters& parameters = line->GetParameters();
    EXPECT_EQ(0.5F, parameters.startWidth);
    EXPECT_EQ(2.0F, parameters.endWidth);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), parameters.m_StartColor);
    // Each component rounded to the nearest byte.
    EXPECT_EQ(ColorRGBA32(0, 128, 255, 64), parameters.m_EndColor);
    // Fatal on a mismatch, since the next lines index points 1 and 2.
    ASSERT_EQ(3, line->GetVertexCount());
    EXPECT_EQ(Vector3f(1, 2, 3), line->GetPositions()[1]);
    EXPECT_EQ(Vector3f(0, 0, 0), line->GetPositions()[2]);
    EXPECT_FALSE(line->GetUseWorldSpace());
    EXPECT_TRUE(line->GetVisible());
}

TEST_F(LineTrailScriptTest, WidthsAndColoursMarkTheLineChanged)
{
    MonoObject* wrapper = nullptr;
    LineRenderer* line = Made<LineRenderer>("MakeLine", &wrapper);
    ASSERT_NE(nullptr, line);
    // Brings the bounds up to date first; otherwise the dirty check after SetWidth could pass on a
    // flag left over from creation.
    Renderer::UpdateAllRenderers();
    ASSERT_FALSE(line->IsLineBoundsDirty());

    line->ClearDirtyMarksInternal();
    float start = 4.0F;
    float end = 0.0F;
    // Value types go in by address, unlike the wrapper, so the floats must stay alive during the
    // call.
    void* widths[3] = {wrapper, &start, &end};
    CallProbe("SetWidth", 3, widths);
    EXPECT_NE(0, line->GetDirtyMarks());
    EXPECT_TRUE(line->IsLineBoundsDirty()) << "wider lines have other bounds";
    EXPECT_EQ(4.0F, line->GetParameters().startWidth);

    // Cleared again so that the marks left by SetWidth cannot satisfy the colour check.
    line->ClearDirtyMarksInternal();
    // Out-of-range components are clamped to a byte.
    ColorRGBAf first(2.0F, -1.0F, 0.5F, 1.0F);
    ColorRGBAf second(0.0F, 0.0F, 0.0F, 0.0F);
    void* colours[3] = {wrapper, &first, &second};
    CallProbe("SetColors", 3, colours);
    EXPECT_NE(0, line->GetDirtyMarks());
    // 2.0 clamps to 255, -1.0 clamps to 0, and 0.5 gives 127.5, which rounds up to 128.
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 255), line->GetParameters().m_StartColor);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), line->GetParameters().m_EndColor);
}

TEST_F(LineTrailScriptTest, TrailSettersReachTheEngineAndMarkItChanged)
{
    MonoObject* wrapper = nullptr;
    TrailRenderer* trail = Made<TrailRenderer>("MakeTrail", &wrapper);
    ASSERT_NE(nullptr, trail);
    // Starts from no marks, so a non-zero value afterwards must come from the setters.
    trail->ClearDirtyMarksInternal();
    float time = 0.75F;
    float startWidth = 2.0F;
    float endWidth = 0.25F;
    MonoBoolean autodestruct = 1;
    void* arguments[5] = {wrapper, &time, &startWidth, &endWidth, &autodestruct};
    CallProbe("SetTrail", 5, arguments);
    EXPECT_NE(0, trail->GetDirtyMarks());
    EXPECT_EQ(0.75F, trail->GetTime());
    EXPECT_EQ(2.0F, trail->GetStartWidth());
    EXPECT_EQ(0.25F, trail->GetEndWidth());
    // The managed boolean arrives as an enumerator of the autodestruct state, so it is compared
    // with that and not with true.
    EXPECT_EQ(TrailRenderer::kAutodestructOn, trail->GetAutodestructState());
}

} // namespace line_trail_bindings_tests
