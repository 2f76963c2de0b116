/*
 * Checks the texture bindings from two sides: C# tests run as parameterised cases with the log
 * messages they must produce, and native tests call managed constructors and methods directly to
 * inspect the engine objects behind the wrappers. The native tests snapshot the live textures or
 * capture the log before acting, then compare afterwards, so the order of those declarations
 * matters. A tracker object in each native test destroys what it made, even when an assertion ends
 * it early.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The texture classes' internal calls and managed members, driven from C# in
// the test assembly TextureTests.dll (Tests/Export/Managed/TextureTests.cs),
// which runs against the engine assembly as scripts do.

namespace texture_bindings_tests
{
#ifdef TEXTURE_TESTS_AOT_MODULE
// C linkage ties the name to the module's plain symbol although the declaration sits inside a
// namespace.
extern "C" void* TEXTURE_TESTS_AOT_MODULE;
#endif

namespace
{
ScriptTestAssembly& TestsAssembly()
{
#ifdef TEXTURE_TESTS_AOT_MODULE
    static ScriptTestAssembly assembly(TEXTURE_TESTS_ASSEMBLY, "TextureTests.dll", TEXTURE_TESTS_AOT_MODULE);
#else
    static ScriptTestAssembly assembly(TEXTURE_TESTS_ASSEMBLY, "TextureTests.dll", nullptr);
#endif
    return assembly;
}

MonoClass* GetTestsClass(const char* name)
{
    return TestsAssembly().GetClass(name);
}

// Asking for the base class also counts its subclasses, so a Texture2D and a Cubemap both appear
// in the set.
std::set<int> LiveTextures()
{
    return LiveObjectsOf(ClassID(Texture));
}

// Destroys the textures a test made, so that every test starts from the same set.
class TextureTest : public DestroyNewObjectsOf
{
public:
    TextureTest()
        : DestroyNewObjectsOf(ClassID(Texture))
    {
    }
};

const char kOutOfBounds[] = "Texture rectangle is out of bounds";
const char kInvalidMip[] = "Invalid mip level";
const char kNotPositive[] = "Width and height must be positive";
// Spelled exactly as the engine logs it, because expected messages are compared as text; the
// string must change together with the engine's.
const char kOutOfRange[] = "Texture has out of range widht / height";

// A message is listed once for each time it must be logged. InvalidParametersAreRefusedAtCreation,
// for example, expects the size message twice and then the format message, three entries in all.
const ScriptCase kScriptCases[] = {
    {"NewTexture2DHasTheAskedSizeAndFormat", {}},
    {"CompressedFormatsAreRefusedAtCreation", {}},
    {"InvalidParametersAreRefusedAtCreation", {kOutOfRange, kOutOfRange, "TextureFormat is invalid!"}},
    {"PixelsRoundTripInEachFormat", {}},
    {"SetPixelOutsideTheImageRepeatsOrClamps", {}},
    {"BlocksRunRowByRowFromTheirCorner", {}},
    {"RefusedReadsOfSensibleSizeAreAllZeros", {kOutOfBounds, kInvalidMip}},
    {"OversizedReadsAreRefusedBeforeAllocating", {kOutOfBounds, kOutOfBounds, kNotPositive, kNotPositive}},
    {"ShortOrMissingColourArraysWriteNothing",
     {"Array size must be at least width*height", "Array size must be at least width*height"}},
    {"WholeLevelOverloadsCoverTheLevel", {kInvalidMip}},
    {"ApplyRebuildsTheMipChainOnlyWhenAsked", {}},
    {"BilinearReadsBlendNeighbours", {}},
    {"ResizeKeepsOrChangesTheFormat", {"Can't resize to a compressed texture format"}},
    {"EncodeToPNGRoundTripsThroughLoadImage", {}},
    {"EncodeToPNGOfAlpha8IsNull", {"Unsupported image format - the texture needs to be ARGB32 or RGB24"}},
    {"EncodeToPNGOfADestroyedTextureIsNull", {"EncodeToPNG failed: texture is null"}},
    {"DataNoDecoderTakesShowsThePlaceholder", {}},
    {"PackTexturesPlacesEachTextureOnce", {}},
    {"PackTexturesWithExtremeSpacing", {}},
    {"SamplingSettingsReadBack", {}},
    {"GlobalSettingsReadBack", {}},
    {"SizeIsNotSetThroughWidthAndHeight", {}},
    {"DestroyedTexturesRaiseNullReference", {}},
    {"CubemapFacesHoldTheirOwnPixels", {}},
    {"CubemapFacesOutsideTheSixAreRefused",
     {"SetPixel called on an undefined image (valid values are 0 - 5",
      "SetPixel called on an undefined image (valid values are 0 - 5",
      "GetPixel called on an undefined image (valid values are 0 - 5"}},
    {"CubemapSizesArePowersOfTwo", {"Texture has non-power of two size"}},
    {"UnboundMovieTextureRaisesNullReference", {}},
};

class TextureScript : public ::testing::TestWithParam<ScriptCase>
{
};
} // namespace

TEST_P(TextureScript, Passes)
{
    // The base texture class is given for cleanup, so both 2D textures and cubemaps that a script
    // leaves behind are destroyed.
    RunScriptCase(GetTestsClass("TextureTests"), GetParam(), ClassID(Texture));
}

INSTANTIATE_TEST_SUITE_P(TextureTests, TextureScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(TextureScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(GetTestsClass("TextureTests"), kScriptCases);
}

// ---------------------------------------------------------------------------
// The engine side of what the scripts above only see from outside.

namespace
{
// Runs a constructor of the engine class with int/enum/bool arguments.
MonoObject* Construct(const char* className, int count, void** arguments, MonoObject** exception)
{
    MonoClass* klass = GetEngineClass(className);
    // This only allocates the managed object; no constructor runs until the call below. The
    // constructor is looked up by its parameter count, so count must match the length of
    // arguments. The instance is returned even when the constructor raised, which lets a caller
    // check that the wrapper stayed unbound.
    MonoObject* instance = mono_object_new(mono_domain_get(), klass);
    Invoke(FindManagedMethod(klass, ".ctor", count), instance, arguments, exception);
    return instance;
}
} // namespace

TEST(TextureBindings, ConstructorsBindANewEngineTexture)
{
    TextureTest textures;
    const std::set<int> before = LiveTextures();

    int width = 8;
    int height = 4;
    int format = kTexFormatRGB24;
    MonoBoolean mipmap = 1;
    // Mono takes value-type arguments by address, so the array points at the locals, which must
    // outlive the call. The order is that of the constructor's parameters.
    void* arguments[4] = {&width, &height, &format, &mipmap};
    MonoObject* exception = nullptr;
    MonoObject* wrapper = Construct("Texture2D", 4, arguments, &exception);
    ASSERT_EQ(exception, nullptr) << ExceptionMessage(exception);

    Texture2D* texture = dynamic_cast<Texture2D*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(texture, nullptr) << "the wrapper holds the new texture";
    EXPECT_EQ(texture->GetClassID(), ClassID(Texture2D));
    EXPECT_EQ(GetWrapperInstanceID(wrapper), texture->GetInstanceID());
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 4);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_EQ(texture->GetImageCount(), 1);
    // Asking for the wrapper of a texture that already has one must not create a second, or script
    // references to the same texture would differ.
    EXPECT_EQ(ObjectToMonoObjectImpl(texture), wrapper) << "the engine answers with the same wrapper";

    int size = 16;
    format = kTexFormatARGB32;
    mipmap = 0;
    // Format and mipmap are reused with new values. That is harmless to the first texture, whose
    // constructor has already run. A cubemap takes one size for both sides, hence three arguments
    // instead of four.
    void* cubeArguments[3] = {&size, &format, &mipmap};
    MonoObject* cubeWrapper = Construct("Cubemap", 3, cubeArguments, &exception);
    ASSERT_EQ(exception, nullptr) << ExceptionMessage(exception);
    Cubemap* cube = dynamic_cast<Cubemap*>(GetWrapperCachedPtr(cubeWrapper));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDataWidth(), 16);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);

    // One 2D texture and one cubemap were made, and asking for the wrapper again above added
    // nothing.
    EXPECT_EQ(LiveTextures().size(), before.size() + 2);
}

TEST(TextureBindings, RefusedCreationLeavesNoTextureBehind)
{
    TextureTest textures;
    const std::set<int> before = LiveTextures();
    LogCapture log;

    // The count selects both the constructor and the argument layout: 4 passes side as width and
    // height, 3 passes it once as the cubemap's size.
    struct Case
    {
        const char* className;
        int count;
        int side;
        int format;
        const char* message;
    };
    // One row is too large, one has a compressed format, and two are cubemap sizes that are no
    // power of two: 6, and -8, which is negative as well.
    const Case cases[] = {
        {"Texture2D", 4, 20000, kTexFormatARGB32, "Failed to create texture because of invalid parameters."},
        {"Texture2D", 4, 4, kTexFormatDXT5, "Failed to create texture (can't create with compressed format)."},
        {"Cubemap", 3, 6, kTexFormatARGB32, "Failed to create texture because of invalid parameters."},
        {"Cubemap", 3, -8, kTexFormatARGB32, "Failed to create texture because of invalid parameters."},
    };
    for (const Case& c : cases)
    {
        int side = c.side;
        int format = c.format;
        MonoBoolean mipmap = 0;
        void* texture2D[4] = {&side, &side, &format, &mipmap};
        void* cubemap[3] = {&side, &format, &mipmap};
        MonoObject* exception = nullptr;
        // Both arrays point at the same locals, so only the one matching the constructor's
        // parameter count is handed over.
        MonoObject* wrapper = Construct(c.className, c.count, c.count == 4 ? texture2D : cubemap, &exception);
        EXPECT_EQ(ExceptionClassName(exception), "TorvuEngine.TorvuException") << c.className << " " << c.side;
        EXPECT_EQ(ExceptionMessage(exception), c.message) << c.className << " " << c.side;
        EXPECT_EQ(GetWrapperCachedPtr(wrapper), nullptr) << "the wrapper stays unbound";
        // Comparing the IDs rather than the number also catches a texture that was left behind
        // while another one disappeared.
        EXPECT_EQ(LiveTextures(), before) << c.className << " " << c.side;
    }
    // The texture says why it refused, except for the compressed format,
    // which is refused before any texture is made.
    EXPECT_EQ(log.CountExact("Texture has out of range widht / height", kError), 1) << log.Dump();
    EXPECT_EQ(log.CountExact("Texture has non-power of two size", kError), 2) << log.Dump();
    // The total closes the account: one size message from 20000 and two from the cubemaps make
    // three, so the DXT5 row and anything unexpected must have logged nothing.
    EXPECT_EQ(log.Count(), 3u) << log.Dump();
}

TEST(TextureBindings, MovieRowsAnswerForAMovieThatNeverPlays)
{
    // No movie texture is ever made on this device; a wrapper bound to any
    // texture shows what the rows answer once the texture resolves.
    TextureTest textures;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32, 0, 1));
    MonoObject* movie = NewBoundWrapper(GetEngineClass("MovieTexture"), texture);

    MonoClass* calls = GetTestsClass("MovieTextureCalls");
    ASSERT_NE(calls, nullptr);
    void* arguments[1] = {movie};
    // Started after the texture is set up, so only messages from the movie calls are counted.
    LogCapture log;
    MonoObject* exception = nullptr;
    // Run is static, so there is no instance to pass; the movie wrapper travels as its single
    // argument.
    MonoObject* answers = Invoke(FindManagedMethod(calls, "Run", 1), nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr) << ExceptionClassName(exception) << ": " << ExceptionMessage(exception);
    // The four answers arrive as one string in a fixed order, so a mismatch shows which of them
    // changed.
    EXPECT_EQ(ToUtf8(reinterpret_cast<MonoString*>(answers)), "False False False True")
        << "loop, isPlaying, isReadyToPlay, audioClip is null";
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
    EXPECT_EQ(texture->GetDataWidth(), 4) << "the texture is left alone";
}

} // namespace texture_bindings_tests
