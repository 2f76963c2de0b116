/*
 * Drives the PNG writer of the frame dumps against a temporary folder made afresh for each test.
 * One test writes an image and reads it back through the tests' own PNG reader, and the others
 * feed the writer input it must refuse and look for its message in the captured log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "PlatformDependent/LinuxPlayer/FrameDump.h"
#include "Tests/LinuxPlayer/PngReader.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
class FrameDumpTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_Folder.empty()); }

    TempFolder m_Temp{"torvu-framedump"};
    // Members are initialised in the order they are declared, so m_Temp must stay above m_Folder,
    // which takes its path from it.
    const std::string m_Folder = m_Temp.Path();
};
} // namespace

TEST_F(FrameDumpTest, WrittenImageReadsBackPixelForPixel)
{
    const int width = 3;
    const int height = 2;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; i++)
    {
        // The last pixel, i = 5, is (200, 250, 5, 255): i * 40 still fits a byte, and red, green
        // and blue differ, so swapped channels or rows would show.
        const uint8_t pixel[4] = {static_cast<uint8_t>(i * 40), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i),
                                  255};
        pixels.insert(pixels.end(), pixel, pixel + 4);
    }
    const std::string path = GetFrameDumpPath(m_Folder, 12);
    EXPECT_EQ(m_Folder + "/frame-000012.png", path);
    ASSERT_TRUE(WriteRGBAImageToPNG(path, width, height, pixels));

    int readWidth = 0;
    int readHeight = 0;
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadPNGAsRGBA(path, readWidth, readHeight, read));
    EXPECT_EQ(width, readWidth);
    EXPECT_EQ(height, readHeight);
    EXPECT_EQ(pixels, read);
    // access gives 0 for a file that exists, so this checks that no .tmp file stays beside the
    // finished image.
    EXPECT_NE(0, access((path + ".tmp").c_str(), F_OK));
}

TEST_F(FrameDumpTest, RefusesSizesThatDoNotMatchThePixels)
{
    // The third case is one byte short of 2 * 2 * 4 = 16. The others have byte counts that agree
    // with their sizes or no pixels at all, so they must be refused for the dimensions themselves:
    // 100000 * 1 * 4 is exactly 400000.
    const struct
    {
        int width;
        int height;
        size_t bytes;
    } cases[] = {
        {0, 4, 0},
        {4, -1, 0},
        {2, 2, 15},
        {100000, 1, 400000},
    };
    for (const auto& test : cases)
    {
        LogCapture log;
        const std::string path = m_Folder + "/refused.png";
        EXPECT_FALSE(WriteRGBAImageToPNG(path, test.width, test.height, std::vector<uint8_t>(test.bytes)));
        EXPECT_TRUE(log.Contains("Cannot write a")) << log.Dump();
        EXPECT_NE(0, access(path.c_str(), F_OK));
    }
}

TEST_F(FrameDumpTest, UnwritableFolderIsReported)
{
    LogCapture log;
    // One pixel with its four bytes is a valid image, which leaves the missing folder as the
    // reason to fail.
    EXPECT_FALSE(WriteRGBAImageToPNG(m_Folder + "/missing/frame.png", 1, 1, std::vector<uint8_t>(4)));
    EXPECT_TRUE(log.Contains("Cannot open " + m_Folder + "/missing/frame.png.tmp for writing")) << log.Dump();
}
