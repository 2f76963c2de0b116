/*
 * Checks what C# sees of GUI texts, layers, fonts, materials and events against the native objects
 * behind them. The names in kScriptCases run as C# methods through RunScriptCase, while the other
 * tests call static methods of GUIElementProbes and inspect the native side themselves, using
 * NativeOf to get from a wrapper to its object. Both fixture classes hold a GUIScriptFixture,
 * which binds a built-in font before the test body and removes it afterwards. The event tests read
 * and write a managed event's memory directly as an InputEvent through RecordOf, which is valid
 * only as long as the layout checked by GUIEventRecord holds.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GUI/GUILayer.h"
#include "Runtime/GUI/GUIText.h"
#include "Runtime/GUI/GUITextureDrawing.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/GUIScriptTestSupport.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The GUI element, text, texture and layer rows, Gizmos and the event's
// support rows, driven from C# in GUIElementTests.dll
// (Tests/Export/Managed/GUIElementTests.cs), which runs against the engine
// assembly as scripts do.

namespace gui_element_bindings_tests
{
#ifdef GUI_ELEMENT_TESTS_AOT_MODULE
// The macro expands to the module's symbol name. C linkage keeps the enclosing namespace out of
// that symbol, so it still links to the global one.
extern "C" void* GUI_ELEMENT_TESTS_AOT_MODULE;
#endif

using Torvu::Material;

namespace
{
// The assembly object is a function-local static, so it is created by the first test that asks for
// it and then shared by the whole process, not created during static initialisation.
ScriptTestAssembly& TestsAssembly()
{
#ifdef GUI_ELEMENT_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(GUI_ELEMENT_TESTS_ASSEMBLY, "GUIElementTests.dll", GUI_ELEMENT_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(GUI_ELEMENT_TESTS_ASSEMBLY, "GUIElementTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Probes()
{
    return TestsAssembly().GetClass("GUIElementProbes");
}

// Used twice, for the catalogue entry and for the object's place in the resource file. The two
// must agree, or a lookup by name would lead to an id with no font behind it.
const int kBuiltinFontFileID = 10102;
const char kBuiltinMaterialName[] = "Builtin Font Material";

// The GUI texture shaders are made once, before any test counts the objects
// it made. Without a device here their compilation may report that they
// cannot run; that is not the scripts' doing.
bool PrepareGuiShaders()
{
    Facetlang::InitFacetlang();
    LogCapture log;
    InitializeGuiShaders();
    return true;
}

// The built-in font, with a material of its own, bound where the built-in
// resource file holds it; unbound and destroyed afterwards, and the catalogue
// left as it was found (a name without an object behind it would be reported
// by every later lookup in the process).
class BuiltinFontBinding
{
public:
    BuiltinFontBinding()
        : m_CatalogueBefore(GetBuiltinResourceManager())
    {
        BuiltinResourceManager& builtins = GetBuiltinResourceManager();
        if (builtins.GetResources().count(kBuiltinFontName) == 0)
            builtins.RegisterResource(kBuiltinFontFileID, kBuiltinFontName, "Font");
        // A manager is made only when the process has none. The binding below goes through
        // GetPersistentManager again, so it depends on the new manager having become the current
        // one.
        if (GetPersistentManager() == nullptr)
            m_OwnPersistentManager.reset(new PathNamePersistentManager(0, 2));

        Material* material = static_cast<Material*>(Object::Produce(ClassID(Material)));
        material->SetName(kBuiltinMaterialName);
        m_MaterialID = material->GetInstanceID();
        m_Font = MakeTestGUIFont(nullptr, "a", kBuiltinFontName);
        m_Font->SetMaterial(PPtr<Material>(material));
        m_FontID = m_Font->GetInstanceID();
        GetPersistentManager()->MakeObjectPersistentAtFileID(m_FontID, kBuiltinFontFileID, kResourcePath);
    }

    ~BuiltinFontBinding()
    {
        // This comes first because the current manager may be the one owned here, which is reset
        // further down.
        GetPersistentManager()->MakeObjectUnpersistent(m_FontID, kDontDestroyFromFile);
        // Objects are looked up again by instance id instead of through m_Font, so one that is
        // already gone is skipped and not destroyed a second time.
        if (Object* font = Object::IDToPointer(m_FontID))
            DestroyObject(font);
        if (Object* material = Object::IDToPointer(m_MaterialID))
            DestroyObject(material);
        m_OwnPersistentManager.reset();
        GetBuiltinResourceManager() = m_CatalogueBefore;
    }

    Font* GetFont() const { return m_Font; }

private:
    // A copy by value, taken in the initialiser list before the constructor body can register the
    // font name. Assigning it back therefore drops an entry added here and keeps one that was
    // there before.
    BuiltinResourceManager m_CatalogueBefore;
    std::unique_ptr<PathNamePersistentManager> m_OwnPersistentManager;
    Font* m_Font = nullptr;
    int m_FontID = 0;
    int m_MaterialID = 0;
};

// What every test here has: the GUI shaders made, the built-in font bound,
// and the game objects, materials and fonts a test made destroyed after it.
class GUIScriptFixture
{
public:
    GUIScriptFixture()
        : m_ShadersReady(PrepareGuiShaders())
    {
    }

private:
    // Only the initialiser matters. As the first member it makes the shaders before the font is
    // bound and before the trackers below are constructed.
    bool m_ShadersReady;
    BuiltinFontBinding m_Builtin;
    // Members are destroyed in reverse order: game objects first, then materials, then fonts, and
    // the built-in font's binding last. Elements are thus gone before the materials and fonts they
    // refer to.
    DestroyNewObjectsOf m_Fonts{ClassID(Font)};
    DestroyNewObjectsOf m_Materials{ClassID(Material)};
    DestroyNewGameObjects m_GameObjects;

public:
    Font* GetBuiltinFont() const { return m_Builtin.GetFont(); }
};

// Each name is a method of the C# class GUIElementTests. GUIElementScriptList checks this table
// against the assembly, so a test added in C# needs a row here too.
const ScriptCase kScriptCases[] = {
    {"TextRoundTrips", {}},
    {"SixteenBitSettingsReadBackSignExtended", {}},
    {"FloatSettingsAndPixelOffsetRoundTrip", {}},
    {"TextureSettingsRoundTrip", {}},
    {"ScreenRectAndHitTestWithoutCamera", {}},
    {"ScreenRectAndHitTestWithCamera", {}},
    {"GizmosKeepNoState", {}},
    {"EventSupportMembersAreNotPublic", {}},
    {"CopyingFromOrToNullDoesNothing", {}},
    {"NullElementsRaise", {}},
    {"DestroyedElementsRaise", {}},
};

// GoogleTest constructs a new fixture object for each case, so the built-in font is bound and
// released once per row.
class GUIElementScript : public ::testing::TestWithParam<ScriptCase>
{
protected:
    GUIScriptFixture m_Fixture;
};

class GUIElementScriptTest : public ::testing::Test
{
protected:
    GUIScriptFixture m_Fixture;
};

// Goes from the wrapper to its instance id and from there to the live object, checking the class
// on the way. EXPECT is used because ASSERT needs a function returning void, so callers must test
// the result for null themselves.
template<class T>
T* NativeOf(MonoObject* managed)
{
    EXPECT_NE(nullptr, managed);
    if (managed == nullptr)
        return nullptr;
    Object* object = Object::IDToPointer(GetWrapperInstanceID(managed));
    EXPECT_TRUE(object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()));
    return static_cast<T*>(object);
}

// A managed event made by its public constructor.
MonoObject* NewEvent()
{
    MonoObject* event = mono_object_new(mono_domain_get(), GetEngineClass("Event"));
    mono_runtime_object_init(event);
    return event;
}

// The record starts right after the MonoObject header. The reference points into the managed
// object itself, so the event has to stay alive for as long as it is used.
InputEvent& RecordOf(MonoObject* event)
{
    return *reinterpret_cast<InputEvent*>(reinterpret_cast<char*>(event) + sizeof(MonoObject));
}

// Reads the text through the managed side, so it covers the conversion to a C# string and not just
// the native bytes.
std::string TextOf(MonoObject* event)
{
    void* arguments[1] = {event};
    return ToUtf8(reinterpret_cast<MonoString*>(CallStatic(Probes(), "EventText", 1, arguments)));
}
} // namespace

TEST_P(GUIElementScript, Passes)
{
    RunScriptCase(TestsAssembly().GetClass("GUIElementTests"), GetParam(), ClassID(GameObject));
}

INSTANTIATE_TEST_SUITE_P(GUIElementTests, GUIElementScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(GUIElementScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(TestsAssembly().GetClass("GUIElementTests"), kScriptCases);
}

TEST_F(GUIElementScriptTest, MaterialOfAFontWithoutMaterialIsTheElementsOwnCopy)
{
    Font* font = MakeTestGUIFont(nullptr, "a", "no material");
    MonoString* builtinName = mono_string_new(mono_domain_get(), kBuiltinMaterialName);
    void* arguments[2] = {ObjectToMonoObjectImpl(font), builtinName};
    LogCapture log;
    GUIText* text = NativeOf<GUIText>(CallStatic(Probes(), "MaterialOfAFontWithoutMaterial", 2, arguments));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // The text starts from the built-in font's material but must not hand out that shared object.
    // It gets a copy named "Builtin Font Material (Instance)", whose owner is the text's own
    // instance id.
    Material* own = text->GetMaterialReference();
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(std::string(kBuiltinMaterialName) + " (Instance)", own->GetName());
    EXPECT_EQ(text->GetInstanceID(), own->GetOwner());
    EXPECT_EQ(own, text->GetMaterial());
    // The built-in material itself is left as it was.
    EXPECT_EQ(std::string(kBuiltinMaterialName), m_Fixture.GetBuiltinFont()->GetMaterial()->GetName());
    // Only the material falls back; the element keeps the font it was given.
    EXPECT_EQ(font->GetInstanceID(), text->GetFontReference().GetInstanceID());
}

TEST_F(GUIElementScriptTest, MaterialOfItsOwnMaterialIsCopiedOnce)
{
    Material* material = static_cast<Material*>(Object::Produce(ClassID(Material)));
    material->SetName("Shared");
    void* arguments[1] = {ObjectToMonoObjectImpl(material)};
    GUIText* text = NativeOf<GUIText>(CallStatic(Probes(), "MaterialOfItsOwnMaterial", 1, arguments));
    ASSERT_NE(nullptr, text);
    Material* own = text->GetMaterialReference();
    ASSERT_NE(nullptr, own);
    // The shared material must stay unowned (owner 0) while the text holds a separate copy
    // carrying its id.
    EXPECT_NE(material, own);
    EXPECT_EQ(text->GetInstanceID(), own->GetOwner());
    EXPECT_EQ(0, material->GetOwner());
}

TEST_F(GUIElementScriptTest, FontFallsBackToTheBuiltinFont)
{
    Font* font = MakeTestGUIFont(nullptr, "a", "own");
    void* arguments[2] = {ObjectToMonoObjectImpl(font), ObjectToMonoObjectImpl(m_Fixture.GetBuiltinFont())};
    // The native side only supplies the two fonts and asserts nothing itself; the comparison is
    // left to the probe.
    CallStatic(Probes(), "FontFallsBackToTheBuiltinFont", 2, arguments);
}

// The scene is built and queried in two managed calls because the pending element list has to be
// applied natively in between.
TEST_F(GUIElementScriptTest, LayerHitsTheNearestElementItSees)
{
    MonoObject* layer = CallStatic(Probes(), "MakeLayerScene");
    ASSERT_NE(nullptr, NativeOf<GUILayer>(layer));
    // The layer sees new elements from its next draw on.
    GUILayer::GetGUIElements().apply_delayed();
    void* arguments[1] = {layer};
    CallStatic(Probes(), "LayerHitsTheNearestElement", 1, arguments);
}

// The managed event's instance data is the native record, field for field.
TEST(GUIEventRecord, ManagedFieldsLieWhereTheRecordHasThem)
{
    struct Field
    {
        const char* name;
        size_t offset;
    };
    // The native state array is spread over single managed fields. With 4-byte floats m_State11
    // must lie 11 * 4 = 44 bytes after m_State0, so padding between them would show.
    const Field fields[] = {
        {"m_Type", offsetof(InputEvent, type)},
        {"m_MousePosition", offsetof(InputEvent, mousePosition)},
        {"m_Delta", offsetof(InputEvent, delta)},
        {"m_State0", offsetof(InputEvent, state)},
        {"m_State11", offsetof(InputEvent, state) + 11 * sizeof(float)},
        {"m_Button", offsetof(InputEvent, button)},
        {"m_Modifiers", offsetof(InputEvent, modifiers)},
        {"m_Pressure", offsetof(InputEvent, pressure)},
        {"m_ClickCount", offsetof(InputEvent, clickCount)},
        {"m_Reserved", offsetof(InputEvent, reserved)},
        {"m_Character", offsetof(InputEvent, character)},
        {"m_KeyCode", offsetof(InputEvent, keycode)},
        {"m_Text", offsetof(InputEvent, text)},
    };
    MonoClass* klass = GetEngineClass("Event");
    ASSERT_NE(nullptr, klass);
    for (const Field& field : fields)
    {
        MonoClassField* managed = mono_class_get_field_from_name(klass, field.name);
        ASSERT_NE(nullptr, managed) << field.name;
        // Mono counts field offsets from the start of the object, header included. With a 16-byte
        // header, a member at offset 8 of the record is expected at 24.
        EXPECT_EQ(sizeof(MonoObject) + field.offset, mono_field_get_offset(managed)) << field.name;
    }
    // Catches an extra managed field after the last one listed, which the offsets alone would
    // miss.
    EXPECT_EQ(sizeof(MonoObject) + sizeof(InputEvent), static_cast<size_t>(mono_class_instance_size(klass)));

    MonoObject* event = NewEvent();
    const InputEvent& record = RecordOf(event);
    EXPECT_EQ(0, record.type);
    EXPECT_EQ(nullptr, record.text);
}

TEST_F(GUIElementScriptTest, CopiedEventsOwnTheirText)
{
    MonoObject* source = NewEvent();
    MonoObject* copy = NewEvent();
    // Keeps both events alive while native code holds them.
    const uint32_t sourceHandle = mono_gchandle_new(source, true);
    const uint32_t copyHandle = mono_gchandle_new(copy, true);

    InputEvent& from = RecordOf(source);
    from.type = InputEvent::kKeyDown;
    from.mousePosition = Vector2f(12, 34);
    from.delta = Vector2f(-1, 2);
    from.state[5] = 0.5F;
    from.modifiers = 3;
    from.clickCount = 2;
    from.character = 0xE9;
    from.keycode = -7;
    // The bytes C3 A9 are the UTF-8 form of U+00E9, the same character as above: (3 << 6) | 0x29 =
    // 0xE9. The hex escape ends there only because "l" is not a hex digit.
    from.SetText("h\xC3\xA9llo");
    // The copy starts with text of its own, so copying has to replace a string and not merely fill
    // in a null.
    RecordOf(copy).SetText("old");

    void* arguments[2] = {source, copy};
    CallStatic(Probes(), "CopyEvent", 2, arguments);
    InputEvent& to = RecordOf(copy);
    EXPECT_EQ(InputEvent::kKeyDown, to.type);
    EXPECT_EQ(Vector2f(12, 34), to.mousePosition);
    EXPECT_EQ(Vector2f(-1, 2), to.delta);
    EXPECT_EQ(0.5F, to.state[5]);
    EXPECT_EQ(3, to.modifiers);
    EXPECT_EQ(2, to.clickCount);
    EXPECT_EQ(0xE9, to.character);
    EXPECT_EQ(-7, to.keycode);
    ASSERT_NE(nullptr, to.text);
    // The contents must match but the pointers must not: each event frees its own text, so a
    // shared string would be freed twice.
    EXPECT_NE(from.text, to.text);
    EXPECT_STREQ("h\xC3\xA9llo", to.text);

    // Changing the copy's text leaves the source's alone.
    to.SetText("changed");
    EXPECT_EQ("h\xC3\xA9llo", TextOf(source));
    EXPECT_EQ("changed", TextOf(copy));

    // Text that is not valid UTF-8 reads as empty.
    to.SetText("\xFF\xFE");
    EXPECT_EQ("", TextOf(copy));

    from.SetText(nullptr);
    to.SetText(nullptr);
    EXPECT_EQ("", TextOf(source));
    // Released last, since from and to point into the events' memory, which may be collected once
    // nothing holds them.
    mono_gchandle_free(sourceHandle);
    mono_gchandle_free(copyHandle);
}

} // namespace gui_element_bindings_tests
