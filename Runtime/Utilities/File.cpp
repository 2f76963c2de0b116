/*
 * Turns paths into stdio streams and answers questions about files by path: length, whole
 * contents, whether they can be read. Relative paths are joined to one shared directory string, so
 * that has to be set before the first relative path is used. Open gets its stream from
 * OpenFileWithPath, as the whole-file helpers do, and Read then keeps m_Position in step with the
 * stream so that sequential reads need no seek. Lengths come from seeking to the end, so a caller
 * that goes on using the stream has to reposition it.
 */
#include "Runtime/Utilities/File.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

static std::string gCurrentDirectory;

// File offsets are 32-bit in this engine; an offset that does not fit (or a
// failed ftell) must not reach code that sizes buffers from it.
static long TellEndOfStream(FILE* file)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return -1;
    // Leaves the stream at its end. A length of exactly INT_MAX (2147483647) is still returned;
    // one byte more gives -1.
    const long end = ftell(file);
    if (end < 0 || end > INT_MAX)
        return -1;
    return end;
}

File::File()
    : m_Position(0)
    , m_File(nullptr)
{
}

File::~File()
{
}

bool File::Open(const std::string& path, Permission permission)
{
    // Close empties m_Path, so the new path is stored after it. The path is kept as given, not
    // resolved, and stays set when opening fails, while m_File is then null.
    Close();
    m_Path = path;
    m_File = OpenFileWithPath(path, permission);
    m_Position = 0;
    return m_File != nullptr;
}

bool File::Close()
{
    if (m_File != nullptr)
    {
        // Buffered writes may reach the disk only here, so a failure can mean lost data. The
        // report needs m_Path, which is why it is cleared later. The stream is gone even after a
        // failing fclose, hence the null pointer either way.
        if (fclose(m_File) != 0)
            ErrorString("Closing file " + m_Path);
    }
    m_File = nullptr;
    m_Path.clear();
    return true;
}

int File::Read(int position, void* buffer, int size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }

    // A position of -1 marks a failed seek or read: the stream's offset is then
    // unknown, so the next read always seeks.
    if (position != m_Position || m_Position < 0)
    {
        // A failed seek marks the position unknown before returning, so even a repeated read at
        // the old offset seeks first.
        if (position < 0 || fseek(m_File, position, SEEK_SET) != 0)
        {
            m_Position = -1;
            ErrorString("Seeking in file " + m_Path);
            return 0;
        }
        m_Position = position;
    }

    // Comes after the seek: a read of zero bytes still moves the stream to position.
    if (size <= 0)
        return 0;

    const size_t count = fread(buffer, 1, static_cast<size_t>(size), m_File);
    if (count != static_cast<size_t>(size) && ferror(m_File))
    {
        // The error flag is sticky: left set, it would turn a later short read at the end of the
        // file into a failure.
        clearerr(m_File);
        m_Position = -1;
        ErrorString("Reading from file " + m_Path);
        return 0;
    }

    // A short count without an error is the end of the file. Reading 100 bytes at 10 from a
    // 60-byte file returns 50 and leaves m_Position at 60, where the next read can go on without a
    // seek.
    m_Position += static_cast<int>(count);
    return static_cast<int>(count);
}

int File::GetFileLength()
{
    if (m_File == nullptr)
        return -1;
    // Read trusts that the stream stands at m_Position, so the offset is put back after measuring.
    const long current = ftell(m_File);
    const long length = TellEndOfStream(m_File);
    if (current >= 0)
        fseek(m_File, current, SEEK_SET);
    return static_cast<int>(length);
}

const std::string& File::GetCurrentDirectory()
{
    return gCurrentDirectory;
}

void File::SetCurrentDirectory(const std::string& path)
{
    gCurrentDirectory = path;
}

FILE* OpenFileWithPath(const std::string& path, File::Permission permission)
{
    const char* mode;
    switch (permission)
    {
    case File::kReadPermission: mode = "rb"; break;
    case File::kReadWritePermission: mode = "r+b"; break;
    default: mode = "wb"; break;
    }
    const std::string absolute = PathToAbsolutePath(path);
    if (permission != File::kReadPermission)
        return fopen(absolute.c_str(), mode);

    // A plain open of a named pipe waits for a writer, possibly forever.
    // Non-blocking only for the open: reads then behave as usual.
    const int descriptor = ::open(absolute.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    // F_SETFL replaces the flags as a whole, so the current ones are fetched and only O_NONBLOCK
    // is taken out.
    const int flags = ::fcntl(descriptor, F_GETFL);
    FILE* file = nullptr;
    if (flags != -1 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != -1)
        file = fdopen(descriptor, mode);
    if (file == nullptr)
    {
        // On success the stream owns the descriptor and fclose closes it. Only without a stream is
        // it closed here, and errno is saved because close may overwrite the reason.
        const int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return file;
}

FileReadCheck CheckFileReadable(const std::string& path)
{
    FileReadCheck check;
    const std::string absolute = PathToAbsolutePath(path);
    struct stat status;
    if (::stat(absolute.c_str(), &status) != 0)
    {
        check.error = errno;
        // ENOTDIR means that a parent in the path is a file, as in "a.txt/b", so the file counts
        // as missing too.
        check.problem = errno == ENOENT || errno == ENOTDIR ? kFileMissing : kFileUnreadable;
        return check;
    }
    if (S_ISDIR(status.st_mode))
    {
        check.problem = kFileIsDirectory;
        return check;
    }
    if (!S_ISREG(status.st_mode))
    {
        check.problem = kFileNotRegular;
        return check;
    }
    // Opening is the only sure test of permission (root reads anything). The
    // path may have been swapped for a pipe since the stat: hence non-blocking,
    // and the descriptor's own status decides.
    const int descriptor = ::open(absolute.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        check.error = errno;
        check.problem = errno == ENOENT || errno == ENOTDIR ? kFileMissing : kFileUnreadable;
        return check;
    }
    const bool described = ::fstat(descriptor, &status) == 0;
    // Saved before the close, which may change errno.
    const int error = errno;
    ::close(descriptor);
    if (!described)
    {
        check.error = error;
        check.problem = kFileUnreadable;
    }
    else if (S_ISDIR(status.st_mode))
        check.problem = kFileIsDirectory;
    else if (!S_ISREG(status.st_mode))
        check.problem = kFileNotRegular;
    else
        check.size = static_cast<std::int64_t>(status.st_size);
    return check;
}

int GetFileLength(const std::string& path)
{
    FILE* file = OpenFileWithPath(path, File::kReadPermission);
    if (file == nullptr)
        return 0;
    // A file that opens but is longer than INT_MAX gives -1, unlike the 0 for one that does not
    // open.
    const long length = TellEndOfStream(file);
    fclose(file);
    return static_cast<int>(length);
}

bool ReadStringFromFile(std::string* output, const std::string& path)
{
    FILE* file = OpenFileWithPath(path, File::kReadPermission);
    if (file == nullptr)
        return false;

    // A directory opens fine and may claim any length at its end; only a
    // regular file's length is worth allocating for.
    struct stat status;
    // Asks the open descriptor, not the path, so the answer is about the very file that is read.
    // Failures up to the resize leave the output untouched.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
    {
        fclose(file);
        return false;
    }

    const long length = TellEndOfStream(file);
    if (length < 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        return false;
    }

    output->resize(static_cast<size_t>(length));
    // An empty file skips the read and succeeds with an empty string, as both counts are 0.
    const size_t count = length > 0 ? fread(&(*output)[0], 1, static_cast<size_t>(length), file) : 0;
    fclose(file);

    if (count != static_cast<size_t>(length))
    {
        output->clear();
        return false;
    }
    return true;
}

bool IsFileCreated(const std::string& path)
{
    struct stat status;
    if (stat(PathToAbsolutePath(path).c_str(), &status) != 0)
        return false;
    return S_ISREG(status.st_mode);
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return AppendPathName(gCurrentDirectory, path);
}

std::string DescribeFileReadProblem(const FileReadCheck& check)
{
    switch (check.problem)
    {
    case kFileReadable: return std::string();
    case kFileMissing: return "does not exist";
    case kFileIsDirectory: return "is a directory";
    case kFileNotRegular: return "is not a regular file";
    case kFileUnreadable: break;
    }
    // Reached for kFileUnreadable. The text comes from the errno stored in the check, so EACCES
    // reads "cannot be read (Permission denied)".
    return std::string("cannot be read (") + std::strerror(check.error) + ")";
}
