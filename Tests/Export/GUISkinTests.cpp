#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/BuiltinResourceSkin.h"

// Skins, managed styles and contents: GUISkinTests.dll
// (Tests/Export/Managed/GUISkinTests.cs) drives the managed classes, and
// the native style records and the log are checked here. The default skin
// is the data builder's: its images and its encoded behaviour are written
// into a built-in resource file of the test's own, which the engine then
// loads as the player does, script fields and all.

namespace gui_skin_tests
{
#ifdef GUI_SKIN_TESTS_AOT_MODULE
extern "C" void* GUI_SKIN_TESTS_AOT_MODULE;
#endif

namespace
{
const int kSkinFontFileID = 10102;
const int kButtonImage = 11006;
const int kButtonHoverImage = 11003;
const int kBoxImage = 11001;

ScriptTestAssembly& TestsAssembly()
{
#ifdef GUI_SKIN_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_SKIN_TESTS_ASSEMBLY, "GUISkinTests.dll", GUI_SKIN_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_SKIN_TESTS_ASSEMBLY, "GUISkinTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Probes()
{
    return TestsAssembly().GetClass("GUISkinProbes");
}

GUIStyle* RecordOf(MonoObject* style)
{
    return style != nullptr ? static_cast<GUIStyle*>(LoadManagedRecord(style)) : nullptr;
}

// One glyph 'a' (advance 10, line spacing 12), drawn with `glyphs` where
// given.
Font* MakeFont(Texture* glyphs)
{
    return MakeTestGUIFont(glyphs, "a", "Skin Font");
}

class GUISkinScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Made.reset(new GUITestObjects);
        // Skins are made in C# and loaded from data.
        m_Script.reset(new SkinScriptAsset);
    }

    void TearDown() override
    {
        CallStatic(Probes(), "DestroySkinsAndCollect");
        m_Made.reset();
        m_Script.reset();
        RunQueuedMainThreadCleanups();
    }

    std::unique_ptr<GUITestObjects> m_Made;
    std::unique_ptr<SkinScriptAsset> m_Script;
};

TEST_F(GUISkinScriptTest, NewSkinHasOneEmptyCustomSlotAndDefaultSettings)
{
    LogCapture log;
    CallStatic(Probes(), "NewSkinHasDefaults");
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUISkinScriptTest, BuiltinStylesAreFoundByLowerCaseName)
{
    LogCapture log;
    CallStatic(Probes(), "StylesByLowerCaseName");
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUISkinScriptTest, CustomStylesAreFoundByAnyCapitalisation)
{
    LogCapture log;
    CallStatic(Probes(), "CustomStylesByAnyCapitalisation");
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUISkinScriptTest, UnknownNameWarnsAndGivesTheRedStretchingErrorStyle)
{
    LogCapture log;
    MonoObject* managed = CallStatic(Probes(), "UnknownNameGivesTheErrorStyle");
    ASSERT_NE(nullptr, managed);
    const GUIStyle* style = RecordOf(managed);
    ASSERT_NE(nullptr, style);
    // What the managed style says reached its record.
    EXPECT_EQ(ColorRGBAf(1.0F, 0.0F, 0.0F, 1.0F), style->m_Normal.m_TextColor);

    ASSERT_EQ(2U, log.Count()) << log.Dump();
    const std::string prefix = "Unable to find the style 'Missing One' in the skin 'Probe Skin' during the event ";
    EXPECT_EQ(0U, log.Entries()[0].message.find(prefix)) << log.Entries()[0].message;
    EXPECT_EQ(kScriptingWarning, log.Entries()[0].mode);
    EXPECT_NE(std::string::npos, log.Entries()[1].message.find("'missing two'")) << log.Entries()[1].message;
}

TEST_F(GUISkinScriptTest, DestroyedSkinFindsNothingAndStillGivesAStyle)
{
    LogCapture log;
    CallStatic(Probes(), "DestroyedSkinHasNoStyles");
    const std::string destroyed = "A destroyed GUI skin has no styles to look up.";
    // Once for the lookup, once for the lookup inside StyleOrError, which
    // then adds its own warning.
    EXPECT_EQ(2, log.CountExact(destroyed, kScriptingError)) << log.Dump();
    ASSERT_EQ(3U, log.Count()) << log.Dump();
    EXPECT_EQ(kScriptingWarning, log.Entries()[2].mode);
    EXPECT_EQ(0U, log.Entries()[2].message.find("Unable to find the style 'panel' in the skin '(destroyed)'"))
        << log.Entries()[2].message;
}

TEST_F(GUISkinScriptTest, ActivatingASkinMakesItsFontTheDefaultGUIFont)
{
    Font* font = MakeFont(nullptr);
    void* arguments[1] = {ObjectToMonoObjectImpl(font)};
    LogCapture log;
    ASSERT_NE(nullptr, CallStatic(Probes(), "ActivateHandsOverTheFont", 1, arguments));
    EXPECT_EQ(font, GUIStyle::GetDefaultFont());
    EXPECT_EQ(0U, log.Count()) << log.Dump();
}

TEST_F(GUISkinScriptTest, CursorFlashSpeedOfTheSettings)
{
    CallStatic(Probes(), "CursorFlashSpeedSetting");
}

TEST_F(GUISkinScriptTest, ContentsStartEmpty)
{
    Texture2D* texture = MakeSolidTexture(2, ColorRGBAf(1, 1, 1, 1));
    void* arguments[1] = {ObjectToMonoObjectImpl(texture)};
    CallStatic(Probes(), "ContentsStartEmpty", 1, arguments);
}

TEST_F(GUISkinScriptTest, ScratchContentsAreSharedAndOnlyTheGivenMembersChange)
{
    Texture2D* one = MakeSolidTexture(2, ColorRGBAf(1, 1, 1, 1));
    Texture2D* two = MakeSolidTexture(2, ColorRGBAf(0, 0, 0, 1));
    void* arguments[2] = {ObjectToMonoObjectImpl(one), ObjectToMonoObjectImpl(two)};
    CallStatic(Probes(), "ScratchContentsAreReused", 2, arguments);
    CallStatic(Probes(), "ScratchArraysAreNewContents", 2, arguments);
}

TEST_F(GUISkinScriptTest, HintHashIsZeroWithoutTextAndOtherwise37TimesTheTextsHash)
{
    CallStatic(Probes(), "HintHashes");
}

TEST_F(GUISkinScriptTest, OffsetAndStateArithmetic)
{
    CallStatic(Probes(), "OffsetArithmetic");
}

TEST_F(GUISkinScriptTest, BlankStyleIsOneAppliedStyle)
{
    MonoObject* blank = CallStatic(Probes(), "Blank");
    const GUIStyle* style = RecordOf(blank);
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(1, style->m_Clipping);
}

// Every change through a state's or an offset's setter is in the record at
// once; `style` is a new style or one loaded from data.
void ExpectPartsReachTheRecord(MonoObject* managed)
{
    Texture2D* background = MakeSolidTexture(2, ColorRGBAf(1, 1, 1, 1));
    void* arguments[2] = {managed, ObjectToMonoObjectImpl(background)};
    CallStatic(Probes(), "RestyleThroughTheParts", 2, arguments);
    const GUIStyle* style = RecordOf(managed);
    ASSERT_NE(nullptr, style);
    const GUIStyleState* states[8] = {&style->m_Normal,   &style->m_Hover,   &style->m_Active,   &style->m_Focused,
                                      &style->m_OnNormal, &style->m_OnHover, &style->m_OnActive, &style->m_OnFocused};
    for (int i = 0; i < 8; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ColorRGBAf(0.125F * i, 0.5F, 1.0F - 0.125F * i, 1.0F), states[i]->m_TextColor);
        EXPECT_EQ(i % 2 == 0 ? background->GetInstanceID() : 0, states[i]->m_Background.GetInstanceID());
    }
    const RectOffset* offsets[4] = {&style->m_Border, &style->m_Padding, &style->m_Margin, &style->m_Overflow};
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(10 * i + 1, offsets[i]->left);
        EXPECT_EQ(10 * i + 2, offsets[i]->right);
        EXPECT_EQ(10 * i + 3, offsets[i]->top);
        EXPECT_EQ(10 * i + 4, offsets[i]->bottom);
    }
}

TEST_F(GUISkinScriptTest, StateAndOffsetSettersReapplyANewStyle)
{
    MonoObject* style = CallStatic(Probes(), "NewStyle");
    ASSERT_NE(nullptr, style);
    ExpectPartsReachTheRecord(style);
}

// ---------------------------------------------------------------------------
// The data builder's default skin, loaded from a built-in resource file.

// Writes the builder's skin, its images and a font into a resource file of
// its own and binds it, and the skin's script, where the engine looks for the
// built-in resources.
class BuiltinSkinFile
{
public:
    explicit BuiltinSkinFile(SkinScriptAsset& script)
    {
        MakeBuiltinSkinData(kSkinFontFileID, m_Skin);

        SerializedFileWriter writer;
        std::vector<Object*> written;
        size_t count = 0;
        const BuiltinSkinTextureRecipe* recipes = GetBuiltinSkinTextureRecipes(count);
        for (size_t i = 0; i < count; i++)
        {
            Texture2D* texture = MakeBuiltinSkinTexture(recipes[i]);
            EXPECT_NE(nullptr, texture) << recipes[i].name;
            if (texture == nullptr)
                continue;
            written.push_back(texture);
            writer.AddObject(*texture, recipes[i].fileID);
        }
        Font* font = MakeFont(nullptr);
        written.push_back(font);
        writer.AddObject(*font, kSkinFontFileID);
        writer.AddObjectData(ClassID(MonoBehaviour), m_Skin.tree, m_Skin.data, kBuiltinSkinFileID);
        const std::string path = m_Temp / "torvu default resources";
        m_Written = writer.WriteToFile(path, SerializedFileWriter::kLittleEndian);
        EXPECT_TRUE(m_Written);
        for (Object* object : written)
            DestroyObject(object);

        if (GetPersistentManager() == nullptr)
            m_OwnPersistentManager.reset(new PathNamePersistentManager(0, 2));
        GetPersistentManager()->SetPathRemap(kResourcePath, path);
        script.MakePersistentAt(kBuiltinSkinScriptFileID, kResourcePath);
    }

    ~BuiltinSkinFile()
    {
        if (PersistentManager* persistent = GetPersistentManager())
        {
            persistent->UnloadStream(kResourcePath);
            persistent->SetPathRemap("", "");
        }
        m_OwnPersistentManager.reset();
    }

    // The object at the file ID, loaded on first use.
    Object* Load(int fileID)
    {
        return PPtr<Object>(GetPersistentManager()->GetInstanceIDFromPathAndFileID(kResourcePath, fileID));
    }

    const BuiltinSkinData& Data() const { return m_Skin; }
    bool Written() const { return m_Written; }

private:
    TempFolder m_Temp{"torvu-skin"};
    BuiltinSkinData m_Skin;
    bool m_Written = false;
    std::unique_ptr<PathNamePersistentManager> m_OwnPersistentManager;
};

// Where the trees first differ, with the path of field names down to it;
// empty when they give the same bytes the same meaning, node for node.
std::string FirstTreeDifference(const TypeTree& expected, const TypeTree& actual, const std::string& path)
{
    const std::string here = path + "/" + expected.m_FieldName;
    if (expected.m_FieldName != actual.m_FieldName || expected.m_TypeName != actual.m_TypeName ||
        expected.m_ByteSize != actual.m_ByteSize || expected.m_IsArray != actual.m_IsArray ||
        expected.m_MetaFlags != actual.m_MetaFlags || expected.m_Index != actual.m_Index ||
        expected.m_Version != actual.m_Version || expected.m_Children.size() != actual.m_Children.size())
    {
        std::string expectedNode;
        std::string actualNode;
        TypeTree expectedLeaf = expected;
        TypeTree actualLeaf = actual;
        expectedLeaf.m_Children.clear();
        actualLeaf.m_Children.clear();
        expectedLeaf.DebugPrint(expectedNode);
        actualLeaf.DebugPrint(actualNode);
        return here + " (" + std::to_string(expected.m_Children.size()) + " children)\n  builder: " + expectedNode +
               "  engine: " + actualNode + " (" + std::to_string(actual.m_Children.size()) + " children)";
    }
    TypeTree::const_iterator e = expected.m_Children.begin();
    TypeTree::const_iterator a = actual.m_Children.begin();
    for (; e != expected.m_Children.end(); ++e, ++a)
    {
        const std::string difference = FirstTreeDifference(*e, *a, here);
        if (!difference.empty())
            return difference;
    }
    return std::string();
}

class GUISkinResourceTest : public GUISkinScriptTest
{
protected:
    void SetUp() override
    {
        GUISkinScriptTest::SetUp();
        m_File.reset(new BuiltinSkinFile(*m_Script));
        ASSERT_TRUE(m_File->Written());
    }

    void TearDown() override
    {
        // The loaded objects go before the file is unbound.
        m_Made.reset();
        m_File.reset();
        GUISkinScriptTest::TearDown();
    }

    std::unique_ptr<BuiltinSkinFile> m_File;
};

TEST_F(GUISkinResourceTest, TheBuildersSkinHasTheLayoutTheEngineGenerates)
{
    LogCapture log;
    Object* skin = m_File->Load(kBuiltinSkinFileID);
    ASSERT_NE(nullptr, skin);
    ASSERT_TRUE(skin->IsDerivedFrom(ClassID(MonoBehaviour)));
    EXPECT_EQ(0U, log.Count()) << log.Dump();
    ASSERT_NE(nullptr, static_cast<MonoBehaviour*>(skin)->GetInstance()) << "the skin has its script instance";

    TypeTree generated;
    GenerateTypeTree(*skin, generated, kSerializedFileTypeTree);
    EXPECT_EQ("", FirstTreeDifference(m_File->Data().tree, generated, ""));
}

TEST_F(GUISkinResourceTest, LoadedSkinHasItsStylesAppliedToTheirRecords)
{
    LogCapture log;
    Object* skin = m_File->Load(kBuiltinSkinFileID);
    ASSERT_NE(nullptr, skin);
    Object* button = m_File->Load(kButtonImage);
    Object* buttonHover = m_File->Load(kButtonHoverImage);
    Object* box = m_File->Load(kBoxImage);
    Object* font = m_File->Load(kSkinFontFileID);
    ASSERT_TRUE(button != nullptr && buttonHover != nullptr && box != nullptr && font != nullptr);
    EXPECT_EQ("GameSkin/button.png", std::string(button->GetName()));

    MonoObject* managed = ObjectToMonoObjectImpl(skin);
    ASSERT_NE(nullptr, managed);
    void* arguments[5] = {managed, ObjectToMonoObjectImpl(button), ObjectToMonoObjectImpl(buttonHover),
                          ObjectToMonoObjectImpl(box), ObjectToMonoObjectImpl(font)};
    CallStatic(Probes(), "LoadedSkinHasItsStyles", 5, arguments);
    EXPECT_EQ(0U, log.Count()) << log.Dump();

    // Reading the styles applied them: the records hold what the data says.
    void* skinArgument[1] = {managed};
    const GUIStyle* style = RecordOf(CallStatic(Probes(), "PushButtonOf", 1, skinArgument));
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(button->GetInstanceID(), style->m_Normal.m_Background.GetInstanceID());
    EXPECT_EQ(buttonHover->GetInstanceID(), style->m_Hover.m_Background.GetInstanceID());
    EXPECT_EQ(0, style->m_Focused.m_Background.GetInstanceID());
    EXPECT_EQ(6, style->m_Border.left);
    EXPECT_EQ(6, style->m_Border.bottom);
    EXPECT_EQ(6, style->m_Padding.left);
    EXPECT_EQ(3, style->m_Padding.top);
    EXPECT_EQ(4, style->m_Padding.bottom);
    EXPECT_EQ(4, style->m_Margin.right);
    EXPECT_EQ(4, style->m_Alignment);
    EXPECT_EQ(1, style->m_Clipping);
    EXPECT_EQ(0, style->m_Font.GetInstanceID());
    EXPECT_FLOAT_EQ(1.0F, style->m_Hover.m_TextColor.r);

    const GUIStyle* panel = RecordOf(CallStatic(Probes(), "PanelOf", 1, skinArgument));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(box->GetInstanceID(), panel->m_Normal.m_Background.GetInstanceID());
    EXPECT_EQ(1, panel->m_Alignment);
}

TEST_F(GUISkinResourceTest, StateAndOffsetSettersReapplyALoadedStyle)
{
    Object* skin = m_File->Load(kBuiltinSkinFileID);
    ASSERT_NE(nullptr, skin);
    void* skinArgument[1] = {ObjectToMonoObjectImpl(skin)};
    MonoObject* button = CallStatic(Probes(), "PushButtonOf", 1, skinArgument);
    ASSERT_NE(nullptr, button);
    ExpectPartsReachTheRecord(button);
}

// ---------------------------------------------------------------------------
// Drawing with control IDs, and the loaded skin drawn, on a headless frame
// (GUI y runs down from the top of the 64 x 64 surface).

class GUISkinFrameTest : public GUIFrameTest
{
protected:
    void SetUp() override
    {
        GUIFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Script.reset(new SkinScriptAsset);
        m_File.reset(new BuiltinSkinFile(*m_Script));
        m_DrawScript = AddScriptAsset(TestsAssembly(), "GUISkinDrawScript");
        ASSERT_NE(m_DrawScript, nullptr);
    }

    void TearDown() override
    {
        for (const char* name : {"skin", "font", "red", "green", "blue", "white", "failure", "errorStyleName"})
            SetStatic(name, nullptr);
        int scene = 0;
        SetStatic("scene", &scene);
        GUIFrameTest::TearDown();
        RemoveScriptAsset(m_DrawScript);
        m_File.reset();
        m_Script.reset();
    }

    MonoClass* ScriptClass() { return TestsAssembly().GetClass("GUISkinDrawScript"); }

    void SetStatic(const char* name, void* value) { SetProbeStatic(ScriptClass(), name, value); }

    // The script's failure, where a check of its pass failed.
    MonoObject* Failure() { return GetProbeStaticObject(ScriptClass(), "failure"); }

    std::unique_ptr<SkinScriptAsset> m_Script;
    std::unique_ptr<BuiltinSkinFile> m_File;
    MonoScript* m_DrawScript = nullptr;
};

TEST_F(GUISkinFrameTest, ControlIDsChooseTheDrawnStateAndTheLoadedSkinServesNames)
{
    Object* skin = m_File->Load(kBuiltinSkinFileID);
    ASSERT_NE(nullptr, skin);
    SetStatic("skin", ObjectToMonoObjectImpl(skin));
    SetStatic("font", ObjectToMonoObjectImpl(MakeFont(MakeSolidTexture(4, ColorRGBAf(1, 1, 1, 1)))));
    SetStatic("red", ObjectToMonoObjectImpl(MakeSolidTexture(4, ColorRGBAf(1, 0, 0, 1))));
    SetStatic("green", ObjectToMonoObjectImpl(MakeSolidTexture(4, ColorRGBAf(0, 1, 0, 1))));
    SetStatic("blue", ObjectToMonoObjectImpl(MakeSolidTexture(4, ColorRGBAf(0, 0, 1, 1))));
    SetStatic("white", ObjectToMonoObjectImpl(MakeSolidTexture(4, ColorRGBAf(1, 1, 1, 1))));
    void* arguments[1] = {MonoStringNew("Skin GUI")};
    ASSERT_NE(nullptr, CallStatic(ScriptClass(), "AddTo", 1, arguments));

    const int before = GetProbeStaticInt(ScriptClass(), "repaints");
    LogCapture log;
    ClearTo(0, 0, 0);
    GUIManagerRepaint();
    EXPECT_EQ(before + 1, GetProbeStaticInt(ScriptClass(), "repaints"));
    MonoObject* failure = Failure();
    ASSERT_EQ(nullptr, failure) << ManagedText(failure);
    EXPECT_EQ(0, GUIClip::GetStackDepth()) << "the pass ended";
    // The one unknown name the script asked for.
    ASSERT_EQ(1U, log.Count()) << log.Dump();
    EXPECT_EQ("Unable to find the style 'nothing here' in the skin 'GameSkin' during the event Repaint",
              log.Entries()[0].message);
    // Raising fails the test.
    CallStatic(ScriptClass(), "NamesOutsideAPass");

    const RGB yellow = {{255, 255, 0}};
    // Row 1: hovered; not under the pointer; under the pointer while another
    // control holds the mouse; holding the mouse with the pointer over it;
    // holding it with the pointer elsewhere.
    ExpectGuiPixel(8, 8, kGreen);
    ExpectGuiPixel(20, 8, kRed);
    ExpectGuiPixel(32, 8, kRed);
    ExpectGuiPixel(44, 8, kBlue);
    ExpectGuiPixel(56, 8, kRed);
    ExpectGuiPixel(14, 8, kBlack);
    // Row 2: focused; focused outside the focused window; hovered and
    // focused; hovered while another control is focused.
    ExpectGuiPixel(8, 24, kWhite);
    ExpectGuiPixel(20, 24, kRed);
    ExpectGuiPixel(32, 24, kWhite);
    ExpectGuiPixel(44, 24, kGreen);
    // Row 3: the cursor of an empty text, at the content's left edge, in the
    // skin's cursor colour (a period of 0: never blinking).
    ExpectGuiPixel(6, 44, yellow);
    ExpectGuiPixel(9, 44, kBlack);
}

TEST_F(GUISkinFrameTest, LoadedSkinDrawsWithItsImages)
{
    Object* skin = m_File->Load(kBuiltinSkinFileID);
    ASSERT_NE(nullptr, skin);
    SetStatic("skin", ObjectToMonoObjectImpl(skin));
    int scene = 1;
    SetStatic("scene", &scene);
    void* arguments[1] = {MonoStringNew("Skin GUI")};
    ASSERT_NE(nullptr, CallStatic(ScriptClass(), "AddTo", 1, arguments));

    LogCapture log;
    ClearTo(0, 0, 0);
    GUIManagerRepaint();
    MonoObject* failure = Failure();
    ASSERT_EQ(nullptr, failure) << ManagedText(failure);
    EXPECT_EQ(0U, log.Count()) << log.Dump();

    // The middle rows of the button image are stretched across: its gradient
    // at half height, nearly opaque, on black; the hovered image is lighter.
    const Pixel normal = ReadPixel(30, kSize - 1 - 20);
    const Pixel hovered = ReadPixel(30, kSize - 1 - 46);
    EXPECT_NEAR(70, normal[0], 12);
    EXPECT_NEAR(normal[0], normal[2], 8) << "a grey";
    EXPECT_GT(hovered[0], normal[0] + 10);
    // The outline is lighter than the fill, the rounded corner nearly empty,
    // and nothing is drawn beside the button.
    EXPECT_GT(ReadPixel(10, kSize - 1 - 20)[0], normal[0] + 30);
    ExpectGuiPixel(10, 10, kBlack, 40);
    ExpectGuiPixel(55, 20, kBlack);
}
} // namespace

} // namespace gui_skin_tests
