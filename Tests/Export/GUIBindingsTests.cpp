#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The internal calls of GUI, GUIUtility, GUIStyle, GUISettings and GUIClip,
// driven from C# in GUITests.dll (Tests/Export/Managed/GUITests.cs), which
// runs against the engine assembly as scripts do; the native records, the
// GUI manager and the clip stack are checked here between the steps.

namespace gui_bindings_tests
{
#ifdef GUI_TESTS_AOT_MODULE
extern "C" void* GUI_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef GUI_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_TESTS_ASSEMBLY, "GUITests.dll", GUI_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_TESTS_ASSEMBLY, "GUITests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Probes()
{
    return TestsAssembly().GetClass("GUIProbes");
}

Font::CharacterInfo Glyph(int index, Rectf vert, float width)
{
    Font::CharacterInfo info;
    info.index = index;
    info.uv = Rectf(0.0F, 0.0F, 0.25F, 0.25F);
    info.vert = vert;
    info.width = width;
    return info;
}

// A pixel font: 'a' advance 10, 'b' advance 9.6 (laid out as 10), space 5;
// line spacing 11.6.
Font* MakeGuiFont()
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetGridFont(false);
    font->SetLineSpacing(11.6F);
    font->SetCharacterRects({
        Glyph('a', Rectf(1, -1, 8, -10), 10.0F),
        Glyph('b', Rectf(0.4F, -0.6F, 7.6F, -9.6F), 9.6F),
        Glyph(' ', Rectf(), 5.0F),
    });
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

// The native record of a managed style.
GUIStyle* RecordOf(MonoObject* style)
{
    return static_cast<GUIStyle*>(LoadManagedRecord(style));
}

// Frees the record of a style a probe made, so that its finalizer queues
// nothing during a later test.
void Release(MonoObject* style)
{
    void* arguments[1] = {style};
    CallStatic(Probes(), "Release", 1, arguments);
    RunQueuedMainThreadCleanups();
}

Vector2f UnboxVector2(MonoObject* boxed)
{
    Vector2f value;
    std::memcpy(&value, mono_object_unbox(boxed), sizeof(value));
    return value;
}

class GUIScriptTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int id : m_Made)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
        }
    }

    template<class T>
    T* Made(T* object)
    {
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    std::vector<int> m_Made;
};

TEST_F(GUIScriptTest, CopyBufferKeepsEveryTextWhole)
{
    CallStatic(Probes(), "CopyBufferRoundTrips");
}

TEST_F(GUIScriptTest, ApplyCopiesEveryFieldIntoTheRecord)
{
    Font* font = Made(MakeGuiFont());
    Texture2D* background = Made(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
    void* arguments[2] = {ObjectToMonoObjectImpl(font), ObjectToMonoObjectImpl(background)};
    MonoObject* managed = CallStatic(Probes(), "StyleWithEveryField", 2, arguments);
    ASSERT_NE(managed, nullptr);
    const GUIStyle* style = RecordOf(managed);
    ASSERT_NE(style, nullptr);

    // Every state gets its colour, with or without a background; only hover has one.
    const GUIStyleState* states[8] = {&style->m_Normal,   &style->m_Hover,   &style->m_Active,   &style->m_Focused,
                                      &style->m_OnNormal, &style->m_OnHover, &style->m_OnActive, &style->m_OnFocused};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const ColorRGBAf& color = states[i]->m_TextColor;
        EXPECT_FLOAT_EQ(0.1F * (i + 1), color.r);
        EXPECT_FLOAT_EQ(0.05F * i, color.g);
        EXPECT_FLOAT_EQ(1.0F - 0.1F * i, color.b);
        EXPECT_FLOAT_EQ(0.5F, color.a);
        EXPECT_EQ(i == 1 ? background->GetInstanceID() : 0, states[i]->m_Background.GetInstanceID());
    }

    // Border, padding, margin, overflow, in the argument order.
    const RectOffset* offsets[4] = {&style->m_Border, &style->m_Padding, &style->m_Margin, &style->m_Overflow};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(4 * i + 1, offsets[i]->left);
        EXPECT_EQ(4 * i + 2, offsets[i]->right);
        EXPECT_EQ(4 * i + 3, offsets[i]->top);
        EXPECT_EQ(4 * i + 4, offsets[i]->bottom);
    }

    EXPECT_EQ(font->GetInstanceID(), style->m_Font.GetInstanceID());
    EXPECT_TRUE(style->m_WordWrap);
    EXPECT_EQ(5, style->m_Alignment);
    EXPECT_EQ(0, style->m_Clipping);
    EXPECT_EQ(Vector2f(1.5F, -2.5F), style->m_ContentOffset);
    EXPECT_EQ(2, style->m_ImagePosition);
    EXPECT_EQ(30.0F, style->m_FixedWidth);
    EXPECT_EQ(40.0F, style->m_FixedHeight);

    // A background that no longer resolves is none.
    DestroyObject(background);
    void* reapply[1] = {managed};
    CallStatic(Probes(), "Reapply", 1, reapply);
    EXPECT_EQ(0, style->m_Hover.m_Background.GetInstanceID());
    EXPECT_FLOAT_EQ(0.2F, style->m_Hover.m_TextColor.r);
    Release(managed);
}

TEST_F(GUIScriptTest, NewStyleRecordHasTheManagedDefaults)
{
    MonoObject* managed = CallStatic(Probes(), "NewStyle");
    ASSERT_NE(managed, nullptr);
    const GUIStyle* style = RecordOf(managed);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(1, style->m_Clipping);
    EXPECT_EQ(0, style->m_Font.GetInstanceID());
    EXPECT_EQ(ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F), style->m_Normal.m_TextColor);
    Release(managed);
}

TEST_F(GUIScriptTest, LoadSkinInAPlayer)
{
    LogCapture log;
    int mode = 1;
    void* arguments[1] = {&mode};
    EXPECT_EQ(nullptr, CallStatic(Probes(), "LoadSkin", 1, arguments));
    ASSERT_EQ(1U, log.Count()) << log.Dump();
    EXPECT_EQ("Asked for builtin editor skin in a player - This should NEVER happen", log.Entries()[0].message);
    EXPECT_EQ(kWarning, log.Entries()[0].mode);

    // No built-in resource file here: no game skin, and no warning.
    log.Clear();
    mode = 0;
    EXPECT_EQ(nullptr, CallStatic(Probes(), "LoadSkin", 1, arguments));
    EXPECT_EQ(0, log.CountExact("Asked for builtin editor skin in a player - This should NEVER happen", kWarning));
}

TEST_F(GUIScriptTest, DepthIsTheManagersCurrentDepth)
{
    const int saved = GUIManager::GetCurrentDepth();
    int depth = 7;
    void* arguments[1] = {&depth};
    CallStatic(Probes(), "SetDepth", 1, arguments);
    EXPECT_EQ(7, GUIManager::GetCurrentDepth());

    GUIManager::SetCurrentDepth(-3);
    MonoObject* read = CallStatic(Probes(), "GetDepth");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(-3, *static_cast<int*>(mono_object_unbox(read)));
    GUIManager::SetCurrentDepth(saved);
}

TEST_F(GUIScriptTest, ColoursAndEnabledFlagReachTheStyles)
{
    CallStatic(Probes(), "SetColorsAndDisable");
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F), GUIStyle::GetColor());
    EXPECT_EQ(ColorRGBAf(1.0F, 0.0F, 0.0F, 0.5F), GUIStyle::GetBackgroundColor());
    EXPECT_EQ(ColorRGBAf(0.0F, 1.0F, 0.0F, 0.25F), GUIStyle::GetContentColor());
    EXPECT_FALSE(GUIStyle::GetEnabled());

    // A pass starts white and enabled.
    CallStatic(Probes(), "BeginPass");
    EXPECT_EQ(ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F), GUIStyle::GetColor());
    EXPECT_EQ(ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F), GUIStyle::GetBackgroundColor());
    EXPECT_EQ(ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F), GUIStyle::GetContentColor());
    EXPECT_TRUE(GUIStyle::GetEnabled());
    CallStatic(Probes(), "EndPass");
}

TEST_F(GUIScriptTest, ClipStackThroughTheRows)
{
    LogCapture log;
    CallStatic(Probes(), "ClipStackThroughTheRows");
    EXPECT_EQ(0U, log.Count()) << log.Dump();
    EXPECT_EQ(0, GUIClip::GetStackDepth());
    EXPECT_EQ(Rectf(4, 8, 16, 32), GUIStyle::GetGUIClipRect());
    EXPECT_TRUE(GUIClip::GetEnabled());

    CallStatic(Probes(), "PushThenEndThroughException");
    EXPECT_EQ(0, GUIClip::GetStackDepth());
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIScriptTest, PassBeginsAndEndsTheClipStack)
{
    LogCapture log;
    CallStatic(Probes(), "BeginPass");
    EXPECT_EQ(1, GUIClip::GetStackDepth());
    CallStatic(Probes(), "EndPass");
    EXPECT_EQ(0, GUIClip::GetStackDepth());

    CallStatic(Probes(), "EndPassFromExceptions");
    EXPECT_EQ(0, GUIClip::GetStackDepth());
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUIScriptTest, MeasuringThroughTheRows)
{
    Font* font = Made(MakeGuiFont());
    const TextMeshGenerator2* text = TextMeshGenerator2::Get(std::string("ab"), font, 0, 0.0F, 16.0F);
    ASSERT_NE(text, nullptr);
    float width = text->GetTextRect().width;
    float height = text->GetTextRect().height;
    float lineSpacing = font->GetLineSpacing();
    ASSERT_GT(width, 0.0F);
    void* arguments[4] = {ObjectToMonoObjectImpl(font), &width, &height, &lineSpacing};
    CallStatic(Probes(), "MeasureThroughTheRows", 4, arguments);
}

TEST_F(GUIScriptTest, CursorQueriesMatchTheRecord)
{
    Font* font = Made(MakeGuiFont());
    void* styleArguments[1] = {ObjectToMonoObjectImpl(font)};
    MonoObject* managed = CallStatic(Probes(), "StyleForCursorQueries", 1, styleArguments);
    ASSERT_NE(managed, nullptr);
    GUIStyle* style = RecordOf(managed);
    ASSERT_NE(style, nullptr);

    const uint16_t units[5] = {'a', 'b', ' ', 'a', 'b'};
    const UTF16String text(units, 5);
    const Rectf rect(10, 20, 200, 40);
    for (int index = 0; index <= 5; ++index)
    {
        SCOPED_TRACE(index);
        void* arguments[2] = {managed, &index};
        MonoObject* boxed = CallStatic(Probes(), "CursorPixelPosition", 2, arguments);
        ASSERT_NE(boxed, nullptr);
        const Vector2f position = UnboxVector2(boxed);
        EXPECT_EQ(style->GetCursorPixelPosition(rect, text, nullptr, index), position);
        // The padded content starts at (13, 22).
        EXPECT_GE(position.x, 13.0F);

        Vector2f point = position + Vector2f(0.5F, 2.0F);
        void* indexArguments[2] = {managed, &point};
        MonoObject* found = CallStatic(Probes(), "CursorStringIndex", 2, indexArguments);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(index, *static_cast<int*>(mono_object_unbox(found)));
    }
    Release(managed);
}

// The record goes to the main thread's clean-up queue exactly once per style,
// whoever lets it go first: the script's Cleanup, the finalizer thread, or
// both one after the other; the queue then deletes it on this thread.
TEST_F(GUIScriptTest, StyleRecordIsFreedOnce)
{
    CallStatic(Probes(), "CollectGarbage");
    RunQueuedMainThreadCleanups();
    ASSERT_EQ(0, GetQueuedMainThreadCleanupCount());

    CallStatic(Probes(), "CleanupThenFinalize");
    EXPECT_EQ(1, GetQueuedMainThreadCleanupCount());
    RunQueuedMainThreadCleanups();

    // Other tests' styles may be collected in the same rounds and add their
    // own records; a second free of each cleaned-up style would add one per
    // finalized style of the first group, far more than that.
    int cleanedUp = 40;
    int left = 10;
    void* arguments[2] = {&cleanedUp, &left};
    MonoObject* result = CallStatic(Probes(), "FinalizerThreadFreesOnce", 2, arguments);
    ASSERT_NE(result, nullptr);
    MonoArray* finalized = reinterpret_cast<MonoArray*>(result);
    const int finalizedCleanedUp = mono_array_get(finalized, int, 0);
    const int finalizedLeft = mono_array_get(finalized, int, 1);
    ASSERT_GT(finalizedCleanedUp, cleanedUp / 2) << "the finalizer thread collected too few styles";
    EXPECT_GT(finalizedLeft, 0) << "the finalizer thread collected none of the styles left to it";
    const int queued = GetQueuedMainThreadCleanupCount();
    EXPECT_GE(queued, cleanedUp + finalizedLeft);
    EXPECT_LT(queued, cleanedUp + finalizedLeft + finalizedCleanedUp / 2);
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(0, GetQueuedMainThreadCleanupCount());
}

// A script's OnGUI drawing a box and a label through the style rows, run by
// the GUI manager's repaint on a headless frame. (The suite keeps its name:
// this fixture stands in for the shared one here.)
class GUIFrameTest : public ::GUIFrameTest
{
protected:
    void SetUp() override
    {
        ::GUIFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Script = AddScriptAsset(TestsAssembly(), "GUIBoxAndLabel");
        ASSERT_NE(m_Script, nullptr);
    }

    void TearDown() override
    {
        SetProbeStatic(ScriptClass(), "boxTexture", nullptr);
        SetProbeStatic(ScriptClass(), "labelFont", nullptr);
        ::GUIFrameTest::TearDown();
        RemoveScriptAsset(m_Script);
    }

    MonoClass* ScriptClass() { return TestsAssembly().GetClass("GUIBoxAndLabel"); }

    MonoScript* m_Script = nullptr;
};

TEST_F(GUIFrameTest, OnGUIDrawsABoxAndALabel)
{
    SetProbeStatic(ScriptClass(), "boxTexture", ObjectToMonoObjectImpl(MakeSolidTexture(4, ColorRGBAf(1, 0, 0, 1))));
    // One glyph 'a', all white.
    Font* font = MakeTestGUIFont(MakeSolidTexture(4, ColorRGBAf(1, 1, 1, 1)));
    SetProbeStatic(ScriptClass(), "labelFont", ObjectToMonoObjectImpl(font));
    MonoString* name = MonoStringNew("GUI");
    void* arguments[1] = {name};
    ASSERT_NE(nullptr, CallStatic(ScriptClass(), "AddTo", 1, arguments));

    const int before = GetProbeStaticInt(ScriptClass(), "repaints");
    LogCapture log;
    ClearTo(0, 0, 0);
    GUIManagerRepaint();
    EXPECT_EQ(0U, log.Count()) << log.Dump();
    EXPECT_EQ(before + 1, GetProbeStaticInt(ScriptClass(), "repaints"));
    EXPECT_EQ(0, GUIClip::GetStackDepth()) << "the pass ended";

    // The box covers (4, 4) to (24, 16).
    ExpectGuiPixel(5, 5, kRed);
    ExpectGuiPixel(22, 14, kRed);
    ExpectGuiPixel(26, 10, kBlack);
    ExpectGuiPixel(10, 18, kBlack);
    // The label's glyphs: drawn one pixel left of the rect, x 29..37 and
    // 39..47, y 40..50.
    ExpectGuiPixel(31, 45, kBlue);
    ExpectGuiPixel(42, 45, kBlue);
    ExpectGuiPixel(38, 45, kBlack);
    ExpectGuiPixel(50, 45, kBlack);
}
} // namespace

} // namespace gui_bindings_tests
