/*
 * Drives the font's script calls from both sides: a test sets up a native font, hands its managed
 * wrapper to a static C# probe, and then leaves the checking to the probe or reads the native font
 * back. The fixture makes a new font for each test, while the probe assembly is shared between
 * them.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Tests/Export/ScriptTestSupport.h"

void ForceIncludeClass_Font();

// The font's internal calls driven from C# in FontTests.dll
// (Tests/Export/Managed/FontTests.cs), which runs against the engine assembly
// as scripts do.

namespace font_bindings_tests
{
#ifdef FONT_TESTS_AOT_MODULE
extern "C" void* FONT_TESTS_AOT_MODULE;
#endif

namespace
{
// Links the class in before the environment builds the class registry.
const bool gFontClassLinked = (ForceIncludeClass_Font(), true);

// The static is built at the first call, from a running test, because the managed runtime is not
// up during static initialisation.
ScriptTestAssembly& TestsAssembly()
{
#ifdef FONT_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(FONT_TESTS_ASSEMBLY, "FontTests.dll", FONT_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(FONT_TESTS_ASSEMBLY, "FontTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* Probes()
{
    return TestsAssembly().GetClass("FontProbes");
}

class FontScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = static_cast<Font*>(Object::Produce(ClassID(Font)));
        m_Font->Reset();
        m_Font->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Kept beside the pointer because a test may destroy the font itself; TearDown then finds
        // no object under the ID and does not destroy it twice.
        m_FontID = m_Font->GetInstanceID();
    }

    void TearDown() override
    {
        if (Object* font = Object::IDToPointer(m_FontID))
            DestroyObject(font);
        if (Object* material = Object::IDToPointer(m_MaterialID))
            DestroyObject(material);
    }

    Font* m_Font = nullptr;
    int m_FontID = 0;
    int m_MaterialID = 0;
};

TEST_F(FontScriptTest, HasCharacterAsksAboutTheSignedLowByte)
{
    m_Font->SetFontCountX(10);
    m_Font->SetFontCountY(10);
    // A negative start makes the byte's sign matter: 0xE2 is -30 when signed but 226 when
    // unsigned.
    m_Font->SetAsciiStartOffset(-30);
    void* arguments[1] = {ObjectToMonoObjectImpl(m_Font)};
    CallStatic(Probes(), "HasCharacterAsksAboutTheSignedLowByte", 1, arguments);
}

TEST_F(FontScriptTest, MaterialIsStoredByItsInstanceID)
{
    Torvu::Material* material = static_cast<Torvu::Material*>(Object::Produce(ClassID(Material)));
    m_MaterialID = material->GetInstanceID();
    void* arguments[2] = {ObjectToMonoObjectImpl(m_Font), ObjectToMonoObjectImpl(material)};
    CallStatic(Probes(), "MaterialReadsBack", 2, arguments);
    EXPECT_EQ(m_MaterialID, m_Font->GetMaterial().GetInstanceID());
}

TEST_F(FontScriptTest, HackedOffsetIsTheFontsPixelOffset)
{
    float x = 3.5F;
    float y = -4.0F;
    // Objects are passed as their own pointer, value types as the address of a local that must
    // outlive the call.
    void* arguments[3] = {ObjectToMonoObjectImpl(m_Font), &x, &y};
    CallStatic(Probes(), "SetHackedOffset", 3, arguments);
    EXPECT_EQ(Vector2f(3.5F, -4.0F), m_Font->GetPixelOffset());
}

TEST_F(FontScriptTest, DestroyedFontRaises)
{
    // The wrapper has to be taken while the font still exists.
    MonoObject* wrapper = ObjectToMonoObjectImpl(m_Font);
    DestroyObject(m_Font);
    m_Font = nullptr;
    void* arguments[1] = {wrapper};
    CallStatic(Probes(), "DestroyedFontRaises", 1, arguments);
}
} // namespace

} // namespace font_bindings_tests
