/*
 * Turns a serialized file, from disk or from memory, into readable text and a result code. The
 * entry points install a log hook, open a SerializedFile and pass it to DumpOpenedFile, which
 * prints header, types, objects and externals in that order. For an object, ObjectPrinter descends
 * the stored type tree and the reader in step, then PrintObject walks the tree again to check the
 * object's extent. The error count and the saved hook are globals, so one dump has to finish
 * before another starts.
 */
#include "Tools/FileDumper/FileDumper.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/TorvuVersion.h"

namespace
{
// Counts the errors the engine reports while the dumper reads, so that a
// damaged object is noticed even where the reader delivered zeros and went on.
int gReportedErrors = 0;
// The hook that was active before ScopedErrorCounter replaced it. CountErrors forwards to it, so
// messages still reach their usual destination; null means there is nothing to forward to.
LogToConsoleFunc gPreviousLogHook = nullptr;

// The mode is a bit mask: a message counts as soon as its kError bit is set, whatever other bits
// come with it. Messages that don't count are forwarded too.
void CountErrors(const std::string& message, int errorNum, const char* file, int line, int mode, const Object* context,
                 int identifier)
{
    if ((mode & kError) != 0)
        gReportedErrors++;
    if (gPreviousLogHook != nullptr)
        gPreviousLogHook(message, errorNum, file, line, mode, context, identifier);
}

// Installs CountErrors for the length of a scope. Scopes must not nest: an inner one would save
// CountErrors as the previous hook, and CountErrors would then call itself without end. The count
// is not reset here, so users compare it with an earlier reading.
class ScopedErrorCounter
{
public:
    ScopedErrorCounter()
    {
        gPreviousLogHook = GetLogToConsoleFunc();
        SetLogToConsoleFunc(&CountErrors);
    }
    ~ScopedErrorCounter()
    {
        SetLogToConsoleFunc(gPreviousLogHook);
        gPreviousLogHook = nullptr;
    }
};

// Two spaces per level, so level 3 gives six. The level must not be negative, as the cast would
// turn it into a huge length.
std::string Indent(int level)
{
    return std::string(static_cast<size_t>(level) * 2, ' ');
}

// Keeps stored text on one line of printable ASCII. Quotes and backslashes get a backslash, a
// newline becomes \n, and other bytes outside 0x20 to 0x7e become two hex digits: a tab prints as
// \x09, and a UTF-8 character is escaped byte by byte. The dots for a truncated text stand after
// the closing quote, where they can't be taken for content.
std::string QuoteString(const std::string& text, bool truncated)
{
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); i++)
    {
        // Unsigned, because a negative char would fail the range tests below and be sign-extended
        // when passed to snprintf, giving more than two hex digits.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\')
        {
            quoted += '\\';
            quoted += static_cast<char>(c);
        }
        else if (c == '\n')
            quoted += "\\n";
        else if (c < 0x20 || c >= 0x7f)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            quoted += escaped;
        }
        else
            quoted += static_cast<char>(c);
    }
    quoted += truncated ? "\"..." : "\"";
    return quoted;
}

// Walks one object's stored tree with a SafeBinaryRead, asking the reader for
// every stored field under its stored name and type, and prints the values.
class ObjectPrinter
{
public:
    // Reader, options and stream are held by reference and must outlive the printer. A printer
    // serves one object, since its line count and truncation flag are not reset.
    ObjectPrinter(SafeBinaryRead& reader, const FileDumperOptions& options, std::ostream& out)
        : m_Reader(reader)
        , m_Options(options)
        , m_Out(out)
        , m_Lines(0)
        , m_Truncated(false)
    {
    }

    // Entering the root makes it the reader's current node, which PrintNode relies on. When the
    // reader returns 0 nothing was begun, so there is nothing to end and nothing is printed.
    void PrintRoot(const TypeTree& root, int level)
    {
        if (m_Reader.BeginTransfer(root.m_FieldName.c_str(), root.m_TypeName.c_str(), nullptr) == 0)
            return;
        PrintNode(root, level);
        m_Reader.EndTransfer();
    }

    bool WasTruncated() const { return m_Truncated; }

private:
    // The printer's output passes through here, which is what makes the cap hold at any depth.
    // With a limit of 4000, the 4001st call prints the notice instead of its text and later calls
    // print nothing. False tells the caller not to descend further.
    bool Line(const std::string& text)
    {
        if (m_Lines >= m_Options.maxLinesPerObject)
        {
            if (!m_Truncated)
                m_Out << "  ... (output limit of " << m_Options.maxLinesPerObject << " lines per object reached)\n";
            m_Truncated = true;
            return false;
        }
        m_Lines++;
        m_Out << text << '\n';
        return true;
    }

    static std::string Label(const TypeTree& node) { return node.m_FieldName + " (" + node.m_TypeName + ")"; }

    // The type name alone is not enough: ReadString takes the first child as the array and that
    // array's last child as a one-byte character. A "string" of another shape is printed like any
    // other node.
    static bool IsString(const TypeTree& node)
    {
        if (node.m_TypeName != "string" || node.m_Children.size() != 1)
            return false;
        const TypeTree& array = node.m_Children.front();
        return array.m_IsArray != 0 && array.m_Children.size() == 2 && array.m_Children.back().m_TypeName == "char" &&
               array.m_Children.back().m_ByteSize == 1;
    }

    // Only the prefix of the type name is compared, so the type between the angle brackets doesn't
    // matter. Both ids must be four bytes wide because ReadReference reads them into 32-bit
    // integers; a reference with wider ids is printed field by field as a record.
    static bool IsReference(const TypeTree& node)
    {
        return node.m_TypeName.compare(0, 5, "PPtr<") == 0 && node.m_Children.size() == 2 &&
               node.m_Children.front().m_FieldName == "m_FileID" && node.m_Children.back().m_FieldName == "m_PathID" &&
               node.m_Children.front().m_ByteSize == 4 && node.m_Children.back().m_ByteSize == 4;
    }

    // The current node of the reader is `node`.
    void PrintNode(const TypeTree& node, int level)
    {
        if (m_Truncated)
            return;
        // Strings and references are tested first because they have children and would otherwise
        // be printed as records, a string with a line per character. An array gets here only as
        // the root: PrintChildren sends array fields to PrintArrayField instead.
        if (IsString(node))
            PrintString(node, level);
        else if (IsReference(node))
            PrintReference(node, level);
        else if (node.m_IsArray != 0)
            PrintRootArray(node, level);
        else if (node.m_Children.empty())
            Line(Indent(level) + Label(node) + " = " + ReadScalar(node));
        else
        {
            // The record's own line comes before its fields, which are indented one level deeper.
            // If the line is refused, the fields are not read either.
            if (!Line(Indent(level) + Label(node)))
                return;
            PrintChildren(node, level + 1);
        }
    }

    // The reader must stand inside the node. Each field is begun and ended before the next one is
    // looked up, so the lookup starts from this record again.
    void PrintChildren(const TypeTree& node, int level)
    {
        // Names are collected per record, so the same name may appear again in a nested record and
        // still be shown there.
        std::set<std::string> seen;
        for (TypeTree::const_iterator child = node.m_Children.begin(); child != node.m_Children.end() && !m_Truncated;
             ++child)
        {
            // The reader finds fields by name: a repeated name always finds
            // the first field of that name.
            if (!seen.insert(child->m_FieldName).second)
            {
                Line(Indent(level) + Label(*child) + " (repeats an earlier field name; not shown)");
                continue;
            }
            // Arrays need BeginArrayTransfer, which delivers the element count and sets up the
            // array position that PrintElements moves.
            if (child->m_IsArray != 0)
            {
                PrintArrayField(*child, level);
                continue;
            }
            // A field that can't be found gets a line of its own, and the fields after it are
            // still tried.
            if (m_Reader.BeginTransfer(child->m_FieldName.c_str(), child->m_TypeName.c_str(), nullptr) == 0)
            {
                Line(Indent(level) + Label(*child) + " (not found)");
                continue;
            }
            PrintNode(*child, level);
            m_Reader.EndTransfer();
        }
    }

    // An array that is itself a field of a record.
    void PrintArrayField(const TypeTree& array, int level)
    {
        int count = 0;
        if (m_Reader.BeginArrayTransfer(array.m_FieldName.c_str(), array.m_TypeName.c_str(), count) == 0)
        {
            Line(Indent(level) + Label(array) + " (not found)");
            return;
        }
        PrintElements(array, level, Label(array), count);
        m_Reader.EndArrayTransfer();
    }

    // Elements are found through the array position the reader keeps for
    // the innermost array it began; a root that is an array has none.
    void PrintRootArray(const TypeTree& array, int level)
    {
        // The reader already stands on the array node here, so the count is read like an ordinary
        // field of it.
        int count = 0;
        m_Reader.TransferWithTypeString(count, "size", "SInt32");
        char text[96];
        std::snprintf(text, sizeof(text), " size %d (elements of a root array are not shown)", count);
        Line(Indent(level) + Label(array) + text);
    }

    // Runs between BeginArrayTransfer and EndArrayTransfer of the same array. The first line gives
    // the stored count, even where fewer elements follow: with a count of 20 and maxElements at
    // 16, it prints [0] to [15] and then "... 4 more".
    void PrintElements(const TypeTree& array, int level, const std::string& label, int count)
    {
        char text[64];
        std::snprintf(text, sizeof(text), " size %d", count);
        if (!Line(Indent(level) + label + text))
            return;
        // The last child describes an element, so without a second child there is no layout to
        // read by. A zero or negative count ends after the size line.
        if (array.m_Children.size() < 2 || count <= 0)
            return;

        const TypeTree& element = array.m_Children.back();
        // Limiting the count before the loop keeps a huge stored count from costing time.
        const int shown = count < m_Options.maxElements ? count : m_Options.maxElements;
        // Fetched while this array is still the innermost one; a nested array has a position of
        // its own. Setting it to i before each element makes the next transfer find element i.
        int* arrayPosition = m_Reader.GetCurrentArrayPosition();
        for (int i = 0; i < shown && !m_Truncated; i++)
        {
            if (arrayPosition != nullptr)
                *arrayPosition = i;
            std::snprintf(text, sizeof(text), "[%d]", i);
            const std::string elementLabel = std::string(text) + " (" + element.m_TypeName + ")";
            if (element.m_IsArray != 0)
            {
                // An array of arrays recurses, with the index label in place of a field name. Only
                // a successful begin is paired with an end.
                int innerCount = 0;
                if (m_Reader.BeginArrayTransfer(element.m_FieldName.c_str(), element.m_TypeName.c_str(), innerCount) ==
                    0)
                    break;
                PrintElements(element, level + 1, elementLabel, innerCount);
                m_Reader.EndArrayTransfer();
                continue;
            }
            // The elements share one name and type, so when one is not found the loop stops
            // instead of repeating the failed lookup.
            if (m_Reader.BeginTransfer(element.m_FieldName.c_str(), element.m_TypeName.c_str(), nullptr) == 0)
                break;
            // The same choice as in PrintNode, but labelled with the index instead of the field
            // name. A record element puts its label one level below the array and its fields two
            // levels below, and skips the fields if the label was refused.
            if (IsString(element))
                Line(Indent(level + 1) + elementLabel + " = " + ReadString(element));
            else if (IsReference(element))
                Line(Indent(level + 1) + elementLabel + " = " + ReadReference(element));
            else if (element.m_Children.empty())
                Line(Indent(level + 1) + elementLabel + " = " + ReadScalar(element));
            else if (Line(Indent(level + 1) + elementLabel))
                PrintChildren(element, level + 2);
            m_Reader.EndTransfer();
        }
        // Counts the elements beyond maxElements. If the line limit was reached inside the loop,
        // Line drops this text as well.
        if (shown < count)
        {
            std::snprintf(text, sizeof(text), "... %d more", count - shown);
            Line(Indent(level + 1) + text);
        }
    }

    void PrintString(const TypeTree& node, int level) { Line(Indent(level) + Label(node) + " = " + ReadString(node)); }

    // The node must have passed IsString and be the reader's current node. The limit counts bytes,
    // not characters: of 300 bytes with a limit of 256, the first 256 are shown, followed by dots.
    std::string ReadString(const TypeTree& node)
    {
        const TypeTree& array = node.m_Children.front();
        const TypeTree& character = array.m_Children.back();
        int count = 0;
        if (m_Reader.BeginArrayTransfer(array.m_FieldName.c_str(), array.m_TypeName.c_str(), count) == 0)
            return "(no characters stored)";
        const int shown = count < m_Options.maxStringLength ? count : m_Options.maxStringLength;
        std::string text;
        text.reserve(shown);
        int* arrayPosition = m_Reader.GetCurrentArrayPosition();
        for (int i = 0; i < shown; i++)
        {
            if (arrayPosition != nullptr)
                *arrayPosition = i;
            char c = 0;
            m_Reader.TransferWithTypeString(c, character.m_FieldName.c_str(), "char");
            text += c;
        }
        // Ending the array returns the reader to the string node, which the caller then ends
        // itself.
        m_Reader.EndArrayTransfer();
        return QuoteString(text, shown < count);
    }

    void PrintReference(const TypeTree& node, int level)
    {
        Line(Indent(level) + Label(node) + " = " + ReadReference(node));
    }

    // Relies on the shape IsReference checked. The reader looks the two ids up by name, using the
    // type names the tree stores for them.
    std::string ReadReference(const TypeTree& node)
    {
        std::int32_t fileIndex = 0;
        std::int32_t fileID = 0;
        m_Reader.TransferWithTypeString(fileIndex, "m_FileID", node.m_Children.front().m_TypeName.c_str());
        m_Reader.TransferWithTypeString(fileID, "m_PathID", node.m_Children.back().m_TypeName.c_str());
        char text[96];
        std::snprintf(text, sizeof(text), "{file %d, id %d}", fileIndex, fileID);
        return text;
    }

    // Reads the reader's current node, so T must be as wide as that node; ReadScalar picks T by
    // the stored byte size for this reason. The value starts at zero.
    template<class T>
    T Read()
    {
        T value = T();
        m_Reader.TransferBasicData(value);
        return value;
    }

    // The byte size decides how much is read, and the type name only how it is shown. A name not
    // listed here is printed as unsigned, so a four-byte "unsigned int" takes the PRIu32 branch. A
    // size other than 1, 2, 4 or 8 reads nothing and is reported as a size.
    std::string ReadScalar(const TypeTree& node)
    {
        const std::string& type = node.m_TypeName;
        const int size = node.m_ByteSize;
        // Nine significant digits for a float and seventeen for a double are enough to get the
        // exact value back from the text.
        char text[64];
        if (size == 1 && type == "bool")
        {
            // Read as a byte rather than a bool, so that a stored value other than 0 or 1 can be
            // seen: 2 prints as "true (2)".
            std::uint8_t value = Read<std::uint8_t>();
            if (value > 1)
                std::snprintf(text, sizeof(text), "true (%u)", value);
            else
                std::snprintf(text, sizeof(text), "%s", value != 0 ? "true" : "false");
        }
        else if (size == 1 && type == "char")
        {
            // Quoted like a string, so a control character or a zero byte shows up as an escape.
            const unsigned char value = Read<unsigned char>();
            return QuoteString(std::string(1, static_cast<char>(value)), false);
        }
        else if (size == 1 && (type == "SInt8"))
            std::snprintf(text, sizeof(text), "%d", Read<std::int8_t>());
        else if (size == 1)
            std::snprintf(text, sizeof(text), "%u", Read<std::uint8_t>());
        else if (size == 2 && (type == "SInt16" || type == "short"))
            std::snprintf(text, sizeof(text), "%d", Read<std::int16_t>());
        else if (size == 2)
            std::snprintf(text, sizeof(text), "%u", Read<std::uint16_t>());
        else if (size == 4 && type == "float")
            std::snprintf(text, sizeof(text), "%.9g", Read<float>());
        else if (size == 4 && (type == "int" || type == "SInt32" || type == "long"))
            std::snprintf(text, sizeof(text), "%" PRId32, Read<std::int32_t>());
        else if (size == 4)
            std::snprintf(text, sizeof(text), "%" PRIu32, Read<std::uint32_t>());
        else if (size == 8 && type == "double")
            std::snprintf(text, sizeof(text), "%.17g", Read<double>());
        else if (size == 8 && (type == "SInt64" || type == "long long"))
            std::snprintf(text, sizeof(text), "%" PRId64, Read<std::int64_t>());
        else if (size == 8)
            std::snprintf(text, sizeof(text), "%" PRIu64, Read<std::uint64_t>());
        else
            std::snprintf(text, sizeof(text), "(no value: byte size %d)", size);
        return text;
    }

    SafeBinaryRead& m_Reader;
    const FileDumperOptions& m_Options;
    std::ostream& m_Out;
    // Lines printed for this object so far; the notice about the limit is not counted.
    int m_Lines;
    // Set by the first refused line and never cleared. The loops test it, so reading stops along
    // with printing.
    bool m_Truncated;
};

// Leading zeros are kept, so the four words of a guid join to 32 digits: 0x1f becomes 0000001f.
std::string Hex32(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", value);
    return text;
}

void PrintHeader(const SerializedFile& file, std::ostream& out)
{
    out << "Header: metadata size " << file.GetMetadataSize() << ", file size " << file.GetCacheBase()->GetFileLength()
        << ", format version " << file.GetFormatVersion() << '\n';
    out << "Metadata: offset " << file.GetMetadataOffset() << ", "
        << (file.ShouldSwapBytes() ? "big-endian" : "little-endian") << '\n';
}

void PrintTypes(const SerializedFile& file, const FileDumperOptions& options, std::ostream& out)
{
    const SerializedFile::TypeMap& types = file.GetTypes();
    out << "Types: " << types.size() << '\n';
    for (SerializedFile::TypeMap::const_iterator i = types.begin(); i != types.end(); ++i)
    {
        // The printed type name comes from the root of the tree, so a type without one is listed
        // by its number alone.
        const TypeTree* tree = i->second.GetOldType();
        out << "Type " << i->first << " (" << (tree != nullptr ? tree->m_TypeName : std::string("no tree")) << ")\n";
        if (options.printTypeTrees && tree != nullptr)
        {
            std::string text;
            tree->DebugPrint(text, 1);
            out << text;
        }
    }
}

// False when the object turned out damaged.
bool PrintObject(SerializedFile& file, int fileID, const SerializedFile::ObjectInfo& info,
                 const FileDumperOptions& options, std::ostream& out)
{
    // A destroyed object is only marked as such; its data is still read and checked like that of
    // the others.
    out << "Object " << fileID << " (class " << info.classID << ", type " << info.typeID << ", " << info.byteSize
        << " bytes at " << info.byteStart << (info.isDestroyed != 0 ? ", destroyed" : "") << ")\n";

    const TypeTree* tree = file.GetStoredTypeTree(info.typeID);
    // Without a tree nothing tells where the fields lie, so the object counts as damaged. This is
    // tested before the option below and applies under --no-objects too.
    if (tree == nullptr)
    {
        out << "  !! no type tree is stored for type " << info.typeID << '\n';
        return false;
    }
    // With --no-objects the data is not read, so damage inside it does not affect the result.
    if (!options.printObjects)
        return true;

    // The count runs on across objects and files, so only its growth says something about this
    // object: 3 before and 5 after means damage, 3 and 3 does not.
    const int errorsBefore = gReportedErrors;
    const int swap = file.ShouldSwapBytes() ? kSwapEndianess : 0;
    SafeBinaryRead reader;
    // Init hands back the cursor the reader works through. InitRead ties it to the file's cache
    // and this object's byte range, which has to happen before the printer reads.
    CacheWrap& cursor = reader.Init(*tree, info.byteStart, info.byteSize, nullptr, swap);
    cursor.InitRead(*file.GetCacheBase(), info.byteStart, info.byteSize);
    ObjectPrinter printer(reader, options, out);
    printer.PrintRoot(*tree, 1);

    // Where the stored tree says the object ends, against its recorded size.
    int end = info.byteStart;
    // The printer passes over elements beyond its limits, while this walk follows the whole tree,
    // so damage in a part that was not printed can be noticed too.
    Walk(*tree, cursor, &end, file.ShouldSwapBytes());
    // Taken before End, which finishes with the cursor.
    const bool corrupted = cursor.IsCorrupted();
    cursor.End();

    // At most one message is printed per object, and damage goes before size. Only too much data
    // is an error: for a recorded size of 44 bytes, a tree ending after 40 passes and one ending
    // after 48 does not. The difference is computed in 64 bits so that it can't overflow.
    bool sound = true;
    if (corrupted || gReportedErrors != errorsBefore)
    {
        out << "  !! the object's data is damaged: it does not fit its stored type tree or its byte range\n";
        sound = false;
    }
    else if (static_cast<std::int64_t>(end) - info.byteStart > info.byteSize)
    {
        out << "  !! the stored type tree describes more data than the object's " << info.byteSize << " bytes\n";
        sound = false;
    }
    return sound;
}

void PrintExternals(const SerializedFile& file, std::ostream& out)
{
    const std::vector<FileIdentifier>& externals = file.GetExternalRefs();
    out << "Externals: " << externals.size() << '\n';
    for (size_t i = 0; i < externals.size(); i++)
    {
        // Both names go through QuoteString, so a line break stored in one can't split the entry.
        const FileIdentifier& external = externals[i];
        out << "  " << (i + 1) << ": " << QuoteString(external.pathName, false) << " (type " << external.type
            << ", guid " << Hex32(external.guid[0]) << Hex32(external.guid[1]) << Hex32(external.guid[2])
            << Hex32(external.guid[3]) << ", extra name " << QuoteString(external.extraName, false) << ")\n";
    }
}

// Whether the first bytes could start a serialized file of this length: the
// header must be there, name the file's own length and leave room for a
// metadata block inside it. Anything else is some other kind of file.
bool HeaderFits(const std::uint8_t* bytes, std::int64_t available, std::int64_t length)
{
    // The bytes at hand and the file's length are separate, since a probe reads only the start. A
    // length of -1, left by a failed seek, is refused here as well.
    if (available < kSerializedFileHeaderSize || length < kSerializedFileHeaderSize)
        return false;
    std::int32_t header[3];
    for (int i = 0; i < 3; i++)
    {
        const std::uint8_t* b = bytes + i * 4;
        // Built by shifts from big-endian bytes, so the host's byte order doesn't matter: 00 00 01
        // 2c gives 300. Widening to unsigned first keeps a top byte of 0x80 or more from
        // overflowing a signed shift.
        header[i] = static_cast<std::int32_t>((std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                              (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]));
    }
    const std::int32_t metadataSize = header[0];
    const std::int32_t fileSize = header[1];
    const std::int32_t version = header[2];
    // The stored size has 32 bits and the length 64, so a file of 2 GB or more never fits.
    return fileSize == length && metadataSize > 0 && metadataSize <= fileSize && version >= 1;
}

// Where both entry points meet. The headerFits flag matters only if opening failed, and then only
// adds a line to the message; the result is the same.
int DumpOpenedFile(SerializedFile& file, bool opened, bool headerFits, const FileDumperOptions& options,
                   std::ostream& out)
{
    if (!opened)
    {
        if (!headerFits)
            out << "!! not a serialized file\n";
        out << "!! the file can't be read: "
            << (file.GetLastError().empty() ? "its header or metadata is invalid" : file.GetLastError()) << '\n';
        return kDumpUnreadableFile;
    }

    PrintHeader(file, out);
    PrintTypes(file, options, out);

    // A damaged object doesn't stop the dump: the others are still printed, and the total follows
    // at the end.
    int damaged = 0;
    const SerializedFile::ObjectMap& objects = file.GetObjects();
    out << "Objects: " << objects.size() << '\n';
    for (SerializedFile::ObjectMap::const_iterator i = objects.begin(); i != objects.end(); ++i)
    {
        if (!PrintObject(file, i->first, i->second, options, out))
            damaged++;
    }

    PrintExternals(file, out);
    if (file.GetFormatVersion() >= 5)
        out << "Trailing name: " << QuoteString(file.GetTrailingName(), false) << '\n';

    if (damaged != 0)
    {
        out << "!! " << damaged << " damaged object" << (damaged == 1 ? "" : "s") << '\n';
        return kDumpDamagedObjects;
    }
    return kDumpOK;
}
} // namespace

int DumpSerializedFile(const std::string& path, const FileDumperOptions& options, std::ostream& out)
{
    // Created before the file is opened and destroyed on each way out, so the early returns below
    // restore the previous hook too.
    ScopedErrorCounter counter;
    out << "File: " << path << '\n';
    // Checked before opening: a named pipe would hold the dump until someone
    // writes to it, and a device may never end.
    const FileReadCheck check = CheckFileReadable(path);
    switch (check.problem)
    {
    case kFileMissing:
    case kFileUnreadable:
        // Both cases share this text; the system's message for the recorded error tells them
        // apart.
        out << "!! the file can't be opened: " << std::strerror(check.error) << '\n';
        return kDumpUnreadableFile;
    case kFileIsDirectory: out << "!! the file can't be opened: is a directory\n"; return kDumpUnreadableFile;
    case kFileNotRegular: out << "!! the file can't be opened: not a regular file\n"; return kDumpUnreadableFile;
    case kFileReadable: break;
    }
    // A separate stream fetches the first bytes and the length, which are needed to word the
    // message if Initialize fails. It is closed before the SerializedFile opens the path.
    FILE* probe = OpenFileWithPath(path, File::kReadPermission);
    if (probe == nullptr)
    {
        out << "!! the file can't be opened: " << std::strerror(errno) << '\n';
        return kDumpUnreadableFile;
    }
    std::uint8_t header[kSerializedFileHeaderSize];
    // A short file may fill only part of the array. HeaderFits checks this count first, so the
    // unfilled bytes are not looked at.
    const std::int64_t available = static_cast<std::int64_t>(std::fread(header, 1, sizeof(header), probe));
    std::int64_t length = -1;
    if (std::fseek(probe, 0, SEEK_END) == 0)
        length = static_cast<std::int64_t>(std::ftell(probe));
    std::fclose(probe);

    SerializedFile file;
    const bool opened = file.Initialize(path, 16384, 4, true, 0);
    // The probed header is examined only when opening failed.
    return DumpOpenedFile(file, opened, opened || HeaderFits(header, available, length), options, out);
}

int DumpSerializedFileMemory(const std::string& name, const void* data, int length, const FileDumperOptions& options,
                             std::ostream& out)
{
    ScopedErrorCounter counter;
    out << "File: " << name << '\n';
    SerializedFile file;
    const bool opened = file.InitializeMemory(name, data, length, 0);
    // The whole buffer is at hand, so it serves as both available bytes and length. Null data
    // counts as a header that doesn't fit and is not dereferenced here.
    const bool headerFits =
        opened || (data != nullptr && HeaderFits(static_cast<const std::uint8_t*>(data), length, length));
    return DumpOpenedFile(file, opened, headerFits, options, out);
}

// Arguments are parsed completely before the first file is dumped, so a usage error produces no
// partial dump. --help and --version return as soon as they are reached, even if files were named
// before them.
int RunFileDumper(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    FileDumperOptions options;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; i++)
    {
        std::string argument = argv[i];
        std::string inlineValue;
        const bool hasInlineValue = SplitAttachedOptionValue(argument, inlineValue);
        // The branches below compare only the name, so without this check a value as in
        // --no-types=1 would be silently ignored.
        if (hasInlineValue &&
            (argument == "--no-types" || argument == "--no-objects" || argument == "--version" || argument == "--help"))
        {
            err << "torvu-dump: " << argument << " takes no value\n";
            return kDumpUsageError;
        }
        if (argument == "--no-types")
            options.printTypeTrees = false;
        else if (argument == "--no-objects")
            options.printObjects = false;
        else if (argument == "--version")
        {
            out << "torvu-dump " << kTorvuVersionString << '\n';
            return kDumpOK;
        }
        else if (argument == "--max-elements")
        {
            if (!hasInlineValue && i + 1 >= argc)
            {
                err << "torvu-dump: --max-elements needs a number\n";
                return kDumpUsageError;
            }
            // Without an attached value the next argument is consumed here, so the loop doesn't
            // take it for a path.
            const std::string text = hasInlineValue ? inlineValue : std::string(argv[++i]);
            char* end = nullptr;
            const long value = std::strtol(text.c_str(), &end, 10);
            // An empty text needs its own test, because strtol would stop at its terminator and
            // yield 0. Trailing characters, as in "12x", leave end before the terminator, and a
            // number too large for long comes back as a limit outside the range.
            if (text.empty() || *end != '\0' || value < 0 || value > 1000000)
            {
                err << "torvu-dump: --max-elements takes a number from 0 to 1000000\n";
                return kDumpUsageError;
            }
            options.maxElements = static_cast<int>(value);
        }
        else if (argument == "--help" || argument == "-h")
        {
            out << "Usage: torvu-dump [--no-types] [--no-objects] [--max-elements N] [--version] FILE...\n"
                   "Prints a serialized file's header, type trees, objects and external files.\n"
                   "Options take their value as --option VALUE or --option=VALUE.\n"
                   "Exit status: 0 fine, 1 unreadable file, 2 damaged objects, 64 usage error.\n";
            return kDumpOK;
        }
        else if (!argument.empty() && argument[0] == '-')
        {
            // Comes after the known options. A lone "-" ends up here too, while an empty argument
            // is taken as a path.
            err << "torvu-dump: unknown option " << argument << '\n';
            return kDumpUsageError;
        }
        else
            paths.push_back(argument);
    }
    if (paths.empty())
    {
        err << "Usage: torvu-dump [--no-types] [--no-objects] [--max-elements N] FILE...\n";
        return kDumpUsageError;
    }

    int result = kDumpOK;
    for (size_t i = 0; i < paths.size(); i++)
    {
        // An unreadable or damaged file doesn't keep the later ones from being dumped. The highest
        // code wins: results of 0, 2 and 1 give 2.
        const int fileResult = DumpSerializedFile(paths[i], options, out);
        if (fileResult > result)
            result = fileResult;
    }
    return result;
}
