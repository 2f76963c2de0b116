/*
 * Writes a texture to serialized bytes in memory and reads it back as a new object, in some tests
 * after overwriting chosen fields. FieldsStart locates the stored texture by its name and the
 * FieldOffset values count from there, so PutInt can change one field without parsing the file.
 * Intact bytes must restore pixels, settings and device size in either byte order, while
 * contradictory sizes must leave a texture without pixels and a log entry. The offsets mirror the
 * written layout, so a change to the stored fields has to be repeated in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Returns 200002, 200004 and so on, so textures read back in the same run do not share an ID.
int NextInstanceID()
{
    static int next = 200000;
    next += 2;
    return next;
}

// The name marks where the texture's fields start in the written bytes: a
// four-letter name needs no padding, so m_Width follows it directly.
const char kMarker[] = "tex!";

// Byte distances from the end of the name. The mip flag occupies the space up to 20, so the image
// count after it stays on a four-byte boundary; bytes 32 to 39 lie between the filter and wrap
// modes and have no name here.
enum FieldOffset
{
    kWidth = 0,
    kHeight = 4,
    kCompleteImageSize = 8,
    kFormat = 12,
    kMipMap = 16,
    kImageCount = 20,
    kDimension = 24,
    kFilterMode = 28,
    kWrapMode = 40,
    kByteSize = 44,
    kImageData = 48,
};

TextureHolder MakeStoredTexture()
{
    TextureHolder texture = MakeTexture2D();
    texture->SetName(kMarker);
    texture->InitTexture(6, 4, kTexFormatRGB24, Texture2D::kMipmapMask, 2);
    for (int image = 0; image < 2; ++image)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                texture->SetPixel(image, x, y, ColorRGBAf(x / 255.0f, y / 255.0f, image / 255.0f, 1));
    // The fill names no mip level, so the lower levels are derived here; the round trip compares
    // them as well.
    texture->RebuildMipMap();
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    texture->GetSettings().m_Aniso = 3;
    texture->GetSettings().m_MipBias = -0.5f;
    return texture;
}

std::vector<uint8_t> Write(Texture2D& texture, SerializedFileWriter::ByteOrder order)
{
    SerializedFileWriter writer;
    // The first object added gets ID 1, the ID ReadBack asks for. These helpers use EXPECT because
    // the ASSERT macros work only in functions that return void.
    EXPECT_EQ(1, writer.AddObject(texture));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, order));
    return bytes;
}

size_t FieldsStart(const std::vector<uint8_t>& bytes)
{
    const uint8_t* marker = reinterpret_cast<const uint8_t*>(kMarker);
    // marker + 4 leaves out the terminating zero. The first match has to be the name; pixel bytes
    // cannot imitate it, since the stored colours do not exceed 5.
    const auto found = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
    EXPECT_NE(found, bytes.end());
    return static_cast<size_t>(found - bytes.begin()) + 4;
}

// Copies the value in the host's byte order, so the damage tests write their files little-endian
// and rely on a little-endian host.
void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

int32_t GetInt(const std::vector<uint8_t>& bytes, size_t at)
{
    int32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

TextureHolder ReadBack(const std::vector<uint8_t>& bytes)
{
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("texture", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    // The file is destroyed on return, so the texture handed back must not need it any more. The
    // cast relies on object 1 being the texture that Write added.
    return TextureHolder(static_cast<Texture2D*>(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault)));
}
} // namespace

// The parameter is the byte order used for writing. ReadBack is not told which one it was, so the
// reader has to work it out from the bytes.
class Texture2DTransfer : public testing::TestWithParam<SerializedFileWriter::ByteOrder>
{
};

TEST_P(Texture2DTransfer, WrittenTextureReadsBackWithItsPixelsAndSettings)
{
    TextureHolder texture = MakeStoredTexture();
    LogCapture log;
    const std::vector<uint8_t> bytes = Write(*texture, GetParam());
    TextureHolder read = ReadBack(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    EXPECT_STREQ(kMarker, read->GetName());
    EXPECT_EQ(6, read->GetDataWidth());
    EXPECT_EQ(4, read->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, read->GetTextureFormat());
    EXPECT_TRUE(read->HasMipMap());
    EXPECT_EQ(2, read->GetImageCount());
    EXPECT_EQ(kTexDim2D, read->GetDimension());
    EXPECT_EQ(texture->GetCompleteImageSize(), read->GetCompleteImageSize());
    EXPECT_EQ(kTexFilterNearest, read->GetFilterMode());
    EXPECT_EQ(kTexWrapClamp, read->GetWrapMode());
    EXPECT_EQ(3, read->GetAnisoLevel());
    EXPECT_EQ(-0.5f, read->GetMipMapBias());
    // The complete size covers one image with its mip levels, so two images take twice that. The
    // pixel bytes must be equal in both byte orders, as only the numeric fields may be swapped.
    EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(), read->GetRawImageData(), 2 * texture->GetCompleteImageSize()));

    // The device copy is rebuilt on load: 6 x 4 is scaled up to 8 x 4.
    EXPECT_TRUE(read->IsNonPowerOfTwo());
    EXPECT_EQ(8, read->GetGLWidth());
    EXPECT_EQ(4, read->GetGLHeight());
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, Texture2DTransfer,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

TEST(Texture2DTransferDamage, StoredSizesThatDisagreeAreRefused)
{
    TextureHolder texture = MakeStoredTexture();
    const std::vector<uint8_t> good = Write(*texture, SerializedFileWriter::kLittleEndian);
    const size_t fields = FieldsStart(good);
    // Confirms the offsets at both ends of the range used below; with a shifted layout the cases
    // would damage other fields than they name.
    ASSERT_EQ(6, GetInt(good, fields + kWidth));
    ASSERT_EQ(2 * texture->GetCompleteImageSize(), GetInt(good, fields + kByteSize));

    struct Damage
    {
        const char* what;
        int offset;
        int32_t value;
    };
    const int complete = texture->GetCompleteImageSize();
    // One field changes per case while the stored byte count stays, so the contradiction has to be
    // noticed from that field. ARGB32 needs 6 * 4 * 4 = 96 bytes for the top level where RGB24 has
    // 72. The huge count times at least 72 bytes is far beyond 32 bits, so a product that wraps
    // must not pass as a match.
    const Damage cases[] = {
        {"wider than stored", kWidth, 8},
        {"negative height", kHeight, -4},
        {"above the size limit", kWidth, 20000},
        {"image size off by one", kCompleteImageSize, complete + 1},
        {"another format of another size", kFormat, kTexFormatARGB32},
        {"not a format", kFormat, 13},
        {"mip flag cleared", kMipMap, 0},
        {"more images than stored", kImageCount, 3},
        {"negative image count", kImageCount, -1},
        {"huge image count", kImageCount, 0x40000000},
        {"not a dimension", kDimension, 9},
    };
    for (const Damage& damage : cases)
    {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> bytes = good;
        PutInt(bytes, fields + damage.offset, damage.value);
        LogCapture log;
        TextureHolder read = ReadBack(bytes);
        ASSERT_NE(nullptr, read);
        EXPECT_TRUE(log.Contains("does not match its stored size")) << log.Dump();
        EXPECT_EQ(0, read->GetDataWidth()) << "nothing of the damaged texture is taken";
        EXPECT_EQ(0, read->GetImageCount());
        EXPECT_EQ(nullptr, read->GetRawImageData());
    }
}

TEST(Texture2DTransferDamage, AByteCountBeyondTheFileIsNotTrusted)
{
    TextureHolder texture = MakeStoredTexture();
    std::vector<uint8_t> bytes = Write(*texture, SerializedFileWriter::kLittleEndian);
    const size_t fields = FieldsStart(bytes);
    // Counts agree with each other, but the file does not hold that many bytes.
    PutInt(bytes, fields + kImageCount, 4);
    // Four images and four times the image size agree, so the consistency check has nothing to
    // object to and only the real length of the data can expose the count.
    PutInt(bytes, fields + kByteSize, 4 * texture->GetCompleteImageSize());
    LogCapture log;
    TextureHolder read = ReadBack(bytes);
    // Either outcome is accepted, no object or a texture without pixels, as long as something was
    // logged.
    if (read != nullptr)
    {
        EXPECT_EQ(nullptr, read->GetRawImageData()) << log.Dump();
    }
    EXPECT_GT(log.Count(), 0u);
}

TEST(Texture2DTransferDamage, OlderDimensionOneReadsAsTwoDimensional)
{
    TextureHolder texture = MakeStoredTexture();
    std::vector<uint8_t> bytes = Write(*texture, SerializedFileWriter::kLittleEndian);
    // Unlike the 9 in the damage table, 1 is accepted: it is turned into kTexDim2D without a log
    // entry and the rest of the texture is kept.
    PutInt(bytes, FieldsStart(bytes) + kDimension, 1);
    LogCapture log;
    TextureHolder read = ReadBack(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(kTexDim2D, read->GetDimension());
    EXPECT_EQ(6, read->GetDataWidth());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}
