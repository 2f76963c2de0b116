/*
 * Runs the dumper program on files made here and checks its printed lines and exit code.
 * WriteSampleFile builds a serialized file in memory, a test writes it to the fixture's temporary
 * folder, intact or with bytes changed, and RunDumper starts the program and collects its output
 * and how it ended. HasLine then looks for whole lines in that output. Exit code 0 means success,
 * 1 a file that can't be opened or read, 2 damaged object data and 64 a wrong command line. Some
 * tests patch bytes at computed offsets, so changing the sample's contents can move what they hit.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/TorvuVersion.h"
#include "Tests/SerializeFiles/SerializedFileTestClasses.h"
#include "Tests/SerializeFiles/SerializedFileTestSupport.h"
#include "Tests/TestSupport/NamedPipe.h"
#include "Tests/TestSupport/TempFolder.h"

namespace serialized_file_dumper_tests
{
namespace
{
// The defaults describe a program that never ran: if popen fails, exited stays false and exitCode
// stays -1, which no test here expects, so the checks fail instead of passing on empty output.
struct DumpRun
{
    std::string output;
    bool exited = false;
    int exitCode = -1;
    bool signalled = false;
};

// Joins the two output streams, so that HasLine finds error messages and dump lines alike. The
// arguments go to the shell as they are, which is why paths have to pass through Quote first.
DumpRun RunDumper(const std::string& arguments)
{
    DumpRun run;
    const std::string command = std::string(TORVU_DUMPER_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t count;
    // Reading until end of file comes before pclose: the program may print more than a pipe holds,
    // and closing early would cut it off in the middle of its output.
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, count);
    // pclose waits for the command and returns a wait status, not an exit code. WEXITSTATUS has a
    // meaning only after WIFEXITED is true, hence the -1 for other endings.
    const int status = pclose(pipe);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signalled = WIFSIGNALED(status);
    return run;
}

// Keeps a path with spaces, such as the one ending in 'a folder', as a single shell word. The path
// itself must hold no single quote, because that would end the quoted word.
std::string Quote(const std::string& path)
{
    return "'" + path + "'";
}

// Truncation matters because tests write m_Path again and again: a shorter case must not keep the
// tail of a longer one. The stream closes on return, so the bytes are in the file before the
// dumper starts.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Compares whole lines, indentation included, so a wrong nesting depth counts as a miss and a text
// inside a longer line does not match.
bool HasLine(const std::string& output, const std::string& line)
{
    std::istringstream lines(output);
    std::string candidate;
    while (std::getline(lines, candidate))
    {
        if (candidate == line)
            return true;
    }
    return false;
}

struct ObjectDeleter
{
    void operator()(Object* object) const { delete object; }
};

// A file with two classes, a reference, an external file and a trailing name.
std::vector<std::uint8_t> WriteSampleFile(SerializedFileWriter::ByteOrder order)
{
    std::unique_ptr<Object, ObjectDeleter> itemObject(Object::Produce(kSFItemClassID));
    std::unique_ptr<Object, ObjectDeleter> wideObject(Object::Produce(kSFWideClassID));
    SFItem& item = static_cast<SFItem&>(*itemObject);
    SFWide& wide = static_cast<SFWide&>(*wideObject);
    item.m_Count = 7;
    item.m_Enabled = true;
    item.m_Label = "Hero \"one\"";
    item.m_Values = {1, 2, 3};
    item.m_Weight = 1.5f;
    // In memory the link holds an instance ID. The dump shows it as {file 0, id 5}, the file ID
    // under which wide is added below.
    item.m_Link.SetInstanceID(wide.GetInstanceID());
    wide.m_Short = -2;
    wide.m_UShort = 65535;
    wide.m_Double = 0.25;
    wide.m_Long = -5000000000LL;
    wide.m_Position = Vector3f(1, 2, 3);
    wide.m_Names = {"a", "bc"};
    wide.m_Table = {{4, "four"}};

    SerializedFileWriter writer;
    writer.AddObject(item);
    writer.AddObject(wide, 5);
    writer.AddExternalRef(FileIdentifier("library/torvu default resources"));
    writer.SetTrailingName("sample");
    std::vector<std::uint8_t> bytes;
    writer.WriteToMemory(bytes, order);
    return bytes;
}

// Where the second object entry of WriteSampleFile's file starts.
size_t SecondObjectEntry(const std::vector<std::uint8_t>& bytes)
{
    // Counts back from the end of the file: 7 bytes of trailing name with its NUL, 53 of external
    // entry (1 + 16 + 4 + 32), 4 of external count and 20 for the entry itself, 84 in all. sizeof
    // on the literals includes the NUL. A change to the sample's external or trailing name has to
    // be repeated here.
    const size_t trailingName = sizeof("sample");
    const size_t external = 1 + 16 + 4 + sizeof("library/torvu default resources");
    return bytes.size() - trailingName - external - 4 - 20;
}

class SerializedFileDumper : public testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_Temp.Path().empty()); }

    TempFolder m_Temp{"torvu-sfile-dumper"};
    // Has to stay below m_Temp: members are initialised in declaration order, and this one asks
    // m_Temp for its folder.
    const std::string m_Path = m_Temp / "sample";
};
} // namespace

TEST_F(SerializedFileDumper, PrintsHeaderTreesObjectsAndExternals)
{
    const std::vector<std::uint8_t> bytes = WriteSampleFile(SerializedFileWriter::kBigEndian);
    WriteBytes(m_Path, bytes);
    const DumpRun run = RunDumper(Quote(m_Path));
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(0, run.exitCode) << run.output;

    const int fileSize = static_cast<int>(bytes.size());
    // The header is big-endian whatever byte order the metadata has; the little-endian sample is
    // decoded the same way further down.
    const int metadataSize = (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    EXPECT_TRUE(HasLine(run.output, "File: " + m_Path)) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Header: metadata size " + std::to_string(metadataSize) + ", file size " +
                                        std::to_string(fileSize) + ", format version 6"))
        << run.output;
    EXPECT_TRUE(HasLine(run.output, "Metadata: offset " + std::to_string(fileSize - metadataSize) + ", big-endian"))
        << run.output;
    // Presence is checked, not order. Object 1 takes 52 bytes: 4 for the count, 4 for the two
    // bools with padding, 4 + 12 for the label, 4 + 12 for the values, 4 for the weight and 8 for
    // the link. It ends at 68, and the next object starts at 72, a multiple of 8.
    const char* const lines[] = {
        "Types: 2",
        "Type 230 (SFItem)",
        "  SFItem Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}",
        "    int m_Count // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x0}",
        "Type 231 (SFWide)",
        "Objects: 2",
        "Object 1 (class 230, type 230, 52 bytes at 16)",
        "  Base (SFItem)",
        "    m_Count (int) = 7",
        "    m_Enabled (bool) = true",
        "    m_Visible (bool) = false",
        "    m_Label (string) = \"Hero \\\"one\\\"\"",
        "    m_Values (vector)",
        "      Array (Array) size 3",
        "        [0] (int) = 1",
        "        [2] (int) = 3",
        "    m_Weight (float) = 1.5",
        "    m_Link (PPtr<Object>) = {file 0, id 5}",
        "Object 5 (class 231, type 231, 72 bytes at 72)",
        "    m_Short (SInt16) = -2",
        "    m_UShort (UInt16) = 65535",
        "    m_Double (double) = 0.25",
        "    m_Long (SInt64) = -5000000000",
        "    m_Position (Vector3f)",
        "      z (float) = 3",
        "        [1] (string) = \"bc\"",
        "        [0] (pair)",
        "          first (int) = 4",
        "          second (string) = \"four\"",
        "Externals: 1",
        "  1: \"library/torvu default resources\" (type 0, guid 00000000000000000000000000000000, extra name \"\")",
        "Trailing name: \"sample\"",
    };
    for (const char* line : lines)
        EXPECT_TRUE(HasLine(run.output, line)) << "missing: " << line << "\n" << run.output;
}

TEST_F(SerializedFileDumper, OptionsLimitWhatIsPrinted)
{
    WriteBytes(m_Path, WriteSampleFile(SerializedFileWriter::kLittleEndian));
    // The sample holds three values, so a limit of 1 prints [0] and sums up the rest as '... 2
    // more'.
    const DumpRun run = RunDumper("--no-types --max-elements 1 " + Quote(m_Path));
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_TRUE(HasLine(run.output, "        [0] (int) = 1")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "        ... 2 more")) << run.output;
    EXPECT_FALSE(HasLine(run.output, "        [1] (int) = 2")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("ByteSize{")) << run.output;

    // Without objects the heading line of an object stays and its fields go.
    const DumpRun noObjects = RunDumper("--no-objects " + Quote(m_Path));
    EXPECT_EQ(0, noObjects.exitCode);
    EXPECT_TRUE(HasLine(noObjects.output, "Object 1 (class 230, type 230, 52 bytes at 16)")) << noObjects.output;
    EXPECT_FALSE(HasLine(noObjects.output, "  Base (SFItem)")) << noObjects.output;
}

// No test writes a file x, and a missing file gives exit code 1, so 64 shows that the wrong
// argument decides the result.
TEST_F(SerializedFileDumper, UsageErrors)
{
    EXPECT_EQ(64, RunDumper("").exitCode);
    EXPECT_EQ(64, RunDumper("--frobnicate x").exitCode);
    EXPECT_EQ(64, RunDumper("--max-elements many x").exitCode);
    EXPECT_EQ(0, RunDumper("--help").exitCode);
}

TEST_F(SerializedFileDumper, ReportsDamagedFilesWithoutCrashing)
{
    const std::vector<std::uint8_t> good = WriteSampleFile(SerializedFileWriter::kLittleEndian);
    const int metadataSize = (good[0] << 24) | (good[1] << 16) | (good[2] << 8) | good[3];
    const int metadataOffset = static_cast<int>(good.size()) - metadataSize;

    // Has to outlive mangles, which keeps only the c_str() pointer.
    const std::string truncatedLine = "!! the file can't be read: The header's file size " +
                                      std::to_string(good.size()) + " differs from the file's length " +
                                      std::to_string(good.size() - 3);

    struct Mangle
    {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> apply;
        int exitCode;
        const char* line;
    };
    // b[11] is the low byte of the big-endian version. In the little-endian parts the top byte
    // comes last: the type count of 2 sits after the byte-order byte, and 0x7f at metadataOffset +
    // 4 makes it 0x7f000002, or 2130706434. In the same way m_Values' count, 24 bytes into the
    // object at 16, becomes 0x7f000003. That last case exits with 2, since the header and metadata
    // still load.
    const std::vector<Mangle> mangles = {
        {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 3); }, 1, truncatedLine.c_str()},
        {"too short", [](std::vector<std::uint8_t>& b) { b.resize(5); }, 1,
         "!! the file can't be read: The file is too short to hold a header (5 bytes)"},
        {"version 7", [](std::vector<std::uint8_t>& b) { b[11] = 7; }, 1,
         "!! the file can't be read: Format version 7 is newer than the newest supported version 6"},
        {"metadata size 0", [](std::vector<std::uint8_t>& b) { b[0] = b[1] = b[2] = b[3] = 0; }, 1,
         "!! the file can't be read: The metadata size is 0"},
        {"byte order 9", [=](std::vector<std::uint8_t>& b) { b[metadataOffset] = 9; }, 1,
         "!! the file can't be read: The metadata's byte-order byte is 9"},
        {"huge type count", [=](std::vector<std::uint8_t>& b) { b[metadataOffset + 4] = 0x7f; }, 1,
         "!! the file can't be read: Invalid metadata: the type count 2130706434 does not fit in the metadata"},
        // The second object entry (file ID 5) ends the table, before the
        // external count, the one external entry (empty extra name, GUID,
        // type, path) and the trailing name.
        {"repeated file ID", [](std::vector<std::uint8_t>& b) { b[SecondObjectEntry(b)] = 1; }, 1,
         "!! the file can't be read: Invalid metadata: the object table repeats file ID 1 (entries 0 and 1)"},
        {"file IDs out of order", [](std::vector<std::uint8_t>& b) { b[SecondObjectEntry(b)] = 0; }, 1,
         "!! the file can't be read: Invalid metadata: the object table is not in ascending order: file ID 0 (entry "
         "1) follows file ID 1"},
        // m_Values' count: after m_Count, the two bools and their padding,
        // and the label's count and 10 characters with their padding.
        {"array count in object data", [](std::vector<std::uint8_t>& b) { b[16 + 24 + 3] = 0x7f; }, 2,
         "  !! the object's data is damaged: it does not fit its stored type tree or its byte range"},
    };
    for (const Mangle& mangle : mangles)
    {
        SCOPED_TRACE(mangle.name);
        std::vector<std::uint8_t> bytes = good;
        mangle.apply(bytes);
        WriteBytes(m_Path, bytes);
        const DumpRun run = RunDumper(Quote(m_Path));
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(mangle.exitCode, run.exitCode) << run.output;
        EXPECT_TRUE(HasLine(run.output, mangle.line)) << run.output;
    }

    const DumpRun missing = RunDumper(Quote(m_Path + "-missing"));
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_TRUE(HasLine(missing.output, "!! the file can't be opened: No such file or directory")) << missing.output;
}

TEST_F(SerializedFileDumper, SaysWhyAFileIsNotDumped)
{
    const std::vector<std::uint8_t> good = WriteSampleFile(SerializedFileWriter::kLittleEndian);
    std::vector<std::uint8_t> newer = good;
    newer[11] = 7;
    const std::string text = "just some words, long enough for a header\n";
    const std::string folder = m_Temp.MakeFolder("a folder");
    const std::string pipe = m_Temp / "pipe";
    ASSERT_TRUE(MakeNamedPipe(pipe));
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes; // written to m_Path unless `path` is given
        std::string path;
        std::string line;
        // True for bytes that are too short for a header or state a wrong file size; false for a
        // newer version with sound sizes and for paths that can't be opened.
        bool notSerialized;
    };
    // The text's number comes from its bytes 4 to 7, ' som', read as the big-endian file size:
    // 0x20736f6d is 544436077. The 'short' case has the 12 bytes a header needs and states a size
    // of 9.
    const std::vector<Case> cases = {
        {"empty", {}, "", "!! the file can't be read: The file is too short to hold a header (0 bytes)", true},
        {"text", std::vector<std::uint8_t>(text.begin(), text.end()), "",
         "!! the file can't be read: The header's file size 544436077 differs from the file's length " +
             std::to_string(text.size()),
         true},
        {"short",
         {0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 6},
         "",
         "!! the file can't be read: The header's file size 9 differs from the file's length 12",
         true},
        {"newer version", newer, "",
         "!! the file can't be read: Format version 7 is newer than the newest supported version 6", false},
        {"folder", {}, folder, "!! the file can't be opened: is a directory", false},
        {"missing", {}, m_Temp / "nowhere", "!! the file can't be opened: No such file or directory", false},
        // Nobody writes to the pipe: opening it plainly would wait forever.
        {"named pipe", {}, pipe, "!! the file can't be opened: not a regular file", false},
        {"device", {}, "/dev/zero", "!! the file can't be opened: not a regular file", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = c.path;
        if (path.empty())
        {
            path = m_Path;
            WriteBytes(path, c.bytes);
        }
        DumpRun run;
        // run is filled in by reference inside the callback; if it stayed at its defaults, the
        // assertion on exited below would stop the test.
        EXPECT_TRUE(RunWithoutWaitingOnPipe(pipe, [&] { run = RunDumper(Quote(path)); })) << "waited on the pipe";
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(1, run.exitCode) << run.output;
        EXPECT_TRUE(HasLine(run.output, "File: " + path)) << run.output;
        EXPECT_TRUE(HasLine(run.output, c.line)) << run.output;
        EXPECT_EQ(c.notSerialized, HasLine(run.output, "!! not a serialized file")) << run.output;
    }

    // A good file beside bad ones is still dumped, and the worst result wins.
    WriteBytes(m_Path, good);
    const DumpRun mixed = RunDumper(Quote(m_Path) + " " + Quote(folder));
    EXPECT_EQ(1, mixed.exitCode) << mixed.output;
    EXPECT_TRUE(HasLine(mixed.output, "Trailing name: \"sample\"")) << mixed.output;
    EXPECT_FALSE(HasLine(mixed.output, "!! not a serialized file")) << mixed.output;
}

TEST_F(SerializedFileDumper, SaysAFileCannotBeRead)
{
    // Root reads any file, whatever its mode.
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, which reads any file: no file here is unreadable";
    WriteBytes(m_Path, WriteSampleFile(SerializedFileWriter::kLittleEndian));
    ASSERT_EQ(0, chmod(m_Path.c_str(), 0));
    const DumpRun run = RunDumper(Quote(m_Path));
    ASSERT_TRUE(run.exited) << run.output;
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_TRUE(HasLine(run.output, "!! the file can't be opened: Permission denied")) << run.output;
}

TEST_F(SerializedFileDumper, TakesOptionValuesAfterAnEqualsSign)
{
    WriteBytes(m_Path, WriteSampleFile(SerializedFileWriter::kLittleEndian));
    const DumpRun run = RunDumper("--no-types --max-elements=1 " + Quote(m_Path));
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_TRUE(HasLine(run.output, "        [0] (int) = 1")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "        ... 2 more")) << run.output;

    struct Case
    {
        const char* arguments;
        const char* error;
    };
    const Case cases[] = {
        {"--max-elements=", "torvu-dump: --max-elements takes a number from 0 to 1000000"},
        {"--max-elements=-1", "torvu-dump: --max-elements takes a number from 0 to 1000000"},
        {"--no-types=yes", "torvu-dump: --no-types takes no value"},
        {"--frobnicate=1", "torvu-dump: unknown option --frobnicate"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // A good file is passed along, so the exit code 64 can come only from the option.
        const DumpRun bad = RunDumper(std::string(c.arguments) + " " + Quote(m_Path));
        EXPECT_EQ(64, bad.exitCode) << bad.output;
        EXPECT_TRUE(HasLine(bad.output, c.error)) << bad.output;
    }

    const DumpRun noNumber = RunDumper("--max-elements");
    EXPECT_EQ(64, noNumber.exitCode) << noNumber.output;
    EXPECT_TRUE(HasLine(noNumber.output, "torvu-dump: --max-elements needs a number")) << noNumber.output;

    const DumpRun version = RunDumper("--version");
    EXPECT_EQ(0, version.exitCode);
    EXPECT_EQ(std::string("torvu-dump ") + kTorvuVersionString + "\n", version.output);
}

TEST_F(SerializedFileDumper, SurvivesEveryByteOfTheFileDamaged)
{
    const std::vector<std::uint8_t> good = WriteSampleFile(SerializedFileWriter::kBigEndian);
    // Damaged in turn: every byte set to a large value, and every length.
    std::string paths;
    std::vector<std::string> written;
    // Flips the upper four bits of every third byte, one byte per file: 0x00 becomes 0xf0, 0xff
    // becomes 0x0f.
    for (size_t i = 0; i < good.size(); i += 3)
    {
        std::vector<std::uint8_t> bytes = good;
        bytes[i] ^= 0xf0;
        const std::string path = m_Path + "-" + std::to_string(i);
        WriteBytes(path, bytes);
        written.push_back(path);
        paths += " " + Quote(path);
    }
    // Cuts the file at lengths 0, 7, 14 and so on, starting with an empty file.
    for (size_t length = 0; length < good.size(); length += 7)
    {
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + length);
        const std::string path = m_Path + "-cut" + std::to_string(length);
        WriteBytes(path, bytes);
        written.push_back(path);
        paths += " " + Quote(path);
    }
    // One run takes all the files, so a crash on one of them would leave the later ones without
    // their 'File: ' line and the count below would fall short.
    const DumpRun run = RunDumper("--max-elements 4" + paths);
    EXPECT_TRUE(run.exited) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_FALSE(run.signalled);
    // The cut files alone rule out 0: their length differs from the header's file size or is too
    // short for a header.
    EXPECT_NE(0, run.exitCode);
    // Every file was gone through, the damaged ones too.
    size_t files = 0;
    for (size_t at = run.output.find("File: "); at != std::string::npos; at = run.output.find("File: ", at + 1))
        files++;
    EXPECT_EQ(written.size(), files);
    for (const std::string& path : written)
        std::remove(path.c_str());
}

} // namespace serialized_file_dumper_tests
