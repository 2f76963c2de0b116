/*
 * Builds the objects, managed state and headless frame that the GUI script tests work with. Font,
 * texture and behaviour makers hand back raw engine objects, which stay alive until the caller or
 * a GUITestObjects instance destroys them. Probe helpers look managed fields up by name through
 * Mono: the setters fail the test when a field is missing, while the getters quietly return zero
 * or null. The frame fixture queues an event, dispatches it, clears and repaints, and tests then
 * compare pixels. Its teardown undoes the setup while the graphics device still exists.
 */
#include "Tests/Export/GUIScriptTestSupport.h"

#include <cstdlib>
#include <sstream>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Graphics/TextureTestSupport.h"

// Called from the initialiser below, where the comma expression runs it during static
// initialisation and then yields true.
void ForceIncludeClass_Font();

namespace
{
// The tests make fonts of their own.
const bool gFontClassLinked = (ForceIncludeClass_Font(), true);
} // namespace

// Before C++17 a static constexpr member needs a definition outside its class once it is bound to
// a reference, as ExpectGuiPixel does with its expected colour.
constexpr GUIFrameTest::RGB GUIFrameTest::kBlack;
constexpr GUIFrameTest::RGB GUIFrameTest::kRed;
constexpr GUIFrameTest::RGB GUIFrameTest::kGreen;
constexpr GUIFrameTest::RGB GUIFrameTest::kBlue;
constexpr GUIFrameTest::RGB GUIFrameTest::kWhite;

Font* MakeTestGUIFont(Texture* glyphs, const char* characters, const char* name)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetName(name);
    font->SetGridFont(false);
    font->SetLineSpacing(12.0F);
    std::vector<Font::CharacterInfo> rects;
    // One rect is made per byte, so a multi-byte UTF-8 character would become several glyphs and a
    // repeated character a repeated rect. An empty string gives a font without glyphs.
    for (const char* c = characters; *c != '\0'; c++)
    {
        Font::CharacterInfo glyph;
        // Going through unsigned char keeps bytes above 127 positive where char is signed: 0xE9
        // becomes 233, not -23.
        glyph.index = static_cast<unsigned char>(*c);
        glyph.uv = Rectf(0, 0, 1, 1);
        // The negative height makes the quad run from y 0 to y -10.
        glyph.vert = Rectf(0, 0, 8, -10);
        glyph.width = 10.0F;
        rects.push_back(glyph);
    }
    font->SetCharacterRects(rects);
    if (glyphs != nullptr)
        font->SetTexture(PPtr<Texture>(glyphs));
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

Texture2D* MakeSolidTexture(int size, const ColorRGBAf& color)
{
    // release() gives up the smart pointer's ownership, so the texture lives until something
    // destroys it explicitly.
    Texture2D* texture = MakeFilledTexture(size, size, kTexFormatARGB32, false, color).release();
    texture->SetFilterMode(kTexFilterNearest);
    texture->UpdateImageData();
    return texture;
}

// Mono takes the address of the data for a value-type field but the object pointer itself for a
// reference field. An int is therefore passed as &value, an object as it is, and nullptr clears a
// reference. The asserts only leave this function; the calling test runs on.
void SetProbeStatic(MonoClass* klass, const char* name, void* value)
{
    ASSERT_NE(klass, nullptr) << name;
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    ASSERT_NE(field, nullptr) << name;
    mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass), field, value);
}

int GetProbeStaticInt(MonoClass* klass, const char* name)
{
    // Stays 0 when the class or field is missing. Mono copies the field's full size into it, so
    // the field must be no wider than an int.
    int value = 0;
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    if (field != nullptr)
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &value);
    return value;
}

MonoObject* GetProbeStaticObject(MonoClass* klass, const char* name)
{
    MonoObject* value = nullptr;
    MonoClassField* field = klass != nullptr ? mono_class_get_field_from_name(klass, name) : nullptr;
    if (field != nullptr)
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &value);
    return value;
}

namespace
{
void SetInstanceField(MonoBehaviour& behaviour, const char* name, void* value)
{
    MonoObject* instance = behaviour.GetInstance();
    ASSERT_NE(instance, nullptr);
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
    ASSERT_NE(field, nullptr) << name;
    mono_field_set_value(instance, field, value);
}
} // namespace

void SetScriptField(MonoBehaviour& behaviour, const char* name, int32_t value)
{
    SetInstanceField(behaviour, name, &value);
}

void SetScriptFlag(MonoBehaviour& behaviour, const char* name, bool value)
{
    // Mono stores a C# bool as a MonoBoolean, so the value is converted before its address is
    // handed over.
    MonoBoolean managed = value ? 1 : 0;
    SetInstanceField(behaviour, name, &managed);
}

std::string ManagedText(MonoObject* text)
{
    // The cast is unchecked: the object must be a managed string.
    return text != nullptr ? ToUtf8(reinterpret_cast<MonoString*>(text)) : std::string("(no text)");
}

std::vector<std::string> TakeProbeLines(MonoClass* probe)
{
    std::vector<std::string> lines;
    std::istringstream text(ManagedText(CallStatic(probe, "TakeLines")));
    // A trailing newline adds no entry: "a\nb\n" gives "a" and "b", and empty text gives no lines.
    // A null result gives the single line "(no text)".
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

MonoBehaviour* AddScriptBehaviour(MonoScript* script, const char* objectName)
{
    Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    gameObject->Reset();
    gameObject->SetName(objectName);
    std::string error;
    Torvu::Component* component = AddComponent(*gameObject, ClassID(MonoBehaviour), script, &error);
    EXPECT_EQ("", error);
    return static_cast<MonoBehaviour*>(component);
}

void RemoveScriptAsset(MonoScript* script)
{
    if (script == nullptr)
        return;
    // The manager's set is cleared of the script before the object is destroyed, so it doesn't
    // keep an entry for a dead script.
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->GetScripts().erase(PPtr<MonoScript>(script));
    DestroyObject(script);
}

bool SendGUIEvent(MonoBehaviour& behaviour, const InputEvent& event)
{
    // The handler works on a copy, so any change it makes to the event doesn't reach the caller.
    InputEvent copy = event;
    return behaviour.DoGUI(copy, false, false, false, 0);
}

bool SendGUIEvent(MonoBehaviour& behaviour, int type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return SendGUIEvent(behaviour, event);
}

SkinScriptAsset::SkinScriptAsset()
{
    MonoManager* manager = GetMonoManagerPtr();
    m_Script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    m_Script->SetName("GUISkin");
    m_Script->Init("", 0, "GUISkin", "Torvu Engine Special", false);
    m_Script->Rebuild(GetEngineClass("GUISkin"), mono_domain_get(), *manager);
    manager->GetScripts().insert(PPtr<MonoScript>(m_Script));
}

SkinScriptAsset::~SkinScriptAsset()
{
    // The file binding is removed first, because it needs the instance ID of a script that is
    // still alive.
    PersistentManager* persistent = GetPersistentManager();
    if (m_Persistent && persistent != nullptr)
        persistent->MakeObjectUnpersistent(m_Script->GetInstanceID(), kDontDestroyFromFile);
    RemoveScriptAsset(m_Script);
}

void SkinScriptAsset::MakePersistentAt(int fileID, const std::string& path)
{
    GetPersistentManager()->MakeObjectPersistentAtFileID(m_Script->GetInstanceID(), fileID, path);
    m_Persistent = true;
}

void GUIFrameTest::SetUp()
{
    HeadlessDeviceTest::SetUp();
    if (HasFatalFailure())
        return;
    Facetlang::InitFacetlang();
    Facetlang::InstallTextureStageHooks();
    TextMeshGenerator2::Flush();
    // The clip texture outlives the devices of earlier tests.
    GUIStyle::GetGUIClipTexture()->Reload();
    // The size is read before it is overwritten below, so that TearDown can put it back.
    const ScreenManager::Resolution surface = GetScreenManager().GetCurrentResolution();
    m_SavedSurface[0] = surface.width;
    m_SavedSurface[1] = surface.height;
    GetScreenManager().SetSurfaceSize(kSize, kSize);
    InstallGUIManagerHooks();
    m_Objects.reset(new GUITestObjects);
}

void GUIFrameTest::TearDown()
{
    // The objects go first, while the hooks are still installed, so that the dispatch that follows
    // can let go of their scripts.
    m_Objects.reset();
    // Scripts leave the manager at its next dispatch.
    GUIManagerSendQueuedEvents();
    UninstallGUIManagerHooks();
    GetScreenManager().SetSurfaceSize(m_SavedSurface[0], m_SavedSurface[1]);
    // Nothing keeps pointing at the materials' shaders once the device is gone.
    if (Torvu::Material* material = GUIStyle::GetGUIMaterial())
        material->SetPassWithShader(0, Shader::GetDefault(), 0);
    if (Torvu::Material* material = GUIStyle::GetGUITextMaterial())
        material->SetPassWithShader(0, Shader::GetDefault(), 0);
    TextMeshGenerator2::Flush();
    HeadlessDeviceTest::TearDown();
}

void GUIFrameTest::SendAndRepaint(const InputEvent& event)
{
    InputEvent copy = event;
    GetGUIManager().QueueEvent(copy);
    GUIManagerSendQueuedEvents();
    // Clearing after the dispatch means the pixels read later come from the repaint alone.
    ClearTo(0, 0, 0);
    GUIManagerRepaint();
}

void GUIFrameTest::SendAndRepaint(int type, float x, float y)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    SendAndRepaint(event);
}

void GUIFrameTest::ExpectGuiPixel(int x, int y, const RGB& expected)
{
    ExpectGuiPixel(x, y, expected, 10);
}

void GUIFrameTest::ExpectGuiPixel(int x, int y, const RGB& expected, int tolerance)
{
    // GUI y counts from the top and ReadPixel's rows from the bottom, so with a kSize of 64, GUI y
    // 8 reads row 55.
    const Pixel pixel = ReadPixel(x, kSize - 1 - y);
    bool near = true;
    // Only red, green and blue are compared. The limit is inclusive: with a tolerance of 10, an
    // expected 255 accepts 245 but not 244.
    for (size_t i = 0; i < 3; i++)
        near = near && std::abs(pixel[i] - expected[i]) <= tolerance;
    EXPECT_TRUE(near) << "GUI pixel (" << x << ", " << y << "): got (" << pixel[0] << ", " << pixel[1] << ", "
                      << pixel[2] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                      << ")";
}
