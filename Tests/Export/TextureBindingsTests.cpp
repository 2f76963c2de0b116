#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

// The texture classes' internal calls and managed members, driven from C# in
// the test assembly TextureTests.dll (Tests/Export/Managed/TextureTests.cs),
// which runs against the engine assembly as scripts do.

#ifdef TEXTURE_TESTS_AOT_MODULE
extern "C" void* TEXTURE_TESTS_AOT_MODULE;
#endif

namespace
{
MonoImage* gTestsImage = nullptr;

MonoImage* GetTextureTestsImage()
{
    if (gTestsImage != nullptr)
        return gTestsImage;
#ifdef TEXTURE_TESTS_AOT_MODULE
    RegisterExtraMonoModule(TEXTURE_TESTS_AOT_MODULE);
#endif
    MonoAssembly* assembly = LoadAssemblyWrapper(nullptr, 0, TEXTURE_TESTS_ASSEMBLY);
    if (assembly != nullptr)
        gTestsImage = mono_assembly_get_image(assembly);
    return gTestsImage;
}

MonoClass* GetTestsClass(const char* name)
{
    MonoImage* image = GetTextureTestsImage();
    EXPECT_NE(image, nullptr) << "TextureTests.dll did not load";
    return image != nullptr ? mono_class_from_name(image, "TorvuTests", name) : nullptr;
}

std::set<int> LiveTextures()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID(Texture), &ids);
    return std::set<int>(ids.begin(), ids.end());
}

// Destroys the textures a test made, so that every test starts from the same set.
class TextureTest
{
public:
    TextureTest()
        : m_Before(LiveTextures())
    {
    }
    ~TextureTest()
    {
        for (int id : LiveTextures())
        {
            if (m_Before.count(id) == 0)
                DestroyObject(Object::IDToPointer(id));
        }
    }

private:
    std::set<int> m_Before;
};

const char kOutOfBounds[] = "Texture rectangle is out of bounds";
const char kInvalidMip[] = "Invalid mip level";
const char kNotPositive[] = "Width and height must be positive";
const char kOutOfRange[] = "Texture has out of range widht / height";

struct ScriptCase
{
    const char* name;
    // The messages the test logs, in order, all in error mode.
    std::vector<const char*> errors;
};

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

// Failures name the C# test rather than dumping the record's bytes.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextureScript : public ::testing::TestWithParam<ScriptCase>
{
};
} // namespace

TEST_P(TextureScript, Passes)
{
    const ScriptCase& c = GetParam();
    MonoClass* tests = GetTestsClass("TextureTests");
    ASSERT_NE(tests, nullptr);
    MonoMethod* method = mono_class_get_method_from_name(tests, c.name, 0);
    ASSERT_NE(method, nullptr) << c.name;

    TextureTest textures;
    LogCapture log;
    MonoObject* exception = nullptr;
    Invoke(method, nullptr, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << ExceptionClassName(exception) << ": " << ExceptionMessage(exception);

    ASSERT_EQ(log.Count(), c.errors.size()) << log.Dump();
    for (size_t i = 0; i < c.errors.size(); i++)
    {
        EXPECT_EQ(log.Entries()[i].message, c.errors[i]) << "line " << i;
        EXPECT_EQ(log.Entries()[i].mode, kError) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(TextureTests, TextureScript, ::testing::ValuesIn(kScriptCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(TextureScriptList, NamesEveryTestOfTheAssembly)
{
    MonoClass* tests = GetTestsClass("TextureTests");
    ASSERT_NE(tests, nullptr);
    std::set<std::string> listed;
    for (const ScriptCase& c : kScriptCases)
        listed.insert(c.name);
    std::set<std::string> declared;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(tests, &iterator))
    {
        const uint32_t flags = mono_method_get_flags(method, nullptr);
        if ((flags & MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC && (flags & MONO_METHOD_ATTR_STATIC) != 0)
            declared.insert(mono_method_get_name(method));
    }
    EXPECT_EQ(declared, listed) << "a C# test that is not run, or a listed one that is missing";
}

// ---------------------------------------------------------------------------
// The engine side of what the scripts above only see from outside.

namespace
{
// Runs a constructor of the engine class with int/enum/bool arguments.
MonoObject* Construct(const char* className, int count, void** arguments, MonoObject** exception)
{
    MonoClass* klass = GetEngineClass(className);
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
    EXPECT_EQ(ObjectToMonoObjectImpl(texture), wrapper) << "the engine answers with the same wrapper";

    int size = 16;
    format = kTexFormatARGB32;
    mipmap = 0;
    void* cubeArguments[3] = {&size, &format, &mipmap};
    MonoObject* cubeWrapper = Construct("Cubemap", 3, cubeArguments, &exception);
    ASSERT_EQ(exception, nullptr) << ExceptionMessage(exception);
    Cubemap* cube = dynamic_cast<Cubemap*>(GetWrapperCachedPtr(cubeWrapper));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetDataWidth(), 16);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);

    EXPECT_EQ(LiveTextures().size(), before.size() + 2);
}

TEST(TextureBindings, RefusedCreationLeavesNoTextureBehind)
{
    TextureTest textures;
    const std::set<int> before = LiveTextures();
    LogCapture log;

    struct Case
    {
        const char* className;
        int count;
        int side;
        int format;
        const char* message;
    };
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
        MonoObject* wrapper = Construct(c.className, c.count, c.count == 4 ? texture2D : cubemap, &exception);
        EXPECT_EQ(ExceptionClassName(exception), "TorvuEngine.TorvuException") << c.className << " " << c.side;
        EXPECT_EQ(ExceptionMessage(exception), c.message) << c.className << " " << c.side;
        EXPECT_EQ(GetWrapperCachedPtr(wrapper), nullptr) << "the wrapper stays unbound";
        EXPECT_EQ(LiveTextures(), before) << c.className << " " << c.side;
    }
    // The texture says why it refused, except for the compressed format,
    // which is refused before any texture is made.
    EXPECT_EQ(log.CountExact("Texture has out of range widht / height", kError), 1) << log.Dump();
    EXPECT_EQ(log.CountExact("Texture has non-power of two size", kError), 2) << log.Dump();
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
    LogCapture log;
    MonoObject* exception = nullptr;
    MonoObject* answers = Invoke(FindManagedMethod(calls, "Run", 1), nullptr, arguments, &exception);
    ASSERT_EQ(exception, nullptr) << ExceptionClassName(exception) << ": " << ExceptionMessage(exception);
    EXPECT_EQ(ToUtf8(reinterpret_cast<MonoString*>(answers)), "False False False True")
        << "loop, isPlaying, isReadyToPlay, audioClip is null";
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
    EXPECT_EQ(texture->GetDataWidth(), 4) << "the texture is left alone";
}
