#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureRect.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/TestSupport/LogCapture.h"

namespace texture_kind_tests
{
namespace
{
struct ObjectDeleter
{
    void operator()(Object* object) const { delete object; }
};
typedef std::unique_ptr<Texture2D, ObjectDeleter> TextureHolder;

TextureHolder Make(int classID)
{
    return TextureHolder(static_cast<Texture2D*>(Object::Produce(classID)));
}

struct KindCase
{
    int classID;
    const char* className;
    TextureDimension dimension;
};

const KindCase kKinds[] = {
    {ClassID(Cubemap), "Cubemap", kTexDimCUBE},
    {ClassID(Texture3D), "Texture3D", kTexDim3D},
    {ClassID(TextureRect), "TextureRect", kTexDimRect},
};

// Every size asked of a texture that already holds a 4 x 4 RGBA32 image set.
struct InitCase
{
    int classID;
    int width;
    int height;
    int count;         // image count, or the depth of a volume
    const char* error; // null: accepted
    int images;        // images held afterwards
};

const InitCase kInitCases[] = {
    {ClassID(Cubemap), 64, 32, 6, "Cubemap faces must be square", 6},
    {ClassID(Cubemap), 48, 48, 6, "Texture has non-power of two size", 6},
    {ClassID(Cubemap), 0, 0, 6, "Texture has non-power of two size", 6},
    {ClassID(Cubemap), 64, 64, 1, nullptr, 6},
    {ClassID(Cubemap), 16, 16, 9, nullptr, 6},
    {ClassID(Texture3D), 8, 8, 3, "Texture has non-power of two size", 2},
    {ClassID(Texture3D), 6, 8, 2, "Texture has non-power of two size", 2},
    {ClassID(Texture3D), 8, 4, 4, nullptr, 4},
    {ClassID(TextureRect), 12, 8, 1, "Texture has non-power of two size", 2},
    {ClassID(TextureRect), 16, 8, 3, nullptr, 3},
};
} // namespace

TEST(TextureKinds, AreRegisteredTexture2DKindsWithTheirDimension)
{
    for (const KindCase& kind : kKinds)
    {
        SCOPED_TRACE(kind.className);
        EXPECT_EQ(kind.classID, Object::StringToClassID(kind.className));
        EXPECT_TRUE(Object::IsDerivedFromClassID(kind.classID, ClassID(Texture2D)));
        TextureHolder texture = Make(kind.classID);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(kind.dimension, texture->GetDimension());
    }
}

TEST(TextureKinds, InitTextureChecksSizesAndKeepsTheTextureOnRefusal)
{
    for (const InitCase& c : kInitCases)
    {
        SCOPED_TRACE(Object::ClassIDToString(c.classID) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height) + "x" + std::to_string(c.count));
        TextureHolder texture = Make(c.classID);
        // Cube maps always make 6 faces; the others keep the 2 asked for.
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 2));
        texture->GetRawImageData(0)[0] = 0x5a;

        LogCapture log;
        const bool accepted = texture->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, c.count);
        EXPECT_EQ(c.error == nullptr, accepted);
        EXPECT_EQ(c.images, texture->GetImageCount());
        if (c.error != nullptr)
        {
            ASSERT_EQ(1u, log.Count()) << log.Dump();
            EXPECT_EQ(c.error, log.Entries()[0].message);
            EXPECT_EQ(kError, log.Entries()[0].mode);
            EXPECT_EQ(texture.get(), log.Entries()[0].context);
            EXPECT_EQ(4, texture->GetDataWidth());
            EXPECT_EQ(4, texture->GetDataHeight());
            EXPECT_EQ(0x5a, texture->GetRawImageData(0)[0]);
        }
        else
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            EXPECT_EQ(c.width, texture->GetDataWidth());
            EXPECT_EQ(c.height, texture->GetDataHeight());
        }
    }
}

TEST(TextureKinds, UploadClampsRectanglesButLeavesCubeMapsAloneWithoutCubeSupport)
{
    ASSERT_FALSE(gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps]);
    struct Case
    {
        int classID;
        int expectedWrap;
    };
    const Case cases[] = {
        {ClassID(TextureRect), kTexWrapClamp},
        {ClassID(Cubemap), kTexWrapRepeat},
        {ClassID(Texture3D), kTexWrapRepeat},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Object::ClassIDToString(c.classID));
        TextureHolder texture = Make(c.classID);
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        texture->GetSettings().m_WrapMode = kTexWrapRepeat;
        texture->UploadTexture(0, false);
        EXPECT_EQ(c.expectedWrap, texture->GetWrapMode());
    }
}

// Each kind written by the serialized-file writer reads back as the same
// class, under its own type name, with Texture2D's fields and pixels.
TEST(TextureKinds, RoundTripThroughASerializedFile)
{
    int nextInstanceID = 200000;
    for (const KindCase& kind : kKinds)
    {
        SCOPED_TRACE(kind.className);
        TextureHolder texture = Make(kind.classID);
        ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatRGB24, Texture2D::kMipmapMask, 2));
        texture->GetSettings().m_FilterMode = kTexFilterTrilinear;
        const int bytes = texture->GetCompleteImageSize() * texture->GetImageCount();
        for (int i = 0; i < bytes; ++i)
            texture->GetRawImageData(0)[i] = static_cast<uint8_t>(i * 7 + 3);

        SerializedFileWriter writer;
        const int fileID = writer.AddObject(*texture);
        std::vector<uint8_t> stored;
        ASSERT_TRUE(writer.WriteToMemory(stored, SerializedFileWriter::kLittleEndian));

        SerializedFile file;
        ASSERT_TRUE(file.InitializeMemory(kind.className, stored.data(), static_cast<int>(stored.size()), 0))
            << file.GetLastError();
        ASSERT_NE(nullptr, file.GetStoredTypeTree(kind.classID));
        EXPECT_EQ(kind.className, file.GetStoredTypeTree(kind.classID)->m_TypeName);

        LogCapture log;
        nextInstanceID += 2;
        TextureHolder read(static_cast<Texture2D*>(file.ReadObject(fileID, nextInstanceID, kCreateObjectDefault)));
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(kind.classID, read->GetClassID());
        EXPECT_EQ(kind.dimension, read->GetDimension());
        EXPECT_EQ(texture->GetDataWidth(), read->GetDataWidth());
        EXPECT_EQ(texture->GetImageCount(), read->GetImageCount());
        EXPECT_TRUE(read->HasMipMap());
        EXPECT_EQ(kTexFilterTrilinear, read->GetFilterMode());
        ASSERT_EQ(texture->GetCompleteImageSize(), read->GetCompleteImageSize());
        EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(0), read->GetRawImageData(0), static_cast<size_t>(bytes)));
    }
}

} // namespace texture_kind_tests
