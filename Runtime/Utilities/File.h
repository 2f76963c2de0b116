#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A C stdio stream read at explicit offsets. Consecutive reads at increasing
// offsets do not seek; skipping bytes does. The destructor leaves the stream
// alone: whoever opened the file closes it.
class File
{
public:
    // A fixed underlying type: callers may pass any int, and every value other
    // than read and read-write opens for writing.
    enum Permission : int
    {
        kReadPermission = 0,
        kWritePermission = 1,
        kReadWritePermission = 2
    };

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes whatever was open first. Failing to open is not reported.
    bool Open(const std::string& path, Permission permission);
    // Always true; a failing close is reported.
    bool Close();
    // Returns the count read: less than size at the end of the file, 0 on
    // failure (reported). After a failure the next read seeks again.
    int Read(int position, void* buffer, int size);
    // -1 when closed.
    int GetFileLength();

    bool IsOpen() const { return m_File != nullptr; }
    const std::string& GetPath() const { return m_Path; }

    // Relative paths are resolved against this, never the process's working
    // directory. Start-up sets it to the data folder.
    static const std::string& GetCurrentDirectory();
    static void SetCurrentDirectory(const std::string& path);

private:
    int m_Position;
    std::string m_Path;
    FILE* m_File;
};

// kReadPermission opens "rb", kReadWritePermission "r+b"; anything else "wb",
// which creates or truncates. Opening to read never waits: a named pipe with
// no writer opens at once and reads as empty.
FILE* OpenFileWithPath(const std::string& path, File::Permission permission);

// Why a path can't be read as a whole file, so callers can say so before
// opening it (and waiting on a pipe, or reading a device without end).
enum FileReadProblem
{
    kFileReadable = 0,
    kFileMissing,
    kFileIsDirectory,
    // A pipe, socket or device.
    kFileNotRegular,
    kFileUnreadable
};

struct FileReadCheck
{
    FileReadProblem problem = kFileReadable;
    // The errno behind kFileMissing and kFileUnreadable.
    int error = 0;
    // The length of a readable file.
    std::int64_t size = 0;
};

// Never blocks. The path is resolved as OpenFileWithPath does.
FileReadCheck CheckFileReadable(const std::string& path);
// The problem in words to follow a path ("does not exist", "is a directory",
// "is not a regular file", "cannot be read (<reason>)"); empty when readable.
std::string DescribeFileReadProblem(const FileReadCheck& check);

// 0 when the file cannot be opened.
int GetFileLength(const std::string& path);

// False, with the output emptied when the read came up short, unless the whole
// file was read.
bool ReadStringFromFile(std::string* output, const std::string& path);

// True for regular files only; directories and missing paths are false.
bool IsFileCreated(const std::string& path);

// Absolute paths are kept; anything else is joined to the current directory.
std::string PathToAbsolutePath(const std::string& path);
