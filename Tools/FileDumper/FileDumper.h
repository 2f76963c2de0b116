#pragma once

#include <ostream>
#include <string>

// Prints what a serialized file holds: its header, the stored type tree of
// every type, each object's fields with their values, and the external files.
// Objects are read through SafeBinaryRead driven by the stored tree alone, so
// no engine class is needed and a file of any version or layout can be shown.
//
// A damaged file is reported, never trusted: the header and metadata are
// checked by SerializedFile, object data is read through bounds-checked
// cursors, and the amount printed per object is capped so that no stored
// count can make the dump run without end.

struct FileDumperOptions
{
    FileDumperOptions()
        : printTypeTrees(true)
        , printObjects(true)
        , maxElements(16)
        , maxStringLength(256)
        , maxLinesPerObject(4000)
    {
    }

    bool printTypeTrees;
    bool printObjects;
    // Elements shown per array; the rest are counted.
    int maxElements;
    // Characters shown per string.
    int maxStringLength;
    int maxLinesPerObject;
};

enum FileDumperResult
{
    kDumpOK = 0,
    // Missing, a directory, not a regular file (a pipe or device), unreadable,
    // or a header or metadata that SerializedFile refused.
    kDumpUnreadableFile = 1,
    // The header was read, but one or more objects are damaged.
    kDumpDamagedObjects = 2,
    kDumpUsageError = 64
};

// Both return a FileDumperResult.
int DumpSerializedFile(const std::string& path, const FileDumperOptions& options, std::ostream& out);
int DumpSerializedFileMemory(const std::string& name, const void* data, int length, const FileDumperOptions& options,
                             std::ostream& out);

// The command line: torvu-dump [--no-types] [--no-objects] [--max-elements N] FILE...
int RunFileDumper(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
