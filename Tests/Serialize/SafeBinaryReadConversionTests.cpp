/*
 * Checks how SafeBinaryRead turns a stored value of one basic type into a value requested as
 * another. Each table row is encoded into raw bytes, described by a hand-built type tree, read
 * back through a probe that names the requested type, and compared as a double. An int sentinel
 * behind the converted field shows whether the next field is still found. The converters are
 * registered with InitializeStdConverters before reading, which each test does for itself.
 * Separate tests cover repeated registration and a stored field that runs past the object's range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Serialize/SafeBinaryReadConversion.h"
#include "Tests/Serialize/SafeBinaryReadTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace safe_binary_read_conversion_tests
{
namespace
{
const double kInf = std::numeric_limits<double>::infinity();
// What a destination holds before reading; a pair without a conversion leaves it.
const int kUntouched = 77;

// value is taken by copy, so swapping it leaves the caller's value alone. T must already be the
// stored type, because the swap works on its full width: a SInt16 of -2 has to be reversed within
// two bytes, not within a wider integer.
template<class T>
void Append(std::vector<std::uint8_t>& bytes, T value, bool swap)
{
    if (swap)
        SwapEndianBytes(value);
    const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Appends value in the stored type's encoding; returns the stored byte size.
int AppendStored(std::vector<std::uint8_t>& bytes, const std::string& type, double value, bool swap)
{
    // Only the integer encodings use it; float values past the 64-bit range
    // must not be converted at all.
    const std::int64_t bits = std::fabs(value) < 9.0e18 ? static_cast<std::int64_t>(value) : 0;
    // Narrowing casts keep the low bits, so signed and unsigned bytes can share one encoding: -56
    // and 200 both become 0xC8. A bool is written as a raw byte without being normalised, which
    // lets the table store a bool of 2 and check that it reads as 1.
    if (type == "SInt32" || type == "int")
        Append(bytes, static_cast<std::int32_t>(bits), swap);
    else if (type == "UInt32" || type == "unsigned int")
        Append(bytes, static_cast<std::uint32_t>(bits), swap);
    else if (type == "SInt16")
        Append(bytes, static_cast<std::int16_t>(bits), swap);
    else if (type == "UInt16")
        Append(bytes, static_cast<std::uint16_t>(bits), swap);
    else if (type == "SInt8" || type == "UInt8" || type == "char" || type == "bool")
        Append(bytes, static_cast<std::uint8_t>(bits), swap);
    else if (type == "SInt64")
        Append(bytes, bits, swap);
    else if (type == "float")
        Append(bytes, static_cast<float>(value), swap);
    else if (type == "double")
        Append(bytes, value, swap);
    else
        ADD_FAILURE() << "no encoding for " << type;
    // This is the length of the whole vector, so it equals the size of the value just written only
    // if bytes was empty on entry. ConversionMatrix uses the result of its first call and ignores
    // it for the sentinel.
    return static_cast<int>(bytes.size());
}

// To fixes the C++ destination, while requested carries the type name given to the reader. Both
// are needed because int32_t and int may be the same C++ type, which could not tell "SInt32" from
// "int".
template<class To>
struct Probe
{
    static const char* GetTypeString() { return "Probe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(v, "v", requested);
        transfer.Transfer(after, "after");
    }
    const char* requested = "";
    // 77 fits in each integer type used here, so an untouched destination can be recognised
    // exactly. As a bool it would collapse to true, and no row without a conversion asks for a
    // bool.
    To v = static_cast<To>(kUntouched);
    // Starts at 0 and not at the sentinel 0x5A5A, so a field that was never read fails the check
    // in ReadProbe.
    int after = 0;
};

// Reads into a fresh probe and returns v widened to double. A double holds 32-bit integers and
// floats exactly, so callers may compare with equality. A 64-bit integer is exact only up to 2^53,
// which is enough for the SInt64 row that expects 77.
template<class To>
double ReadProbe(const char* requested, const TypeTree& tree, const std::vector<std::uint8_t>& bytes, int options)
{
    Probe<To> probe;
    probe.requested = requested;
    SafeReadDataFromBuffer(probe, tree, bytes.data(), static_cast<int>(bytes.size()), options);
    EXPECT_EQ(0x5A5A, probe.after) << "the field after the converted one";
    return static_cast<double>(probe.v);
}

// Picks the destination type at run time from a type name in the table. The name is passed on as
// well, so "int" and "SInt32" reach the reader as different requests even where both use the same
// Probe. The probe keeps only the pointer, which stays valid because requested outlives the read.
double ReadAs(const std::string& requested, const TypeTree& tree, const std::vector<std::uint8_t>& bytes, int options)
{
    const char* name = requested.c_str();
    if (requested == "SInt32")
        return ReadProbe<std::int32_t>(name, tree, bytes, options);
    if (requested == "UInt32")
        return ReadProbe<std::uint32_t>(name, tree, bytes, options);
    if (requested == "int")
        return ReadProbe<int>(name, tree, bytes, options);
    if (requested == "unsigned int")
        return ReadProbe<unsigned int>(name, tree, bytes, options);
    if (requested == "SInt16")
        return ReadProbe<std::int16_t>(name, tree, bytes, options);
    if (requested == "UInt16")
        return ReadProbe<std::uint16_t>(name, tree, bytes, options);
    if (requested == "SInt8")
        return ReadProbe<std::int8_t>(name, tree, bytes, options);
    if (requested == "UInt8")
        return ReadProbe<std::uint8_t>(name, tree, bytes, options);
    if (requested == "char")
        return ReadProbe<char>(name, tree, bytes, options);
    if (requested == "bool")
        return ReadProbe<bool>(name, tree, bytes, options);
    if (requested == "SInt64")
        return ReadProbe<std::int64_t>(name, tree, bytes, options);
    if (requested == "float")
        return ReadProbe<float>(name, tree, bytes, options);
    if (requested == "double")
        return ReadProbe<double>(name, tree, bytes, options);
    ADD_FAILURE() << "no value type for " << requested;
    return 0.0;
}

// One row: storedValue encoded as stored and read as requested must give expected. Narrowing keeps
// the low bits: 70000 is 0x11170, its low 16 bits are 0x1170, so a UInt16 reads 4464. When
// widening, the sign of the stored type decides: the byte 0xC8 becomes -56 from SInt8 and 200 from
// UInt8.
struct ConversionCase
{
    const char* stored;
    double storedValue;
    const char* requested;
    // For an integer read as bool this is 1 for any non-zero stored value, judged over the full
    // stored width: 65536 gives 1 although its low 16 bits are zero.
    double expected;
    bool swapped;
};

// Each source type stores one probe value whose bits tell the rules apart:
// the low 16 and 8 bits have their top bit set or clear differently from
// the whole value. Cells of equal names are read directly.
const ConversionCase kConversions[] = {
    // SInt32 0x8000FF80
    {"SInt32", -2147418240.0, "SInt32", -2147418240.0, false},
    {"SInt32", -2147418240.0, "UInt32", 2147549056.0, false},
    {"SInt32", -2147418240.0, "int", -2147418240.0, false},
    {"SInt32", -2147418240.0, "unsigned int", 2147549056.0, false},
    {"SInt32", -2147418240.0, "SInt16", -128.0, false},
    {"SInt32", -2147418240.0, "UInt16", 65408.0, false},
    {"SInt32", -2147418240.0, "SInt8", -128.0, false},
    {"SInt32", -2147418240.0, "UInt8", 128.0, false},
    {"SInt32", -2147418240.0, "char", -128.0, false},
    {"SInt32", -2147418240.0, "bool", 1.0, false},
    // UInt32 0xFFFF7F01
    {"UInt32", 4294934273.0, "SInt32", -33023.0, false},
    {"UInt32", 4294934273.0, "UInt32", 4294934273.0, false},
    {"UInt32", 4294934273.0, "int", -33023.0, false},
    {"UInt32", 4294934273.0, "unsigned int", 4294934273.0, false},
    {"UInt32", 4294934273.0, "SInt16", 32513.0, false},
    {"UInt32", 4294934273.0, "UInt16", 32513.0, false},
    {"UInt32", 4294934273.0, "SInt8", 1.0, false},
    {"UInt32", 4294934273.0, "UInt8", 1.0, false},
    {"UInt32", 4294934273.0, "char", 1.0, false},
    {"UInt32", 4294934273.0, "bool", 1.0, false},
    // int 0x12345678
    {"int", 305419896.0, "SInt32", 305419896.0, false},
    {"int", 305419896.0, "UInt32", 305419896.0, false},
    {"int", 305419896.0, "int", 305419896.0, false},
    {"int", 305419896.0, "unsigned int", 305419896.0, false},
    {"int", 305419896.0, "SInt16", 22136.0, false},
    {"int", 305419896.0, "UInt16", 22136.0, false},
    {"int", 305419896.0, "SInt8", 120.0, false},
    {"int", 305419896.0, "UInt8", 120.0, false},
    {"int", 305419896.0, "char", 120.0, false},
    {"int", 305419896.0, "bool", 1.0, false},
    // unsigned int 0xDEADBEEF
    {"unsigned int", 3735928559.0, "SInt32", -559038737.0, false},
    {"unsigned int", 3735928559.0, "UInt32", 3735928559.0, false},
    {"unsigned int", 3735928559.0, "int", -559038737.0, false},
    {"unsigned int", 3735928559.0, "unsigned int", 3735928559.0, false},
    {"unsigned int", 3735928559.0, "SInt16", -16657.0, false},
    {"unsigned int", 3735928559.0, "UInt16", 48879.0, false},
    {"unsigned int", 3735928559.0, "SInt8", -17.0, false},
    {"unsigned int", 3735928559.0, "UInt8", 239.0, false},
    {"unsigned int", 3735928559.0, "char", -17.0, false},
    {"unsigned int", 3735928559.0, "bool", 1.0, false},
    // SInt16 0xFFFE
    {"SInt16", -2.0, "SInt32", -2.0, false},
    {"SInt16", -2.0, "UInt32", 4294967294.0, false},
    {"SInt16", -2.0, "int", -2.0, false},
    {"SInt16", -2.0, "unsigned int", 4294967294.0, false},
    {"SInt16", -2.0, "SInt16", -2.0, false},
    {"SInt16", -2.0, "UInt16", 65534.0, false},
    {"SInt16", -2.0, "SInt8", -2.0, false},
    {"SInt16", -2.0, "UInt8", 254.0, false},
    {"SInt16", -2.0, "char", -2.0, false},
    {"SInt16", -2.0, "bool", 1.0, false},
    // UInt16 0x80FE
    {"UInt16", 33022.0, "SInt32", 33022.0, false},
    {"UInt16", 33022.0, "UInt32", 33022.0, false},
    {"UInt16", 33022.0, "int", 33022.0, false},
    {"UInt16", 33022.0, "unsigned int", 33022.0, false},
    {"UInt16", 33022.0, "SInt16", -32514.0, false},
    {"UInt16", 33022.0, "UInt16", 33022.0, false},
    {"UInt16", 33022.0, "SInt8", -2.0, false},
    {"UInt16", 33022.0, "UInt8", 254.0, false},
    {"UInt16", 33022.0, "char", -2.0, false},
    {"UInt16", 33022.0, "bool", 1.0, false},
    // SInt8 0xC8
    {"SInt8", -56.0, "SInt32", -56.0, false},
    {"SInt8", -56.0, "UInt32", 4294967240.0, false},
    {"SInt8", -56.0, "int", -56.0, false},
    {"SInt8", -56.0, "unsigned int", 4294967240.0, false},
    {"SInt8", -56.0, "SInt16", -56.0, false},
    {"SInt8", -56.0, "UInt16", 65480.0, false},
    {"SInt8", -56.0, "SInt8", -56.0, false},
    {"SInt8", -56.0, "UInt8", 200.0, false},
    {"SInt8", -56.0, "char", -56.0, false},
    {"SInt8", -56.0, "bool", 1.0, false},
    // UInt8 0xC8
    {"UInt8", 200.0, "SInt32", 200.0, false},
    {"UInt8", 200.0, "UInt32", 200.0, false},
    {"UInt8", 200.0, "int", 200.0, false},
    {"UInt8", 200.0, "unsigned int", 200.0, false},
    {"UInt8", 200.0, "SInt16", 200.0, false},
    {"UInt8", 200.0, "UInt16", 200.0, false},
    {"UInt8", 200.0, "SInt8", -56.0, false},
    {"UInt8", 200.0, "UInt8", 200.0, false},
    {"UInt8", 200.0, "char", -56.0, false},
    {"UInt8", 200.0, "bool", 1.0, false},
    // char 0xFF
    {"char", -1.0, "SInt32", -1.0, false},
    {"char", -1.0, "UInt32", 4294967295.0, false},
    {"char", -1.0, "int", -1.0, false},
    {"char", -1.0, "unsigned int", 4294967295.0, false},
    {"char", -1.0, "SInt16", -1.0, false},
    {"char", -1.0, "UInt16", 65535.0, false},
    {"char", -1.0, "SInt8", -1.0, false},
    {"char", -1.0, "UInt8", 255.0, false},
    {"char", -1.0, "char", -1.0, false},
    {"char", -1.0, "bool", 1.0, false},
    // bool true
    {"bool", 1.0, "SInt32", 1.0, false},
    {"bool", 1.0, "UInt32", 1.0, false},
    {"bool", 1.0, "int", 1.0, false},
    {"bool", 1.0, "unsigned int", 1.0, false},
    {"bool", 1.0, "SInt16", 1.0, false},
    {"bool", 1.0, "UInt16", 1.0, false},
    {"bool", 1.0, "SInt8", 1.0, false},
    {"bool", 1.0, "UInt8", 1.0, false},
    {"bool", 1.0, "char", 1.0, false},
    {"bool", 1.0, "bool", 1.0, false},

    // Edge values.
    {"SInt32", 70000.0, "UInt16", 4464.0, false},
    {"SInt32", 70000.0, "SInt16", 4464.0, false},
    {"SInt32", -1.0, "UInt16", 65535.0, false},
    {"UInt16", 65535.0, "SInt32", 65535.0, false},
    {"SInt32", 65536.0, "bool", 1.0, false},
    {"UInt16", 256.0, "bool", 1.0, false},
    {"int", 0.0, "bool", 0.0, false},
    {"char", 0.0, "bool", 0.0, false},
    {"bool", 2.0, "int", 1.0, false},
    {"bool", 0.0, "UInt32", 0.0, false},
    {"SInt32", 2147483647.0, "SInt8", -1.0, false},
    {"UInt32", 2147483648.0, "int", -2147483648.0, false},

    // float and double.
    {"float", 0.1, "double", 0.10000000149011612, false},
    {"float", -2.5, "double", -2.5, false},
    {"float", 3.4028234663852886e38, "double", 3.4028234663852886e38, false},
    {"double", 0.1, "float", 0.10000000149011612, false},
    {"double", -2.5, "float", -2.5, false},
    {"double", 1e300, "float", kInf, false},
    {"double", -1e300, "float", -kInf, false},
    // Just above the largest float but nearer to it than to the next power of two.
    {"double", 3.40282356e38, "float", 3.4028234663852886e38, false},
    {"double", 3.4028236e38, "float", kInf, false},
    {"double", 1e-50, "float", 0.0, false},
    {"float", 1.5, "float", 1.5, false},
    {"double", 1.5, "double", 1.5, false},

    // No conversion exists: the destination is left as it was.
    {"int", 5.0, "float", kUntouched, false},
    {"int", 5.0, "double", kUntouched, false},
    {"float", 5.0, "int", kUntouched, false},
    {"double", 5.0, "SInt32", kUntouched, false},
    {"UInt8", 5.0, "float", kUntouched, false},
    {"SInt64", 5.0, "int", kUntouched, false},
    {"int", 5.0, "SInt64", kUntouched, false},

    // Byte-swapped data: reversed at the stored width, then converted.
    {"SInt16", -2.0, "int", -2.0, true},
    {"SInt16", -2.0, "UInt32", 4294967294.0, true},
    {"UInt32", 4294934273.0, "SInt16", 32513.0, true},
    {"UInt16", 33022.0, "SInt16", -32514.0, true},
    {"SInt32", 70000.0, "UInt16", 4464.0, true},
    {"char", -1.0, "UInt16", 65535.0, true},
    {"bool", 1.0, "int", 1.0, true},
    {"float", 0.1, "double", 0.10000000149011612, true},
    {"double", 1e300, "float", kInf, true},
};
} // namespace

// Runs each row through encoding, tree building and reading. All rows share one log capture, so a
// message from any of them fails the check after the loop; a pair without a conversion has to stay
// silent too.
TEST(SafeBinaryReadConversion, ConversionMatrix)
{
    InitializeStdConverters();
    LogCapture log;
    for (const ConversionCase& c : kConversions)
    {
        SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.storedValue) + " as " + c.requested +
                     (c.swapped ? " (swapped)" : ""));
        std::vector<std::uint8_t> bytes;
        const int storedSize = AppendStored(bytes, c.stored, c.storedValue, c.swapped);
        // The sentinel follows the value without padding, so it starts at byte 2 after a SInt16
        // and at byte 8 after a double. It is swapped like the value because the swap option is
        // given for the whole read.
        AppendStored(bytes, "int", 0x5A5A, c.swapped);

        // The tree has to describe exactly the bytes appended above, in the same order: the
        // value's size plus 4 for the sentinel.
        TypeTree tree = MakeNode("Probe", "Base", storedSize + 4);
        AddChild(tree, MakeNode(c.stored, "v", storedSize));
        AddChild(tree, MakeNode("int", "after", 4));

        const double read = ReadAs(c.requested, tree, bytes, c.swapped ? kSwapEndianess : 0);
        // Exact equality is intended, for rounding too: 0.1 stored as a float must come back as
        // 0.10000000149011612, and an infinity compares equal to itself.
        EXPECT_EQ(c.expected, read);
    }
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// Registers the converters twice, then reads the byte 0xC8 in two ways. The results, -56 as SInt8
// and 200 as int, are those the matrix expects after registering once.
TEST(SafeBinaryReadConversion, RegisteringAgainChangesNoResult)
{
    InitializeStdConverters();
    InitializeStdConverters();
    std::vector<std::uint8_t> bytes;
    AppendStored(bytes, "UInt8", 200, false);
    AppendStored(bytes, "int", 0x5A5A, false);
    TypeTree tree = MakeNode("Probe", "Base", 5);
    AddChild(tree, MakeNode("UInt8", "v", 1));
    AddChild(tree, MakeNode("int", "after", 4));
    EXPECT_EQ(-56.0, ReadAs("SInt8", tree, bytes, 0));
    EXPECT_EQ(200.0, ReadAs("int", tree, bytes, 0));
}

namespace
{
// Requests the same stored field twice, under two types that both differ from the stored "SInt32",
// so that each request needs a conversion. This shows whether a second failing read adds a second
// message.
struct TwoConversions
{
    static const char* GetTypeString() { return "Probe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(first, "v", "UInt8");
        transfer.TransferWithTypeString(second, "v", "SInt16");
    }
    std::uint8_t first = 9;
    std::int16_t second = 9;
};
} // namespace

// Drives the reader by hand because the object's range has to end before the buffer does. "skip"
// fills bytes 0 to 3, and of "v" at bytes 4 to 7 only byte 4 lies inside the range of 5.
TEST(SafeBinaryReadConversion, StoredValueOutsideTheRangeIsReportedOnceAndConvertsZero)
{
    InitializeStdConverters();
    // The tree claims a 4-byte "SInt32" where only one byte of the object's
    // range is left; the bytes after the range belong to something else.
    const std::vector<std::uint8_t> bytes = {0x11, 0x22, 0x33, 0x44, 0x7F, 0x55, 0x66, 0x77};
    TypeTree tree = MakeNode("Probe", "Base", 8);
    AddChild(tree, MakeNode("int", "skip", 4));
    AddChild(tree, MakeNode("SInt32", "v", 4));

    LogCapture log;
    TwoConversions read;
    // The cache covers all eight bytes, so the buffer itself would permit the read and only the
    // object's range can stop it.
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    SafeBinaryRead reader;
    reader.Init(tree, 0, 5, nullptr, 0).InitRead(cache, 0, 5);
    reader.TransferWithTypeString(read, "Base", "Probe");
    reader.GetCache().End();
    // Both fields start at 9, so a zero was really written. Reading past the range would give 127
    // and 21887 on a little-endian machine, from the low bits 0x7F and 0x557F.
    EXPECT_EQ(0, read.first);
    EXPECT_EQ(0, read.second);
    EXPECT_EQ(1, log.CountExact(CorruptionMessage("none", "[Position out of bounds!]"), kFatal)) << log.Dump();
    EXPECT_EQ(1u, log.Count()) << log.Dump();
}

} // namespace safe_binary_read_conversion_tests
