/*
 * Exercises render textures from their stored fields through creation to their use by cameras,
 * along with the pool that lends out temporary ones. A test changes the device capabilities, the
 * window or the current camera, asks for a texture or a render, and then checks the return value,
 * the captured log, the recorded GL calls and the pool's counts. Capabilities, pool, render
 * manager and the global enable switch are shared by the whole process, so the fixture puts them
 * back after each test; the tests that count pool entries rely on starting with an empty pool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

// Render textures and the temporary-buffer pool. This device makes no render
// texture object, so every texture here stays uncreated: the refusals of the
// setters while a device object exists cannot be reached, and the tests cover
// the stored values, the checks before the device is asked, and the pool.

namespace render_texture_tests
{
namespace
{
// kTooLarge begins with the text of kCreateFailed, so the tests compare whole messages. A prefix
// match would confuse a size refusal with a failure of the device.
const char kTooLarge[] = "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size";
const char kCreateFailed[] = "RenderTexture.Create failed";
const char kNotTempBuffer[] = "Attempting to release RenderTexture that were not gotten as a temp buffer";

// The texture is destroyed with its owner.
struct TextureDeleter
{
    void operator()(RenderTexture* texture) const { DestroyObject(texture); }
};
typedef std::unique_ptr<RenderTexture, TextureDeleter> TexturePtr;

// Gives a texture with its constructed defaults and no device object; Create is left to the test.
TexturePtr MakeTexture()
{
    return TexturePtr(static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture))));
}

// Instance IDs for objects read from files, clear of those the tests make.
int NextInstanceID()
{
    static int next = 470000;
    next += 2;
    return next;
}

// The file is local, so the object returned has to stand on its own once the file is gone. A
// missing object, or one of another class, comes back as null, which callers assert against.
TexturePtr ReadTexture(const std::vector<std::uint8_t>& bytes)
{
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("rendertexture", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    Object* object = file.ReadObject(1, NextInstanceID(), kCreateObjectDefault);
    return TexturePtr(dynamic_cast<RenderTexture*>(object));
}

// Writes the texture as the sole object of a file, which gives it the file ID 1 that ReadTexture
// asks for.
std::vector<std::uint8_t> WriteTexture(RenderTexture& texture,
                                       SerializedFileWriter::ByteOrder order = SerializedFileWriter::kLittleEndian)
{
    SerializedFileWriter writer;
    EXPECT_EQ(1, writer.AddObject(texture));
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, order));
    return bytes;
}

// A render texture's stored layout written field by field, so that a case
// can store values the setters would not take (a mip-map flag on a device
// without mip-mapped render textures).
struct StoredRenderTexture
{
    // The members start out with the defaults of a new texture. Transfer below must list them in
    // the stored order, with the depth format ahead of the colour format.
    std::string m_Name;
    int m_Width = 256;
    int m_Height = 256;
    int m_DepthFormat = kDepthFormat24;
    int m_ColorFormat = kRTFormatARGB32;
    bool m_IsPowerOfTwo = false;
    bool m_IsCubemap = false;
    bool m_MipMap = false;
    TextureSettings m_TextureSettings;

    static const char* GetTypeString() { return "RenderTexture"; }
    static bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Width);
        TRANSFER(m_Height);
        TRANSFER(m_DepthFormat);
        TRANSFER(m_ColorFormat);
        TRANSFER(m_IsPowerOfTwo);
        TRANSFER(m_IsCubemap);
        TRANSFER(m_MipMap);
        // Three one-byte flags precede this point, so the stream is aligned before the texture
        // settings follow.
        transfer.Align();
        TRANSFER(m_TextureSettings);
    }
};

// The device's capabilities as InitGLES leaves them, whatever a test changed.
class CapsScope
{
public:
    // Setting the maximum size to 0 makes any positive size too large, so creation is refused with
    // kTooLarge until a test raises the limit. It is done on entry as well as on exit, so a test
    // does not depend on what ran before it.
    CapsScope()
    {
        gGraphicsCaps.InitGLES();
        gGraphicsCaps.maxRenderTextureSize = 0;
    }
    ~CapsScope()
    {
        gGraphicsCaps.InitGLES();
        gGraphicsCaps.maxRenderTextureSize = 0;
    }
};

class RenderTextureTest : public RecordedDeviceTest
{
protected:
    // Cleanup runs while the cleared callback is still installed, so a callback set by a test must
    // stay callable after the test body has returned. The current camera is unset before its game
    // object is destroyed, which keeps the render manager from holding a dead camera.
    void TearDown() override
    {
        RenderBufferManager::Cleanup();
        RenderBufferManager::SetTempBuffersClearedCallback(nullptr);
        RenderTexture::SetEnabled(true);
        if (m_Camera != nullptr)
        {
            GetRenderManager().SetCurrentCamera(nullptr);
            DestroyGameObject(*m_Camera);
        }
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        RecordedDeviceTest::TearDown();
    }

    // The current camera over the whole window of the given size.
    Camera& UseCamera(float width, float height)
    {
        // The window is resized on each call, but the camera object is made once and reused, so a
        // second call changes just the size. TearDown destroys the object.
        GetRenderManager().SetWindowRect(Rectf(0, 0, width, height));
        if (m_Camera == nullptr)
            m_Camera = &MakeGameObject("Camera", "Camera");
        Camera& camera = *m_Camera->QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }

    // A fixture member, so the capabilities are reset before SetUp and once more after TearDown
    // has finished.
    CapsScope m_Caps;
    Torvu::GameObject* m_Camera = nullptr;
};
} // namespace

// ---------------------------------------------------------------------------
// The asset and its stored form

TEST_F(RenderTextureTest, NewTextureHasTheDefaultsAndClampWrap)
{
    TexturePtr texture = MakeTexture();
    EXPECT_EQ(256, texture->GetWidth());
    EXPECT_EQ(256, texture->GetHeight());
    EXPECT_EQ(kDepthFormat24, texture->GetDepthFormat());
    EXPECT_EQ(kRTFormatARGB32, texture->GetColorFormat());
    EXPECT_FALSE(texture->GetIsPowerOfTwo());
    EXPECT_FALSE(texture->GetIsCubemap());
    EXPECT_FALSE(texture->GetMipMap());
    EXPECT_EQ(kTexWrapClamp, texture->GetWrapMode());
    EXPECT_FALSE(texture->IsCreated());
    // The dimension follows the flags, not the size: 256 by 256 still counts as a rectangle
    // texture until the power-of-two flag is set, and the cube flag then takes precedence over
    // both.
    EXPECT_EQ(kTexDimRect, texture->GetDimension());
    texture->SetIsPowerOfTwo(true);
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    texture->SetIsCubemap(true);
    EXPECT_EQ(kTexDimCUBE, texture->GetDimension());

    // `live` refers to the class's own list, so the search after the reset sees the removal.
    // `gone` is then a stale pointer, used for comparing addresses and not dereferenced.
    const std::vector<RenderTexture*>& live = RenderTexture::GetLiveTextures();
    EXPECT_NE(live.end(), std::find(live.begin(), live.end(), texture.get()));
    RenderTexture* gone = texture.get();
    texture.reset();
    EXPECT_EQ(live.end(), std::find(live.begin(), live.end(), gone));
}

TEST_F(RenderTextureTest, StoredFieldsPutTheDepthFormatBeforeTheColourFormat)
{
    TexturePtr texture = MakeTexture();
    TypeTree tree;
    GenerateTypeTree(*texture, tree);
    EXPECT_EQ("RenderTexture", tree.m_TypeName);

    struct Field
    {
        const char* name;
        const char* type;
    };
    const Field expected[] = {
        {"m_Name", "string"},     {"m_Width", "int"},       {"m_Height", "int"},
        {"m_DepthFormat", "int"}, {"m_ColorFormat", "int"}, {"m_IsPowerOfTwo", "bool"},
        {"m_IsCubemap", "bool"},  {"m_MipMap", "bool"},     {"m_TextureSettings", "GLTextureSettings"},
    };
    // Asserted before the walk, as a shorter tree would send the iterator past its end.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator child = tree.m_Children.begin();
    for (const Field& field : expected)
    {
        EXPECT_EQ(field.name, child->m_FieldName);
        EXPECT_EQ(field.type, child->m_TypeName) << field.name;
        // Alignment is recorded on the field written just before it, so the last of the three
        // flags carries the mark.
        if (std::string(field.name) == "m_MipMap")
        {
            EXPECT_NE(0, child->m_MetaFlags & kAlignBytesFlag) << "the stream is aligned after the flags";
        }
        ++child;
    }
}

class RenderTextureRoundTrip : public RenderTextureTest,
                               public testing::WithParamInterface<SerializedFileWriter::ByteOrder>
{
};

// The stored values are set to something other than the defaults, except the mip-map flag, which
// this device's setter refuses to turn on. That flag is covered by the cases that write
// StoredRenderTexture directly.
TEST_P(RenderTextureRoundTrip, EveryStoredFieldReadsBack)
{
    TexturePtr texture = MakeTexture();
    texture->SetName("Mirror");
    texture->SetWidth(128);
    texture->SetHeight(64);
    texture->SetDepthFormat(kDepthFormat16);
    texture->SetColorFormat(kRTFormatDepth);
    texture->SetIsPowerOfTwo(true);
    texture->SetIsCubemap(true);
    texture->GetSettings().m_FilterMode = 2;
    texture->GetSettings().m_Aniso = 3;
    texture->GetSettings().m_MipBias = -0.5F;
    texture->GetSettings().m_WrapMode = kTexWrapRepeat;

    LogCapture log;
    TexturePtr read = ReadTexture(WriteTexture(*texture, GetParam()));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_STREQ("Mirror", read->GetName());
    EXPECT_EQ(128, read->GetWidth());
    EXPECT_EQ(64, read->GetHeight());
    EXPECT_EQ(kDepthFormat16, read->GetDepthFormat());
    EXPECT_EQ(kRTFormatDepth, read->GetColorFormat());
    EXPECT_TRUE(read->GetIsPowerOfTwo());
    EXPECT_TRUE(read->GetIsCubemap());
    EXPECT_FALSE(read->GetMipMap());
    EXPECT_EQ(2, read->GetFilterMode());
    EXPECT_EQ(3, read->GetAnisoLevel());
    EXPECT_EQ(-0.5F, read->GetMipMapBias());
    // A depth texture would be switched to clamping by AwakeFromLoad. Repeat surviving here shows
    // that the read itself does not correct anything.
    EXPECT_EQ(kTexWrapRepeat, read->GetWrapMode()) << "as stored, before AwakeFromLoad";
    EXPECT_FALSE(read->IsCreated());
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, RenderTextureRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

TEST_F(RenderTextureTest, LoadedSettingsAreMadeConsistent)
{
    struct Case
    {
        const char* what;
        int width, height, colorFormat;
        bool pot, cube, mipMap;
        int wrap;
        int expectedWidth, expectedHeight;
        bool expectedMipMap;
        int expectedWrap;
    };
    // Power-of-two sizes go to the nearest power: 300 is 44 from 256 and 212 from 512, so it
    // becomes 256, while 384 lies halfway between 256 and 512 and goes up to 512. 0x60000000 is
    // halfway between 2^30 and 2^31, but 2^31 does not fit an int, so it ends at 2^30. For the
    // cube map, the height of 32 gives way to the width of 128.
    const Case cases[] = {
        {"power of two rounds down", 300, 300, kRTFormatARGB32, true, false, false, kTexWrapRepeat, 256, 256, false,
         kTexWrapRepeat},
        {"power of two ties round up", 384, 96, kRTFormatARGB32, true, false, false, kTexWrapRepeat, 512, 128, false,
         kTexWrapRepeat},
        {"npot keeps its size but cannot repeat", 256, 256, kRTFormatARGB32, false, false, false, kTexWrapRepeat, 256,
         256, false, kTexWrapClamp},
        {"depth texture clamps and has no mip maps", 64, 64, kRTFormatDepth, true, false, true, kTexWrapRepeat, 64, 64,
         false, kTexWrapClamp},
        {"cube map is square", 128, 32, kRTFormatARGB32, true, true, false, kTexWrapRepeat, 128, 128, false,
         kTexWrapRepeat},
        {"sizes below one become one", 0, -7, kRTFormatARGB32, false, false, false, kTexWrapClamp, 1, 1, false,
         kTexWrapClamp},
        {"power of two below one becomes one", 0, -7, kRTFormatARGB32, true, false, false, kTexWrapClamp, 1, 1, false,
         kTexWrapClamp},
        {"power of two stops at the largest an int holds", 0x7fffffff, 0x60000000, kRTFormatARGB32, true, false, false,
         kTexWrapClamp, 1 << 30, 1 << 30, false, kTexWrapClamp},
        {"colour texture keeps its mip maps", 64, 64, kRTFormatARGB32, true, false, true, kTexWrapClamp, 64, 64, true,
         kTexWrapClamp},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fields are written directly because the setters would filter some of them, such as
        // the mip-map flag on this device.
        StoredRenderTexture stored;
        stored.m_Width = c.width;
        stored.m_Height = c.height;
        stored.m_DepthFormat = kDepthFormat24;
        stored.m_ColorFormat = c.colorFormat;
        stored.m_IsPowerOfTwo = c.pot;
        stored.m_IsCubemap = c.cube;
        stored.m_MipMap = c.mipMap;
        stored.m_TextureSettings.m_WrapMode = c.wrap;
        TexturePtr read = ReadTexture(WriteStoredObject(stored, "RenderTexture", ClassID(RenderTexture)));
        ASSERT_NE(nullptr, read);
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.expectedWidth, read->GetWidth());
        EXPECT_EQ(c.expectedHeight, read->GetHeight());
        // The flag of a colour texture survives loading even though this device cannot mip-map
        // render textures. On load it is the depth format that removes it, unlike in SetMipMap,
        // which asks the device.
        EXPECT_EQ(c.expectedMipMap, read->GetMipMap());
        EXPECT_EQ(c.expectedWrap, read->GetWrapMode());
    }
}

TEST_F(RenderTextureTest, UVScaleFollowsPowerOfTwoAndTheDevicesPixelCoordinates)
{
    // The pixel-sized scale expected below depends on this device property, so it is asserted
    // first.
    ASSERT_TRUE(device->GetNPOTRenderTexturesUsePixelCoords());
    TexturePtr texture = MakeTexture();
    TextureUserRecord user;
    texture->AddUser(user);
    // Taken after AddUser, so a notification sent on joining does not count towards the changes
    // checked below.
    const int changes = user.changeCount;

    texture->SetWidth(64);
    texture->SetHeight(32);
    EXPECT_EQ(Vector2f(64, 32), texture->GetUVScale()) << "sampled in pixels";
    EXPECT_EQ(Vector2f(1, 1), texture->GetTexelSize());
    EXPECT_EQ(Vector2f(64, 32), user.uvScale) << "users are told";
    EXPECT_LT(changes, user.changeCount);

    // With the flag set, coordinates run from 0 to 1: the scale drops from (64, 32) to (1, 1) and
    // the texel size becomes the reciprocal of the size. The sizes were already powers of two, so
    // the flag alone makes the difference.
    texture->SetIsPowerOfTwo(true);
    texture->UpdateUVScaleAndTexelSize();
    EXPECT_EQ(Vector2f(1, 1), texture->GetUVScale());
    EXPECT_EQ(Vector2f(1.0F / 64, 1.0F / 32), texture->GetTexelSize());
    EXPECT_EQ(Vector2f(1, 1), user.uvScale);
    // `user` is declared after `texture` and so is destroyed first. Without this the texture would
    // still have it registered while being destroyed.
    texture->RemoveUser(user);
}

TEST_F(RenderTextureTest, SettersStoreWhileThereIsNoDeviceObject)
{
    TexturePtr texture = MakeTexture();
    LogCapture log;
    texture->SetDepthFormat(kDepthFormatNone);
    texture->SetColorFormat(kRTFormatDepth);
    texture->SetIsCubemap(true);
    EXPECT_EQ(kDepthFormatNone, texture->GetDepthFormat());
    EXPECT_EQ(kRTFormatDepth, texture->GetColorFormat());
    EXPECT_TRUE(texture->GetIsCubemap());

    // Mip maps need the device's support, which this one lacks.
    texture->SetMipMap(true);
    EXPECT_FALSE(texture->GetMipMap());
    // The same call that was ignored a moment ago is accepted once the capability is on. The
    // refusal is silent, as the log check at the end covers both calls.
    gGraphicsCaps.canMipMapRenderTextures = true;
    texture->SetMipMap(true);
    EXPECT_TRUE(texture->GetMipMap());

    // The marks left by the setters above are cleared, so the next check sees just the effect of
    // the two calls below.
    texture->ClearDirtyMarksInternal();
    texture->SetIsPowerOfTwo(false);
    EXPECT_EQ(0, texture->GetDirtyMarks()) << "no change, no mark";
    texture->SetIsPowerOfTwo(true);
    EXPECT_NE(0, texture->GetDirtyMarks());
    EXPECT_FALSE(texture->IsCreated()) << "not created by the change";
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// ---------------------------------------------------------------------------
// Creating on the device

TEST_F(RenderTextureTest, CreateChecksInOrderAndLogsWhy)
{
    // `what` labels the case in failure output, and the final size is what the texture must report
    // after the failed Create.
    struct Case
    {
        const char* what;
        int width, height;
        bool pot, cube;
        int maxSize;
        const char* message;
        int finalWidth, finalHeight;
    };
    // Flag and size checks come before the size limit. A power-of-two texture that is too large is
    // halved on both sides together: 256 by 1024 with a limit of 64 takes four halvings and ends
    // at 16 by 64. No side goes below 4, so 8 by 256 with a limit of 4 becomes 4 by 4. With a
    // limit under 4, no halving could help, so the size is left alone.
    const Case cases[] = {
        {"pot flag with a npot size", 300, 256, true, false, 1024,
         "RenderTexture.Create failed: width or height is not a power of two", 300, 256},
        {"zero size", 0, 64, false, false, 1024, "RenderTexture.Create failed: width & height must be larger than 0", 0,
         64},
        {"cube map not power of two", 64, 64, false, true, 1024,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height", 64, 64},
        {"cube map not square", 64, 32, true, true, 1024,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height", 64, 32},
        {"plain texture over the maximum (0 on this device)", 256, 256, false, false, 0, kTooLarge, 256, 256},
        {"pot texture with no maximum fails without halving", 256, 256, true, false, 0, kTooLarge, 256, 256},
        {"cube map with a maximum below 4 fails too", 8, 8, true, true, 3, kTooLarge, 8, 8},
        {"pot texture is halved to fit, then the device makes none", 256, 1024, true, false, 64, kCreateFailed, 16, 64},
        {"halving stops at 4 per side", 8, 256, true, false, 4, kCreateFailed, 4, 4},
        {"a fitting texture reaches the device", 64, 64, false, false, 64, kCreateFailed, 64, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The limit has to be in place before Create, and each case uses a new texture because
        // halving changes the stored size.
        gGraphicsCaps.maxRenderTextureSize = c.maxSize;
        TexturePtr texture = MakeTexture();
        texture->SetIsPowerOfTwo(c.pot);
        texture->SetIsCubemap(c.cube);
        texture->SetWidth(c.width);
        texture->SetHeight(c.height);
        LogCapture log;
        EXPECT_FALSE(texture->Create());
        // Exactly one message per failure: a check that fails ends the attempt, so later checks
        // add nothing to the log.
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(c.message, log.Entries()[0].message);
        EXPECT_EQ(kError, log.Entries()[0].mode & kError);
        EXPECT_EQ(texture.get(), log.Entries()[0].context);
        // A halved size stays in the texture even though the device then fails to make it, while a
        // refused texture keeps the size it was given.
        EXPECT_EQ(c.finalWidth, texture->GetWidth());
        EXPECT_EQ(c.finalHeight, texture->GetHeight());
        EXPECT_FALSE(texture->IsCreated());
    }
}

TEST_F(RenderTextureTest, SwitchedOffTexturesAreNotCreatedAndSayNothing)
{
    TexturePtr texture = MakeTexture();
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(RenderTexture::IsEnabled());
    LogCapture log;
    EXPECT_FALSE(texture->Create());
    // Activating would normally try to create the texture. With render textures switched off it
    // must neither do that nor log anything.
    RenderTexture::SetActive(texture.get());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(nullptr, RenderTexture::GetActive());

    RenderTexture::SetEnabled(true);
    EXPECT_TRUE(RenderTexture::IsEnabled());
    // The switch is on again at this point, so the false result below comes from the device
    // capability alone.
    gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures] = false;
    EXPECT_FALSE(RenderTexture::IsEnabled()) << "the device must support them as well";
}

TEST_F(RenderTextureTest, ActivatingATextureThisDeviceCannotMakeLeavesTheScreen)
{
    TexturePtr texture = MakeTexture();
    // Gives the viewport a recognisable width of 3. Clearing the recorded calls afterwards means
    // that a glViewport found later was issued by SetActive.
    device->SetViewport(1, 2, 3, 4);
    gl.Clear();
    LogCapture log;
    RenderTexture::SetActive(texture.get());
    EXPECT_EQ(1, log.CountExact(kTooLarge, kError)) << "it tried to create the texture";
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(-1, RenderTexture::GetActiveFace());
    EXPECT_FALSE(IsRenderTextureActive());
    EXPECT_TRUE(gl.CallsNamed("glViewport").empty()) << "the screen stays as it was";
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(3, viewport[2]);

    log.Clear();
    // Activating nothing, releasing all textures and releasing one that was not created must be
    // harmless and silent.
    RenderTexture::SetActive(nullptr);
    RenderTexture::ReleaseAll();
    texture->Release();
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(RenderTextureTest, GlobalPropertyNamesTheTextureWithAPlainMatrix)
{
    // This fixture does not start the shader runtime in SetUp, so the test does it before asking
    // for the global sheet.
    Facetlang::InitFacetlang();
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    const Facetlang::FastPropertyName name("_RenderTextureTest");
    // A scale other than 1 is stored beforehand, so the identity check below proves that
    // SetGlobalProperty replaced it.
    sheet->GetOrCreateTexEnvProperty(name).SetTextureScale(2.0F, 3.0F);
    ASSERT_FALSE(sheet->GetTexEnv(name)->IsIdentity());

    TexturePtr texture = MakeTexture();
    texture->SetWidth(64);
    texture->SetHeight(32);
    Facetlang::TexEnv* environment = texture->SetGlobalProperty(name);
    ASSERT_NE(nullptr, environment);
    EXPECT_EQ(environment, sheet->GetTexEnv(name));
    EXPECT_EQ(texture->GetInstanceID(), environment->GetTextureID());
    EXPECT_TRUE(environment->IsIdentity());
    EXPECT_EQ(1.0F, environment->GetTextureScaleX());
    // The texel scale is kept apart from the texture scale. It carries the 64 by 32 pixel
    // coordinates of a texture without the power-of-two flag, while the matrix stays the identity.
    EXPECT_EQ(64.0F, environment->GetTexelScaleX()) << "the texture's UV scale reaches the stage";
    EXPECT_EQ(32.0F, environment->GetTexelScaleY());
    // The sheet outlives the texture, which is destroyed when the test returns, so the property is
    // detached from it here.
    sheet->SetTexture(name, nullptr);
}

// ---------------------------------------------------------------------------
// The temporary-buffer pool

TEST_F(RenderTextureTest, SizeCodesAreFractionsOfTheCurrentCamerasViewport)
{
    struct Case
    {
        int width, height;
        int expectedWidth, expectedHeight;
    };
    // A negative size -n means the viewport side divided by n, and a positive size is taken as it
    // is. With a viewport of 320 by 480, -2 gives 160 and 240, and -3 gives 320 / 3 = 106.67,
    // rounded up to 107, and 160. Width and height are resolved separately, so a code and a plain
    // size can be mixed.
    const Case cases[] = {
        {-2, -2, 160, 240}, {-3, -3, 107, 160}, {-1, -4, 320, 120}, {-1, 50, 320, 50}, {64, -2, 64, 240}};
    UseCamera(320, 480);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << ", " << c.height);
        RenderTexture* texture =
            RenderBufferManager::GetTempBuffer(c.width, c.height, kDepthFormat24, kRTFormatARGB32, false, false);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.expectedWidth, texture->GetWidth());
        EXPECT_EQ(c.expectedHeight, texture->GetHeight());
    }
}

TEST_F(RenderTextureTest, TempBuffersAreNamedHiddenAndNotYetCreated)
{
    // The last two arguments are the cube-map flag and the power-of-two flag, in that order, as
    // the checks further down show.
    RenderTexture* a = RenderBufferManager::GetTempBuffer(64, 32, kDepthFormat16, kRTFormatDepth, false, true);
    RenderTexture* b = RenderBufferManager::GetTempBuffer(64, 32, kDepthFormat16, kRTFormatDepth, false, true);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b) << "a taken texture is not handed out twice";
    EXPECT_EQ(kDontSave, a->GetHideFlags());
    const std::string nameA = a->GetName();
    const std::string nameB = b->GetName();
    ASSERT_EQ(0u, nameA.find("TempBuffer ")) << nameA;
    // "TempBuffer " is 11 characters long, so the rest of the name is a running number. Earlier
    // tests may have advanced it, so just the step of one between the two names is checked.
    EXPECT_EQ(std::stoi(nameA.substr(11)) + 1, std::stoi(nameB.substr(11)));
    EXPECT_EQ(64, a->GetWidth());
    EXPECT_EQ(32, a->GetHeight());
    EXPECT_EQ(kDepthFormat16, a->GetDepthFormat());
    EXPECT_EQ(kRTFormatDepth, a->GetColorFormat());
    EXPECT_TRUE(a->GetIsPowerOfTwo());
    EXPECT_FALSE(a->GetIsCubemap());
    EXPECT_FALSE(a->IsCreated());
    EXPECT_EQ(2, RenderBufferManager::GetTakenCount());
}

TEST_F(RenderTextureTest, RequestsThatCannotBeMetGiveNone)
{
    // No current camera: size codes cannot be resolved.
    EXPECT_EQ(nullptr, RenderBufferManager::GetTempBuffer(-1, -1, kDepthFormat24, kRTFormatARGB32, false, false));
    // A camera is current from here on, so the next refusal is due to the cube map and not to an
    // unresolved size code.
    UseCamera(320, 480);
    EXPECT_EQ(nullptr, RenderBufferManager::GetTempBuffer(-1, -1, kDepthFormat24, kRTFormatARGB32, true, true))
        << "cube maps need a size";
    EXPECT_EQ(nullptr, RenderBufferManager::GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, true, false))
        << "cube maps are power of two";
    EXPECT_EQ(nullptr, RenderBufferManager::GetTempBuffer(64, 32, kDepthFormat24, kRTFormatARGB32, true, true))
        << "cube maps are square";
    RenderTexture* cube = RenderBufferManager::GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, true, true);
    ASSERT_NE(nullptr, cube);
    EXPECT_TRUE(cube->GetIsCubemap());
    // The four refused requests left nothing behind in the pool; the cube map is the single taken
    // entry.
    EXPECT_EQ(1, RenderBufferManager::GetTakenCount());
}

TEST_F(RenderTextureTest, ReleasedBuffersAreReusedWithinFiveFramesThenDestroyed)
{
    RenderTexture* first = RenderBufferManager::GetTempBuffer(128, 128, kDepthFormat24, kRTFormatARGB32, false, false);
    RenderTexture* second = RenderBufferManager::GetTempBuffer(128, 128, kDepthFormat24, kRTFormatARGB32, false, false);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    RenderBufferManager::ReleaseTempBuffer(first);
    // One collection stands for one frame, so `second` is released a frame later than `first`. The
    // rest of the test depends on that gap.
    RenderBufferManager::GarbageCollect();
    RenderBufferManager::ReleaseTempBuffer(second);
    EXPECT_EQ(0, RenderBufferManager::GetTakenCount());
    EXPECT_EQ(2, RenderBufferManager::GetFreeCount());

    // Only an exact match is reused; the oldest release first.
    RenderTexture* other = RenderBufferManager::GetTempBuffer(128, 128, kDepthFormat16, kRTFormatARGB32, false, false);
    EXPECT_NE(first, other);
    EXPECT_NE(second, other);
    // `first` is now five frames old and `second` four. Both match the next request, and the one
    // that has been free longer is handed out.
    for (int i = 0; i < 4; i++)
        RenderBufferManager::GarbageCollect();
    EXPECT_EQ(first, RenderBufferManager::GetTempBuffer(128, 128, kDepthFormat24, kRTFormatARGB32, false, false))
        << "five frames after its release";
    // Releasing it again starts its age over from 0.
    RenderBufferManager::ReleaseTempBuffer(first);

    // `second` went back one frame after `first` did the first time.
    const int firstID = first->GetInstanceID();
    // IDs are taken while the objects are alive, because the pointers may not be used after the
    // pool has destroyed them.
    const int secondID = second->GetInstanceID();
    // `second` reaches an age of 5 and survives, then 6 and is destroyed. By then `first` is 2
    // frames old.
    RenderBufferManager::GarbageCollect();
    ASSERT_NE(nullptr, Object::IDToPointer(secondID)) << "five frames after its release";
    RenderBufferManager::GarbageCollect();
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID)) << "destroyed on the sixth";
    ASSERT_NE(nullptr, Object::IDToPointer(firstID));
    // Brings `first` from 2 to 5 frames, the last age at which it is kept; the collection after
    // that destroys it.
    for (int i = 0; i < 3; i++)
        RenderBufferManager::GarbageCollect();
    ASSERT_NE(nullptr, Object::IDToPointer(firstID));
    RenderBufferManager::GarbageCollect();
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID));
    EXPECT_EQ(0, RenderBufferManager::GetFreeCount());
    EXPECT_EQ(1, RenderBufferManager::GetTakenCount()) << "taken ones are never collected";
    EXPECT_NE(nullptr, Object::IDToPointer(other->GetInstanceID()));
}

TEST_F(RenderTextureTest, ReleasingTwiceOrAForeignTextureIsLogged)
{
    RenderTexture* texture = RenderBufferManager::GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, false, false);
    ASSERT_NE(nullptr, texture);
    LogCapture log;
    // Releasing null is accepted silently, as is the first release of a taken buffer. A message
    // appears from the second release on.
    RenderBufferManager::ReleaseTempBuffer(nullptr);
    RenderBufferManager::ReleaseTempBuffer(texture);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    RenderBufferManager::ReleaseTempBuffer(texture);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kNotTempBuffer, log.Entries()[0].message);
    EXPECT_EQ(texture, log.Entries()[0].context);
    EXPECT_EQ(1, RenderBufferManager::GetFreeCount()) << "the pool is unchanged";

    // Made outside the pool, so it is refused with the same message. The count of 2 includes the
    // double release above, since the capture was not cleared.
    TexturePtr foreign = MakeTexture();
    RenderBufferManager::ReleaseTempBuffer(foreign.get());
    EXPECT_EQ(2, log.CountExact(kNotTempBuffer, kError));
}

TEST_F(RenderTextureTest, TakenBufferDestroyedByItsHolderLeavesThePoolAtTheNextCollection)
{
    RenderTexture* kept = RenderBufferManager::GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, false, false);
    RenderTexture* destroyed =
        RenderBufferManager::GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, false, false);
    ASSERT_NE(nullptr, kept);
    ASSERT_NE(nullptr, destroyed);
    // The holder destroys the buffer directly instead of releasing it. The pool keeps counting it
    // as taken until GarbageCollect finds that it no longer exists, and it does not move to the
    // free list.
    DestroyObject(destroyed);
    EXPECT_EQ(2, RenderBufferManager::GetTakenCount()) << "nobody told the pool yet";
    RenderBufferManager::GarbageCollect();
    EXPECT_EQ(1, RenderBufferManager::GetTakenCount());
    EXPECT_EQ(0, RenderBufferManager::GetFreeCount());

    // The one still held is untouched and still goes back normally.
    LogCapture log;
    RenderBufferManager::ReleaseTempBuffer(kept);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(0, RenderBufferManager::GetTakenCount());
    EXPECT_EQ(1, RenderBufferManager::GetFreeCount());
}

TEST_F(RenderTextureTest, CleanupDestroysEveryTemporaryAndTellsTheListener)
{
    // Static, so that the captureless callback can reach it and it is still valid if TearDown's
    // Cleanup calls the callback after this body has returned. It is set to 0 separately because
    // the initialisation of a static runs just once in the process.
    static int cleared;
    cleared = 0;
    RenderBufferManager::SetTempBuffersClearedCallback([] { cleared++; });
    RenderTexture* taken = RenderBufferManager::GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, false, false);
    RenderTexture* released = RenderBufferManager::GetTempBuffer(16, 16, kDepthFormat24, kRTFormatARGB32, false, false);
    RenderTexture* destroyedByScript =
        RenderBufferManager::GetTempBuffer(8, 8, kDepthFormat24, kRTFormatARGB32, false, false);
    const int takenID = taken->GetInstanceID();
    const int releasedID = released->GetInstanceID();
    RenderBufferManager::ReleaseTempBuffer(released);
    // One buffer is gone before Cleanup runs, so Cleanup has to cope with an entry whose object no
    // longer exists, next to a taken and a released one.
    DestroyObject(destroyedByScript);

    RenderBufferManager::Cleanup();
    EXPECT_EQ(nullptr, Object::IDToPointer(takenID));
    EXPECT_EQ(nullptr, Object::IDToPointer(releasedID));
    EXPECT_EQ(0, RenderBufferManager::GetTakenCount());
    EXPECT_EQ(0, RenderBufferManager::GetFreeCount());
    EXPECT_EQ(1, cleared);

    // A texture destroyed behind the pool's back is not handed out again.
    RenderTexture* again = RenderBufferManager::GetTempBuffer(16, 16, kDepthFormat24, kRTFormatARGB32, false, false);
    ASSERT_NE(nullptr, again);
    // Released first and destroyed afterwards, so the free list holds an entry that matches the
    // next request but has no object behind it. The request must give a live texture.
    RenderBufferManager::ReleaseTempBuffer(again);
    DestroyObject(again);
    RenderTexture* fresh = RenderBufferManager::GetTempBuffer(16, 16, kDepthFormat24, kRTFormatARGB32, false, false);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(16, fresh->GetWidth());
}

// ---------------------------------------------------------------------------
// Cameras with a target texture

TEST_F(RenderTextureTest, CameraWithATargetTheDeviceCannotMakeDrawsOnTheScreen)
{
    Camera& camera = UseCamera(480, 320);
    TexturePtr target = MakeTexture();
    target->SetWidth(128);
    target->SetHeight(64);
    camera.SetTargetTexture(target.get());
    ASSERT_EQ(target.get(), camera.GetTargetTexture());
    EXPECT_EQ(Rectf(0, 0, 128, 64), camera.GetScreenViewportRect()) << "the target is the viewport's parent";

    LogCapture log;
    // Setting up the camera tries to activate the target, which attempts to create it and fails on
    // the size limit. One message is logged and no render texture becomes active.
    camera.StandaloneSetup();
    EXPECT_EQ(1, log.CountExact(kTooLarge, kError));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());

    CameraRenderOldState state;
    // With no active render texture the saved state holds 0, and restoring that state must leave
    // the screen as the target.
    camera.StoreRenderState(state);
    EXPECT_EQ(0, state.activeRenderTexture);
    camera.RestoreRenderState(state);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // The camera lives until TearDown but the target is destroyed at the end of this body, so the
    // reference is dropped first.
    camera.SetTargetTexture(nullptr);
}

TEST_F(RenderTextureTest, RenderingIntoACubeRenderTextureNeedsACubeMapAndADeviceForIt)
{
    Camera& camera = UseCamera(480, 320);
    TexturePtr flat = MakeTexture();
    LogCapture log;
    // 63 has the six lowest bits set, one for each face of the cube.
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(flat.get(), 63));
    // The cast picks the render texture overload. There is another for Cubemap, so a bare nullptr
    // would be ambiguous.
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(static_cast<RenderTexture*>(nullptr), 63));
    EXPECT_EQ(2, log.CountExact("Render texture must be a cubemap", kError)) << log.Dump();

    TexturePtr cube = MakeTexture();
    cube->SetIsPowerOfTwo(true);
    cube->SetIsCubemap(true);
    cube->SetWidth(8);
    cube->SetHeight(8);
    // The log and the recorded calls are cleared, so the checks below cover the cube attempt
    // alone: it must fail before activating a texture or clearing a face.
    log.Clear();
    gl.Clear();
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(cube.get(), 63)) << "this device has no cube maps";
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_TRUE(gl.CallsNamed("glClear").empty());
}

TEST_F(RenderTextureTest, CubeRenderTextureFacesAreRenderedOnADeviceThatHasThem)
{
    // Faces are rendered once the three capabilities below are set this way. CapsScope undoes the
    // changes after the test.
    gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] = true;
    gGraphicsCaps.supports[GraphicsCaps::kSupportRenderToCubemap] = true;
    gGraphicsCaps.refusesCubeRenderTargets = false;
    Camera& camera = UseCamera(480, 320);
    // With a solid-colour clear, a rendered face issues one glClear, so counting those calls
    // counts the faces.
    camera.SetClearFlags(Camera::kSolidColor);
    TexturePtr cube = MakeTexture();
    cube->SetIsPowerOfTwo(true);
    cube->SetIsCubemap(true);
    cube->SetWidth(8);
    cube->SetHeight(8);

    LogCapture log;
    gl.Clear();
    // 0x5 has bits 0 and 2 set, which selects faces 0 and 2. The call reports success although the
    // target itself cannot be made on this device.
    EXPECT_TRUE(camera.StandaloneRenderToCubemap(cube.get(), 0x5));
    EXPECT_EQ(2u, gl.CallsNamed("glClear").size()) << "faces 0 and 2";
    // The texture cannot be made here (no maximum size), so each face tried.
    EXPECT_EQ(2, log.CountExact(kTooLarge, kError)) << log.Dump();
    // Rendering a face needs its own view and projection. Both must be implicit again afterwards,
    // or the camera would go on drawing with the matrices of the last face.
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_EQ(nullptr, camera.GetTargetTexture()) << "the target is restored";
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCamera());
}

TEST_F(RenderTextureTest, CubemapFacesAreRenderedThroughATemporaryTexture)
{
    // Support for cube maps is enough on this path. Rendering to cube maps is not switched on,
    // since the faces go through a flat temporary texture.
    gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] = true;
    Camera& camera = UseCamera(480, 320);
    camera.SetClearFlags(Camera::kSolidColor);
    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGB24));

    LogCapture log;
    gl.Clear();
    EXPECT_TRUE(camera.StandaloneRenderToCubemap(cubemap, 63));
    EXPECT_EQ(6u, gl.CallsNamed("glClear").size());
    // The six faces share one activation, whereas a cube render texture as the target is activated
    // anew for each face.
    EXPECT_EQ(1, log.CountExact(kTooLarge, kError)) << "the temporary texture was made active once";
    EXPECT_EQ(0, RenderBufferManager::GetTakenCount());
    EXPECT_EQ(1, RenderBufferManager::GetFreeCount()) << "the temporary texture went back";
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    // This fixture keeps no list of objects to destroy, so the cube map is destroyed by hand.
    DestroyObject(cubemap);
}

} // namespace render_texture_tests
