/*
 * Exercises the file functions on real files, folders and pipes, from resolving paths to reading
 * at offsets and checking whether a file can be read. Relative names resolve against a current
 * directory the engine keeps for itself; it is shared state, so each test that changes it puts it
 * back. Reads go through an open File that remembers its position and seeks just when another
 * offset is asked for. LogCapture shows which failures are logged and which are merely returned.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/NamedPipe.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// A fresh temporary folder per test, set as the engine's current directory and
// restored afterwards.
class FileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.empty());
        m_SavedCurrentDirectory = File::GetCurrentDirectory();
        File::SetCurrentDirectory(m_Folder);
    }

    void TearDown() override { File::SetCurrentDirectory(m_SavedCurrentDirectory); }

    // Writes through plain stdio, so the test data does not depend on the File class under test.
    // An existing file is truncated first, and the returned path is absolute.
    std::string WriteFile(const std::string& name, const std::string& contents)
    {
        const std::string path = m_Folder + "/" + name;
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        if (file != nullptr)
        {
            fwrite(contents.data(), 1, contents.size(), file);
            fclose(file);
        }
        return path;
    }

    TempFolder m_Temp{"torvu-file"};
    // Members are initialized in the order of their declaration, so this has to stay below m_Temp.
    const std::string m_Folder = m_Temp.Path();
    std::string m_SavedCurrentDirectory;
};

// Each byte is the digit of its own offset, so the result of a read shows where it came from.
const std::string kTenBytes = "0123456789";
} // namespace

TEST(FileCurrentDirectory, PathToAbsolutePathResolvesAgainstTheEngineDirectory)
{
    const std::string saved = File::GetCurrentDirectory();
    File::SetCurrentDirectory("/x/Data");
    EXPECT_EQ("/x/Data", File::GetCurrentDirectory());

    struct Case
    {
        const char* path;
        const char* expected;
    };
    // Absolute paths come back unchanged, and an empty path gives the directory itself without a
    // slash added.
    const Case cases[] = {
        {"level1", "/x/Data/level1"},
        {"/etc/level1", "/etc/level1"},
        {"/", "/"},
        {"sub/mainData", "/x/Data/sub/mainData"},
        {"/sub", "/sub"},
        {"", "/x/Data"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PathToAbsolutePath(c.path)) << "\"" << c.path << "\"";

    // A directory that already ends in a slash does not get a second one, and with an empty
    // directory a relative path stays relative.
    File::SetCurrentDirectory("/x/Data/");
    EXPECT_EQ("/x/Data/level1", PathToAbsolutePath("level1"));
    File::SetCurrentDirectory("");
    EXPECT_EQ("level1", PathToAbsolutePath("level1"));

    // This test has no fixture to restore the directory, so it does so itself.
    File::SetCurrentDirectory(saved);
}

TEST_F(FileTest, IsFileCreatedIsTrueForRegularFilesOnly)
{
    const std::string path = WriteFile("mainData", "x");
    ASSERT_EQ(0, mkdir((m_Folder + "/Folder").c_str(), 0700));

    EXPECT_TRUE(IsFileCreated(path));
    EXPECT_TRUE(IsFileCreated("mainData"));
    EXPECT_FALSE(IsFileCreated(m_Folder));
    EXPECT_FALSE(IsFileCreated("Folder"));
    EXPECT_FALSE(IsFileCreated("missing"));
    EXPECT_FALSE(IsFileCreated(m_Folder + "/missing"));

    // Relative names follow the engine's directory, not the process's.
    File::SetCurrentDirectory("/");
    EXPECT_FALSE(IsFileCreated("mainData"));
}

TEST_F(FileTest, GetFileLengthOfAPath)
{
    WriteFile("ten", kTenBytes);
    WriteFile("empty", "");
    EXPECT_EQ(10, GetFileLength("ten"));
    EXPECT_EQ(10, GetFileLength(m_Folder + "/ten"));
    EXPECT_EQ(0, GetFileLength("empty"));
    // By path, a missing file has the same length as an empty one, so the length can't tell the
    // two apart.
    EXPECT_EQ(0, GetFileLength("missing"));
}

TEST_F(FileTest, ClosedFileHasLengthMinusOne)
{
    File file;
    EXPECT_EQ(-1, file.GetFileLength());
    WriteFile("ten", kTenBytes);
    ASSERT_TRUE(file.Open("ten", File::kReadPermission));
    EXPECT_EQ(10, file.GetFileLength());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(-1, file.GetFileLength());
}

TEST_F(FileTest, GetFileLengthKeepsTheStreamWhereItWas)
{
    WriteFile("ten", kTenBytes);
    File file;
    ASSERT_TRUE(file.Open("ten", File::kReadPermission));
    char buffer[4] = {};
    ASSERT_EQ(3, file.Read(0, buffer, 3));
    EXPECT_EQ(10, file.GetFileLength());
    // Offset 3 is where the first read ended, so this read does not seek. Had measuring the length
    // left the stream at its end, nothing would come back here.
    ASSERT_EQ(3, file.Read(3, buffer, 3));
    EXPECT_EQ("345", std::string(buffer, 3));
    file.Close();
}

TEST_F(FileTest, OpenAndCloseTrackThePath)
{
    WriteFile("a", "A");
    WriteFile("b", "B");
    File file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open("missing", File::kReadPermission));
    EXPECT_FALSE(file.IsOpen());

    ASSERT_TRUE(file.Open("a", File::kReadPermission));
    // The path is kept as it was passed in, not in its absolute form.
    EXPECT_EQ("a", file.GetPath());
    // Opening again closes the first stream.
    ASSERT_TRUE(file.Open("b", File::kReadPermission));
    EXPECT_EQ("b", file.GetPath());
    char c = 0;
    EXPECT_EQ(1, file.Read(0, &c, 1));
    EXPECT_EQ('B', c);

    LogCapture log;
    EXPECT_TRUE(file.Close());
    EXPECT_EQ("", file.GetPath());
    EXPECT_FALSE(file.IsOpen());
    // Closing a file that is already closed succeeds and logs nothing.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(FileTest, PermissionsChooseTheOpenMode)
{
    const std::string path = WriteFile("data", kTenBytes);
    File file;

    // Read-write needs the file to exist and keeps its contents.
    EXPECT_FALSE(file.Open("missing", File::kReadWritePermission));
    ASSERT_TRUE(file.Open("data", File::kReadWritePermission));
    EXPECT_EQ(10, file.GetFileLength());
    file.Close();

    // Write permission, and any value other than 0 and 2, creates or truncates.
    ASSERT_TRUE(file.Open("data", File::kWritePermission));
    file.Close();
    EXPECT_EQ(0, GetFileLength(path));

    // The open before this truncated the file, so it needs contents again for the next truncation
    // to be visible.
    WriteFile("data", kTenBytes);
    ASSERT_TRUE(file.Open("data", static_cast<File::Permission>(7)));
    file.Close();
    EXPECT_EQ(0, GetFileLength(path));

    ASSERT_TRUE(file.Open("created", File::kWritePermission));
    file.Close();
    EXPECT_TRUE(IsFileCreated("created"));

    // The free function hands out a bare stdio stream, which the caller has to close.
    FILE* stream = OpenFileWithPath("data", File::kReadPermission);
    ASSERT_NE(nullptr, stream);
    fclose(stream);
    EXPECT_EQ(nullptr, OpenFileWithPath("missing", File::kReadPermission));
}

TEST_F(FileTest, ReadReturnsBytesAtExplicitOffsets)
{
    WriteFile("ten", kTenBytes);
    File file;
    ASSERT_TRUE(file.Open("ten", File::kReadPermission));
    LogCapture log;

    char buffer[16] = {};
    ASSERT_EQ(4, file.Read(0, buffer, 4));
    EXPECT_EQ("0123", std::string(buffer, 4));
    // The offsets jump ahead and then back, so both directions of seeking are covered.
    ASSERT_EQ(2, file.Read(7, buffer, 2));
    EXPECT_EQ("78", std::string(buffer, 2));
    ASSERT_EQ(3, file.Read(1, buffer, 3));
    EXPECT_EQ("123", std::string(buffer, 3));

    // Short at the end of the file, then nothing, and neither is an error.
    EXPECT_EQ(2, file.Read(8, buffer, 16));
    EXPECT_EQ("89", std::string(buffer, 2));
    EXPECT_EQ(0, file.Read(10, buffer, 4));
    EXPECT_EQ(0, file.Read(20, buffer, 4));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    file.Close();
}

// A pipe cannot seek, so it shows exactly when Read seeks: consecutive reads
// succeed, and any other offset reports the seek.
TEST(File, ReadAtTheCurrentPositionDoesNotSeek)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(8, write(fds[1], "abcdefgh", 8));
    // With the write end closed, a read past the eight bytes meets the end of the data instead of
    // waiting for more.
    close(fds[1]);
    // Open takes a path, and on Linux this one leads to the read end of the pipe.
    const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);

    File file;
    ASSERT_TRUE(file.Open(path, File::kReadPermission));
    LogCapture log;
    char buffer[4] = {};
    ASSERT_EQ(4, file.Read(0, buffer, 4));
    EXPECT_EQ("abcd", std::string(buffer, 4));
    // The first read ended at offset 4, so the stream is already in place.
    ASSERT_EQ(3, file.Read(4, buffer, 3));
    EXPECT_EQ("efg", std::string(buffer, 3));
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // Skipping a byte needs a seek, which fails here.
    EXPECT_EQ(0, file.Read(8, buffer, 1));
    EXPECT_EQ(1, log.CountExact("Seeking in file " + path, kError)) << log.Dump();

    // The failed seek leaves the position unknown, so even the offset the
    // stream happens to be at seeks again.
    EXPECT_EQ(0, file.Read(7, buffer, 1));
    EXPECT_EQ(2, log.CountExact("Seeking in file " + path, kError)) << log.Dump();

    file.Close();
    // The File opened the pipe through its path and closed its own stream, so the descriptor from
    // pipe() is closed separately.
    close(fds[0]);
}

TEST_F(FileTest, FailedSeekLeavesTheFileUsable)
{
    WriteFile("ten", kTenBytes);
    File file;
    ASSERT_TRUE(file.Open("ten", File::kReadPermission));
    LogCapture log;
    char buffer[4] = {};

    EXPECT_EQ(0, file.Read(-4, buffer, 2));
    EXPECT_EQ(1, log.CountExact("Seeking in file ten", kError)) << log.Dump();
    // If the unknown position after a failed seek were kept as -1, this offset would match it and
    // skip the seek. It has to fail and report again.
    EXPECT_EQ(0, file.Read(-1, buffer, 2));
    EXPECT_EQ(2, log.CountExact("Seeking in file ten", kError)) << log.Dump();

    // A valid offset seeks afresh after the failures, so the file can be used without being
    // reopened.
    ASSERT_EQ(2, file.Read(0, buffer, 2));
    EXPECT_EQ("01", std::string(buffer, 2));
    EXPECT_EQ(2u, log.Count()) << log.Dump();
    file.Close();
}

TEST_F(FileTest, ReadErrorIsReportedWithThePath)
{
    // A directory opens for reading but every read fails.
    File file;
    ASSERT_TRUE(file.Open(m_Folder, File::kReadPermission));
    LogCapture log;
    char buffer[4] = {};
    EXPECT_EQ(0, file.Read(0, buffer, 4));
    EXPECT_EQ(1, log.CountExact("Reading from file " + m_Folder, kError)) << log.Dump();
    // The second attempt is reported as well: an earlier error does not silence a later one.
    EXPECT_EQ(0, file.Read(0, buffer, 4));
    EXPECT_EQ(2, log.CountExact("Reading from file " + m_Folder, kError)) << log.Dump();
    file.Close();
}

TEST(File, ReadOnAClosedFileReports)
{
    File file;
    LogCapture log;
    char buffer[4] = {};
    EXPECT_EQ(0, file.Read(0, buffer, 4));
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ(1, log.CountExact("Reading failed because the file was not opened", kError));
}

TEST_F(FileTest, ReadStringFromFileReadsTheWholeFile)
{
    // The explicit length keeps the nul inside the literal. With a nul at the end of this part and
    // 70000 more bytes, the read must neither stop at a nul nor depend on one small buffer.
    std::string contents("binary\0data\xFF\n", 13);
    contents.push_back('\0');
    contents += std::string(70000, 'q');
    WriteFile("assembly.dll", contents);
    WriteFile("empty", "");

    std::string output = "previous";
    EXPECT_TRUE(ReadStringFromFile(&output, "assembly.dll"));
    EXPECT_EQ(contents, output);
    EXPECT_TRUE(ReadStringFromFile(&output, m_Folder + "/assembly.dll"));
    EXPECT_EQ(contents, output);

    EXPECT_TRUE(ReadStringFromFile(&output, "empty"));
    EXPECT_EQ("", output);
}

TEST_F(FileTest, ReadStringFromFileRefusesMissingFilesAndFolders)
{
    LogCapture log;
    std::string output = "kept";
    EXPECT_FALSE(ReadStringFromFile(&output, "missing"));
    // On failure the output keeps its old contents, and the caller learns of it from the return
    // value alone, as nothing is logged.
    EXPECT_EQ("kept", output);

    ASSERT_EQ(0, mkdir((m_Folder + "/Folder").c_str(), 0700));
    EXPECT_FALSE(ReadStringFromFile(&output, "Folder"));
    EXPECT_FALSE(ReadStringFromFile(&output, m_Folder));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Nobody writes to the pipe: a plain open of it would wait forever.
TEST_F(FileTest, ReadingANamedPipeDoesNotWait)
{
    ASSERT_TRUE(MakeNamedPipe(m_Folder + "/pipe"));
    std::string output = "kept";
    // Starts at 0 so that the -1 checked below must have come from GetFileLength; a pipe is thus
    // told apart from a missing file, which gives 0.
    int length = 0;
    FILE* file = nullptr;
    EXPECT_TRUE(RunWithoutWaitingOnPipe(m_Folder + "/pipe",
                                        [&]
                                        {
                                            EXPECT_FALSE(ReadStringFromFile(&output, "pipe"));
                                            length = GetFileLength("pipe");
                                            file = OpenFileWithPath("pipe", File::kReadPermission);
                                        }));
    EXPECT_EQ("kept", output);
    EXPECT_EQ(-1, length);
    ASSERT_NE(nullptr, file);
    char byte;
    EXPECT_EQ(0u, fread(&byte, 1, 1, file)); // no writer: the end at once
    fclose(file);
}

TEST_F(FileTest, CheckFileReadableSaysWhy)
{
    WriteFile("ten", kTenBytes);
    WriteFile("empty", "");
    ASSERT_EQ(0, mkdir((m_Folder + "/Folder").c_str(), 0700));
    ASSERT_TRUE(MakeNamedPipe(m_Folder + "/pipe"));
    // The error field holds the errno value of a failed lookup: "ten/inside" gives ENOTDIR because
    // "ten" is a file, not a folder. It stays 0 where the path exists but is the wrong kind of
    // thing, and the size is then 0 too.
    const struct
    {
        const char* path;
        FileReadProblem problem;
        int error;
        std::int64_t size;
    } cases[] = {
        {"ten", kFileReadable, 0, 10},        {"empty", kFileReadable, 0, 0},
        {"missing", kFileMissing, ENOENT, 0}, {"ten/inside", kFileMissing, ENOTDIR, 0},
        {"Folder", kFileIsDirectory, 0, 0},   {"pipe", kFileNotRegular, 0, 0},
        {"/dev/null", kFileNotRegular, 0, 0},
    };
    for (const auto& test : cases)
    {
        const FileReadCheck check = CheckFileReadable(test.path);
        EXPECT_EQ(test.problem, check.problem) << test.path;
        EXPECT_EQ(test.error, check.error) << test.path;
        EXPECT_EQ(test.size, check.size) << test.path;
    }
}

TEST_F(FileTest, CheckFileReadableSaysAFileCannotBeRead)
{
    // Root reads any file, whatever its mode.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads any file: no file here is unreadable";
    WriteFile("ten", kTenBytes);
    // Mode 0 takes away the read permission while the file stays visible in its folder, so the
    // result is unreadable and not missing.
    ASSERT_EQ(0, chmod((m_Folder + "/ten").c_str(), 0));
    const FileReadCheck locked = CheckFileReadable("ten");
    EXPECT_EQ(kFileUnreadable, locked.problem);
    EXPECT_EQ(EACCES, locked.error);
}
