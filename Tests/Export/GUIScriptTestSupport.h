#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"

class Font;
class MonoBehaviour;
class MonoScript;
class Texture;
class Texture2D;
struct ColorRGBAf;
struct InputEvent;

// What the GUI script tests of this folder share: a small font, solid
// textures, a probe class's statics and recorded lines, behaviours made from
// a test assembly's scripts, events sent through a script's OnGUI, and a
// headless frame the GUI manager repaints.

// A font whose glyphs are 8 x 10 quads with an advance of 10 and a line
// spacing of 12, one per character of `characters`; drawn with `glyphs`
// where given. The test data has no built-in font.
Font* MakeTestGUIFont(Texture* glyphs, const char* characters = "a", const char* name = "Test Font");

// A size x size texture of one colour, sampled nearest.
Texture2D* MakeSolidTexture(int size, const ColorRGBAf& color);

// A static field of a probe class; a missing field fails the test.
void SetProbeStatic(MonoClass* klass, const char* name, void* value);
// An int static of a probe class (0 where it is missing).
int GetProbeStaticInt(MonoClass* klass, const char* name);
// A reference static of a probe class (null where it is missing).
MonoObject* GetProbeStaticObject(MonoClass* klass, const char* name);
// An int field of a script's instance; a missing field fails the test.
void SetScriptField(MonoBehaviour& behaviour, const char* name, int32_t value);
// A bool field of a script's instance; a missing field fails the test.
void SetScriptFlag(MonoBehaviour& behaviour, const char* name, bool value);

// The text of a managed string; "(no text)" for null.
std::string ManagedText(MonoObject* text);

// The lines the probe's TakeLines() returns (and clears), one per entry.
std::vector<std::string> TakeProbeLines(MonoClass* probe);

// A new game object of that name with a behaviour of the script; null, with
// a failure, where it cannot be added.
MonoBehaviour* AddScriptBehaviour(MonoScript* script, const char* objectName);

// A script asset AddScriptAsset made, forgotten by the script manager and
// destroyed (null is ignored).
void RemoveScriptAsset(MonoScript* script);

// The event through the behaviour's OnGUI (no automatic layout, skin mode 0);
// true when a control used it.
bool SendGUIEvent(MonoBehaviour& behaviour, const InputEvent& event);
bool SendGUIEvent(MonoBehaviour& behaviour, int type, float x, float y);

// The engine's "GUISkin" script asset, known to the script manager while it
// lives, so that scripts can make skins of their own and skins load from data.
class SkinScriptAsset
{
public:
    SkinScriptAsset();
    ~SkinScriptAsset();
    SkinScriptAsset(const SkinScriptAsset&) = delete;
    SkinScriptAsset& operator=(const SkinScriptAsset&) = delete;

    // Bound at the file ID of the file at `path`, where data that refers to
    // the script there finds it; unbound again when this goes.
    void MakePersistentAt(int fileID, const std::string& path);

    MonoScript* Get() const { return m_Script; }

private:
    MonoScript* m_Script = nullptr;
    bool m_Persistent = false;
};

// The objects a GUI test makes, destroyed when it ends.
struct GUITestObjects
{
    DestroyNewObjectsOf textures{ClassID(Texture)};
    DestroyNewObjectsOf fonts{ClassID(Font)};
    DestroyNewObjectsOf behaviours{ClassID(MonoBehaviour)};
    DestroyNewGameObjects gameObjects;
};

// A headless kSize x kSize frame with the GUI manager's hooks installed and
// the screen the size of the surface; events are queued to the GUI manager
// and every frame repaints from them. GUI y runs down from the top.
class GUIFrameTest : public HeadlessDeviceTest
{
protected:
    typedef std::array<int, 3> RGB;

    void SetUp() override;
    void TearDown() override;

    // The event queued and dispatched, then a frame cleared to black and
    // repainted.
    void SendAndRepaint(const InputEvent& event);
    void SendAndRepaint(int type, float x, float y);

    // The pixel at GUI (x, y) is `expected`, each channel within 10 (or
    // within `tolerance`).
    void ExpectGuiPixel(int x, int y, const RGB& expected);
    void ExpectGuiPixel(int x, int y, const RGB& expected, int tolerance);

    static constexpr RGB kBlack = {{0, 0, 0}};
    static constexpr RGB kRed = {{255, 0, 0}};
    static constexpr RGB kGreen = {{0, 255, 0}};
    static constexpr RGB kBlue = {{0, 0, 255}};
    static constexpr RGB kWhite = {{255, 255, 255}};

    std::unique_ptr<GUITestObjects> m_Objects;

private:
    int m_SavedSurface[2] = {0, 0};
};
