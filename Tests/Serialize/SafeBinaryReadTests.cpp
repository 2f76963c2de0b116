/*
 * Tests SafeBinaryRead from whole-object reads down to single BeginTransfer calls. Many tests
 * write a sample through a struct with an older or different layout, keep the tree that describes
 * it, and read the bytes into the running class. Others build a tree by hand and drive the reader
 * directly, where each node begun must be ended in reverse order. Converters and rename
 * registrations are shared by all readers in the process, so a test that depends on them sets them
 * up before it reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SafeBinaryReadConversion.h"
#include "Runtime/Utilities/dynamic_bitset.h"
#include "Tests/Serialize/SafeBinaryReadTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"
#include "Tests/Serialize/SerializeTestTypes.h"
#include "Tests/TestSupport/LogCapture.h"

namespace safe_binary_read_tests
{
namespace
{
// The static initialiser makes repeated calls harmless: the converters are set up by the first
// test that asks, and later calls do nothing.
void EnsureStdConverters()
{
    static const bool once = (InitializeStdConverters(), true);
    (void)once;
}

// The running classes.

struct Crate
{
    // Stores as 8 bytes without padding. That fixed size lets the reader compute the position of
    // an element in a vector, which a later test contrasts with Padded.
    DECLARE_SERIALIZE_NO_PPTR(Crate)
    int m_ID = 0;
    float m_Weight = 0.0F;
    bool operator==(const Crate& o) const { return m_ID == o.m_ID && m_Weight == o.m_Weight; }
};
template<class TransferFunction>
void Crate::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ID);
    TRANSFER(m_Weight);
}

struct ShipEngine
{
    DECLARE_SERIALIZE_NO_PPTR(ShipEngine)
    int m_Power = -1;
    std::string m_Model = "none";
};
template<class TransferFunction>
void ShipEngine::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Power);
    TRANSFER(m_Model);
}

// The running class for the layout cases. Nearly all its defaults differ from the sample values,
// such as -1 for the speed and 500 for the fuel, so a test can tell a field that kept its default
// from one that was read. m_Armed is the exception, being false in both.
struct Ship
{
    DECLARE_SERIALIZE_NO_PPTR(Ship)
    int m_Speed = -1;
    std::string m_Name = "unnamed";
    bool m_Docked = false;
    bool m_Armed = false;
    float m_Mass = -1.0F;
    std::vector<int> m_Crew = {-1};
    ShipEngine m_Engine;
    std::vector<Crate> m_Cargo;
    std::map<std::string, int> m_Ports;
    Vector3f m_Position = Vector3f(-1.0F, -1.0F, -1.0F);
    int m_Fuel = 500;
    // Not a stored field. Transfer sets it, so that a test can see which version the reader found.
    bool m_ReadCurrentVersion = false;
};
template<class TransferFunction>
void Ship::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(m_Speed);
    TRANSFER(m_Name);
    TRANSFER(m_Docked);
    TRANSFER(m_Armed);
    // The two bools take two bytes, and this pads two more so that m_Mass starts on a four-byte
    // boundary.
    transfer.Align();
    TRANSFER(m_Mass);
    TRANSFER(m_Crew);
    TRANSFER(m_Engine);
    TRANSFER(m_Cargo);
    TRANSFER(m_Ports);
    TRANSFER(m_Position);
    TRANSFER(m_Fuel);
    // Has to come after SetVersion(3), because the stored version is compared with the version
    // declared so far, which is 1 until then.
    m_ReadCurrentVersion = transfer.IsCurrentVersion();
    // Version 1 stored the speed in tens, version 2 one below the real value.
    if (transfer.IsOldVersion(1))
        m_Speed *= 10;
    // Matches a stored version of exactly 2, so at most one upgrade is applied. A stored speed of
    // 12 becomes 12 * 10 = 120 from version 1, 12 + 1 = 13 from version 2, and stays 12 from
    // version 3.
    if (transfer.CompareVersion(2))
        m_Speed += 1;
}

// Older builds' layouts of the same class, all stored under the type "Ship".

struct ShipCurrent : Ship
{
    // Transfer is inherited unchanged, so this layout writes version 3 with the running field
    // order and is the baseline for the other cases.
    static const char* GetTypeString() { return "Ship"; }
};

struct CrateReordered
{
    static const char* GetTypeString() { return "Crate"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Both fields are four bytes wide, so reading by position would not fail but would swap
        // the bits of the weight and the ID. Only a lookup by name gives the right values.
        TRANSFER(m_Weight);
        TRANSFER(m_ID);
    }
    int m_ID = 0;
    float m_Weight = 0.0F;
};

struct ShipEngineReordered
{
    static const char* GetTypeString() { return "ShipEngine"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Model);
        TRANSFER(m_Power);
    }
    int m_Power = 0;
    std::string m_Model;
};

// Stores the fields last to first while Ship asks for them first to last. Nearly every request
// therefore lies before the one just served, which makes the reader search again from the first
// child instead of moving forward.
struct ShipReordered
{
    static const char* GetTypeString() { return "Ship"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Fuel);
        TRANSFER(m_Position);
        TRANSFER(m_Ports);
        TRANSFER(m_Cargo);
        TRANSFER(m_Engine);
        TRANSFER(m_Crew);
        TRANSFER(m_Mass);
        TRANSFER(m_Armed);
        TRANSFER(m_Docked);
        // Comes after the two bools, as in Ship, although their order is reversed. The padding
        // belongs to the stored layout and is recorded in its tree.
        transfer.Align();
        TRANSFER(m_Name);
        TRANSFER(m_Speed);
    }
    int m_Speed = 12;
    std::string m_Name = "Nautilus";
    bool m_Docked = true;
    bool m_Armed = false;
    float m_Mass = 2.5F;
    std::vector<int> m_Crew = {3, 1, 4};
    ShipEngineReordered m_Engine = {900, "V8"};
    std::vector<CrateReordered> m_Cargo = {{1, 1.5F}, {2, 2.5F}};
    std::map<std::string, int> m_Ports = {{"Hull", 1}, {"Oslo", 2}};
    Vector3f m_Position = Vector3f(1.0F, 2.0F, 3.0F);
    int m_Fuel = 70;
};

// Version 1 knew only three fields (and no SetVersion).
struct ShipVersion1
{
    static const char* GetTypeString() { return "Ship"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Speed);
        TRANSFER(m_Name);
        TRANSFER(m_Mass);
    }
    int m_Speed = 12;
    std::string m_Name = "Nautilus";
    float m_Mass = 2.5F;
};

struct ShipVersion2 : ShipVersion1
{
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Declares the version before the inherited fields are written. The bytes are the same as
        // for version 1; the version number in the tree alone tells the reader which upgrade to
        // apply.
        transfer.SetVersion(2);
        ShipVersion1::Transfer(transfer);
    }
};

// Fields the running class no longer asks for, of every kind, between the
// ones it does.
struct ShipWithRetiredFields
{
    static const char* GetTypeString() { return "Ship"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Speed);
        TRANSFER(m_Retired);
        TRANSFER(m_Name);
        // Makes three single bytes before the Align call where the running class has two, so the
        // bytes of m_Docked and m_Armed are shifted by one against the running layout.
        TRANSFER(m_Painted);
        TRANSFER(m_Docked);
        TRANSFER(m_Armed);
        transfer.Align();
        TRANSFER(m_Log);
        TRANSFER(m_Mass);
        TRANSFER(m_Crew);
        // Typeless data takes two calls: the first passes the size under a field name, the second
        // the bytes themselves. The running class asks for neither, so the reader must get past
        // the size and the 5 bytes using the stored tree alone.
        int blobSize = static_cast<int>(m_Blob.size());
        int blobPosition = 0;
        transfer.TransferTypeless(&blobSize, &blobPosition, "m_Blob");
        transfer.TransferTypelessData(blobPosition, 0, blobSize, m_Blob.data());
        TRANSFER(m_Engine);
        TRANSFER(m_OldCargo);
        TRANSFER(m_Cargo);
        TRANSFER(m_Ports);
        TRANSFER(m_Heading);
        // No Align follows this single byte, so skipping it has to move on by exactly one byte for
        // m_Position to be read correctly.
        TRANSFER(m_Flag);
        TRANSFER(m_Position);
        TRANSFER(m_Fuel);
    }
    int m_Speed = 12;
    std::vector<std::string> m_Retired = {"a", "bcd", ""};
    std::string m_Name = "Nautilus";
    bool m_Painted = true;
    bool m_Docked = true;
    bool m_Armed = false;
    std::map<int, std::string> m_Log = {{1, "x"}, {2, "yz"}};
    float m_Mass = 2.5F;
    std::vector<int> m_Crew = {3, 1, 4};
    std::vector<std::uint8_t> m_Blob = {9, 8, 7, 6, 5};
    ShipEngine m_Engine = {900, "V8"};
    std::vector<TestItem> m_OldCargo = {{1, "old", true}};
    std::vector<Crate> m_Cargo = {{1, 1.5F}, {2, 2.5F}};
    std::map<std::string, int> m_Ports = {{"Hull", 1}, {"Oslo", 2}};
    float m_Heading = 90.0F;
    char m_Flag = 'f';
    Vector3f m_Position = Vector3f(1.0F, 2.0F, 3.0F);
    int m_Fuel = 70;
};

// Stores the speed as m_Velocity and the ports as m_Moorings. Both reach the running fields
// through names registered for the type "Ship" in the test below; m_Name and m_Fuel need no help.
struct ShipRenamed
{
    static const char* GetTypeString() { return "Ship"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Name);
        TRANSFER(m_Velocity);
        TRANSFER(m_Moorings);
        TRANSFER(m_Fuel);
    }
    std::string m_Name = "Nautilus";
    int m_Velocity = 12;
    std::map<std::string, int> m_Moorings = {{"Hull", 1}, {"Oslo", 2}};
    int m_Fuel = 70;
};

// Has the fields of ShipEngine under another type name. The name must be registered as acceptable
// for "ShipEngine", or the whole engine would be skipped and keep power -1 and model "none".
struct ShipMotor
{
    static const char* GetTypeString() { return "ShipMotor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Power);
        TRANSFER(m_Model);
    }
    int m_Power = 900;
    std::string m_Model = "V8";
};

struct ShipTypeRenamed
{
    static const char* GetTypeString() { return "Ship"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Engine);
        TRANSFER(m_Crew);
        TRANSFER(m_Fuel);
    }
    ShipMotor m_Engine;
    // A set writes its elements in sorted order, so the running vector receives 1, 3, 4 and not
    // the order given here.
    std::set<int> m_Crew = {4, 1, 3};
    int m_Fuel = 70;
};

// The values are picked to expose wrong widening: -12 must keep its sign as a short, 200 and 65535
// must stay positive as unsigned types, and 7 must become true.
struct ShipConverted
{
    static const char* GetTypeString() { return "Ship"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Speed);
        TRANSFER(m_Docked);
        TRANSFER(m_Mass);
        TRANSFER(m_Crew);
        TRANSFER(m_Fuel);
    }
    short m_Speed = -12;
    int m_Docked = 7;
    double m_Mass = 2.5;
    std::vector<std::uint8_t> m_Crew = {3, 1, 200};
    unsigned short m_Fuel = 65535;
};

// Puts four fields that cannot be read between m_Speed and m_Fuel, which can. If skipping one of
// the four moved by the wrong amount, the fuel would not come out as 70.
struct ShipUnconvertible
{
    static const char* GetTypeString() { return "Ship"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Speed);
        TRANSFER(m_Name);
        TRANSFER(m_Mass);
        TRANSFER(m_Crew);
        TRANSFER(m_Position);
        TRANSFER(m_Fuel);
    }
    int m_Speed = 12;
    int m_Name = 5;
    int m_Mass = 3;
    std::vector<float> m_Crew = {1.0F, 2.0F, 3.0F};
    Quaternionf m_Position = Quaternionf(1.0F, 2.0F, 3.0F, 4.0F);
    int m_Fuel = 70;
};

// The values shared by the layouts that store the complete sample. It leaves m_ReadCurrentVersion
// out, which the current-layout case checks for itself.
void ExpectFullSample(const Ship& ship)
{
    EXPECT_EQ(12, ship.m_Speed);
    EXPECT_EQ("Nautilus", ship.m_Name);
    EXPECT_TRUE(ship.m_Docked);
    EXPECT_FALSE(ship.m_Armed);
    EXPECT_EQ(2.5F, ship.m_Mass);
    EXPECT_EQ(std::vector<int>({3, 1, 4}), ship.m_Crew);
    EXPECT_EQ(900, ship.m_Engine.m_Power);
    EXPECT_EQ("V8", ship.m_Engine.m_Model);
    EXPECT_EQ(std::vector<Crate>({{1, 1.5F}, {2, 2.5F}}), ship.m_Cargo);
    EXPECT_EQ((std::map<std::string, int>{{"Hull", 1}, {"Oslo", 2}}), ship.m_Ports);
    EXPECT_EQ(Vector3f(1.0F, 2.0F, 3.0F), ship.m_Position);
    EXPECT_EQ(70, ship.m_Fuel);
}

// One stored layout and what the running class should hold after reading it. The object is made by
// a function, so it is built inside the test loop, after the converters and renames have been
// registered.
struct LayoutCase
{
    const char* name;
    std::function<StoredObject()> store;
    std::function<void(const Ship&)> check;
};

// Leaves m_Armed out because the default, false, is already the value that ExpectFullSample wants.
ShipCurrent MakeCurrentSample()
{
    ShipCurrent s;
    s.m_Speed = 12;
    s.m_Name = "Nautilus";
    s.m_Docked = true;
    s.m_Mass = 2.5F;
    s.m_Crew = {3, 1, 4};
    s.m_Engine.m_Power = 900;
    s.m_Engine.m_Model = "V8";
    s.m_Cargo = {{1, 1.5F}, {2, 2.5F}};
    s.m_Ports = {{"Hull", 1}, {"Oslo", 2}};
    s.m_Position = Vector3f(1.0F, 2.0F, 3.0F);
    s.m_Fuel = 70;
    return s;
}

const std::vector<LayoutCase>& LayoutCases()
{
    static const std::vector<LayoutCase> cases = {
        {"current layout", [] { return Store(MakeCurrentSample()); },
         [](const Ship& s)
         {
             // The simplest case comes first: if it fails, the results of the altered layouts say
             // little.
             ExpectFullSample(s);
             EXPECT_TRUE(s.m_ReadCurrentVersion);
         }},
        {"every field and nested field reordered", [] { return Store(ShipReordered()); },
         [](const Ship& s) { ExpectFullSample(s); }},
        {"version 1: fields missing keep their reset values, speed upgraded", [] { return Store(ShipVersion1()); },
         [](const Ship& s)
         {
             EXPECT_FALSE(s.m_ReadCurrentVersion);
             EXPECT_EQ(120, s.m_Speed);
             EXPECT_EQ("Nautilus", s.m_Name);
             EXPECT_EQ(2.5F, s.m_Mass);
             // The sample ships are docked, so false can here come only from the running default.
             EXPECT_FALSE(s.m_Docked);
             EXPECT_EQ(std::vector<int>({-1}), s.m_Crew);
             EXPECT_EQ(-1, s.m_Engine.m_Power);
             EXPECT_EQ("none", s.m_Engine.m_Model);
             EXPECT_TRUE(s.m_Cargo.empty());
             EXPECT_TRUE(s.m_Ports.empty());
             EXPECT_EQ(Vector3f(-1.0F, -1.0F, -1.0F), s.m_Position);
             EXPECT_EQ(500, s.m_Fuel);
         }},
        {"version 2 upgraded its own way", [] { return Store(ShipVersion2()); },
         [](const Ship& s)
         {
             EXPECT_EQ(13, s.m_Speed);
             EXPECT_EQ("Nautilus", s.m_Name);
         }},
        {"retired fields of every kind are skipped", [] { return Store(ShipWithRetiredFields()); },
         [](const Ship& s) { ExpectFullSample(s); }},
        {"renamed fields registered for the type", [] { return Store(ShipRenamed()); },
         [](const Ship& s)
         {
             EXPECT_EQ(12, s.m_Speed);
             EXPECT_EQ("Nautilus", s.m_Name);
             EXPECT_EQ((std::map<std::string, int>{{"Hull", 1}, {"Oslo", 2}}), s.m_Ports);
             EXPECT_EQ(70, s.m_Fuel);
         }},
        {"renamed types: a registered struct name, a set stored for a vector", [] { return Store(ShipTypeRenamed()); },
         [](const Ship& s)
         {
             EXPECT_EQ(900, s.m_Engine.m_Power);
             EXPECT_EQ("V8", s.m_Engine.m_Model);
             EXPECT_EQ(std::vector<int>({1, 3, 4}), s.m_Crew);
             EXPECT_EQ(70, s.m_Fuel);
         }},
        {"scalar types changed: converted on reading", [] { return Store(ShipConverted()); },
         [](const Ship& s)
         {
             EXPECT_EQ(-12, s.m_Speed);
             EXPECT_TRUE(s.m_Docked);
             EXPECT_EQ(2.5F, s.m_Mass);
             EXPECT_EQ(std::vector<int>({3, 1, 200}), s.m_Crew);
             EXPECT_EQ(65535, s.m_Fuel);
         }},
        {"types changed without a conversion keep their values", [] { return Store(ShipUnconvertible()); },
         [](const Ship& s)
         {
             EXPECT_EQ(12, s.m_Speed);
             EXPECT_EQ("unnamed", s.m_Name);
             EXPECT_EQ(-1.0F, s.m_Mass);
             // Resized to the stored count; elements that cannot be
             // converted keep what the resize left.
             EXPECT_EQ(std::vector<int>({-1, 0, 0}), s.m_Crew);
             // A quaternion holds four floats where the vector wants three. No prefix of it is
             // taken: the position stays at its default.
             EXPECT_EQ(Vector3f(-1.0F, -1.0F, -1.0F), s.m_Position);
             EXPECT_EQ(70, s.m_Fuel);
         }},
    };
    return cases;
}
} // namespace

TEST(SafeBinaryRead, ReadsOlderLayoutsThroughTheirStoredTrees)
{
    EnsureStdConverters();
    // These registrations must be done before the loop, since they are looked up while a stored
    // field is being matched. They name the stored field first and the running field second.
    SafeBinaryRead::RegisterAllowNameConversion("Ship", "m_Velocity", "m_Speed");
    SafeBinaryRead::RegisterAllowNameConversion("Ship", "m_Moorings", "m_Ports");
    SafeBinaryRead::RegisterAllowTypeNameConversion("ShipMotor", "ShipEngine");

    for (const LayoutCase& layout : LayoutCases())
    {
        SCOPED_TRACE(layout.name);
        const StoredObject stored = layout.store();
        // Created after the object has been stored, so the count below covers what reading logs
        // and nothing from writing.
        LogCapture log;
        Ship ship;
        SafeRead(ship, stored);
        layout.check(ship);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
}

TEST(SafeBinaryRead, ReadsEveryKindOfValueLikeTheStreamedReader)
{
    AllKinds sample = AllKinds::MakeSample();
    const StoredObject stored = Store(sample);
    AllKinds read;
    SafeRead(read, stored);
    EXPECT_TRUE(read == sample);
}

namespace
{
// The same fields asked for last to first.
struct AllKindsBackwards : AllKinds
{
    static const char* GetTypeString() { return "AllKinds"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // When reading, the first typeless call fills in the size and the position of the bytes.
        // The vector must then be resized before the second call copies into it, and an empty
        // vector passes nullptr with a size of 0.
        int byteSize = 0;
        int dataPosition = 0;
        TRANSFER(m_AfterTypeless);
        transfer.TransferTypeless(&byteSize, &dataPosition, "m_Typeless");
        m_Typeless.resize(byteSize);
        transfer.TransferTypelessData(dataPosition, 0, byteSize, m_Typeless.empty() ? nullptr : m_Typeless.data());
        TRANSFER(m_Rotation);
        TRANSFER(m_Position);
        TRANSFER(m_Pair);
        TRANSFER(m_Set);
        TRANSFER(m_MultiMap);
        TRANSFER(m_Map);
        TRANSFER(m_Bytes);
        TRANSFER(m_Items);
        TRANSFER(m_Strings);
        TRANSFER(m_Ints);
        TRANSFER(m_EmptyString);
        TRANSFER(m_String);
        TRANSFER(m_Double);
        TRANSFER(m_Float);
        TRANSFER(m_UInt64);
        TRANSFER(m_SInt64);
        TRANSFER(m_UInt);
        TRANSFER(m_Int);
        TRANSFER(m_UInt16);
        TRANSFER(m_SInt16);
        TRANSFER(m_BoolB);
        TRANSFER(m_BoolA);
        TRANSFER(m_Char);
        TRANSFER(m_UInt8);
        TRANSFER(m_SInt8);
    }
};
} // namespace

TEST(SafeBinaryRead, ByteSwappedDataReversesEveryWiderScalarAndCount)
{
    AllKinds sample = AllKinds::MakeSample();
    const StoredObject swapped = Store(sample, true);

    AllKinds read;
    SafeRead(read, swapped, kSwapEndianess);
    EXPECT_TRUE(read == sample);

    // Asked for backwards, every field is found by walking the stored nodes
    // before it, which reads the swapped counts of the strings, vectors and
    // maps on the way.
    AllKindsBackwards backwards;
    LogCapture log;
    SafeRead(backwards, swapped, kSwapEndianess);
    // The comparison is made on the base part, since AllKindsBackwards adds no data of its own but
    // only another order of requests.
    EXPECT_TRUE(static_cast<AllKinds&>(backwards) == sample);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

namespace
{
struct Bytes
{
    static const char* GetTypeString() { return "Bytes"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Three single bytes and one byte of padding put s at offset 4. From there nothing is
        // aligned: i starts at 6, f at 10 and d at 14, which makes 22 bytes in all.
        TRANSFER(b);
        TRANSFER(c);
        TRANSFER(u);
        transfer.Align();
        TRANSFER(s);
        TRANSFER(i);
        TRANSFER(f);
        TRANSFER(d);
    }
    bool b = false;
    char c = 0;
    std::uint8_t u = 0;
    std::int16_t s = 0;
    int i = 0;
    float f = 0.0F;
    double d = 0.0;
};
} // namespace

TEST(SafeBinaryRead, ByteSwappedScalarsKeepSingleBytesAndBools)
{
    TypeTree tree;
    Bytes shape;
    // The object supplies the layout alone. The data comes from the byte list below, so its
    // default values play no part.
    GenerateTypeTreeForData(shape, tree);
    // Written out by hand in big-endian order, so the test does not depend on the swapping writer.
    // For example, 0x12 0x34 at offset 4 is the short 0x1234, and 0x3F 0x80 0x00 0x00 at offset 10
    // is the float 1.0.
    const std::vector<std::uint8_t> big = {
        0x02, 'c',  0xFE, 0x00, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0x3F,
        0x80, 0x00, 0x00, 0x3F, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    Bytes read;
    SafeReadDataFromBuffer(read, tree, big.data(), static_cast<int>(big.size()), kSwapEndianess);
    EXPECT_TRUE(read.b) << "a bool stored as 2 is true";
    EXPECT_EQ('c', read.c);
    EXPECT_EQ(0xFE, read.u);
    EXPECT_EQ(0x1234, read.s);
    EXPECT_EQ(0x01020304, read.i);
    EXPECT_EQ(1.0F, read.f);
    EXPECT_EQ(1.5, read.d);
}

namespace
{
struct Pair2
{
    DECLARE_SERIALIZE_NO_PPTR(Pair2)
    int a = 0;
    int b = 0;
};
template<class TransferFunction>
void Pair2::Transfer(TransferFunction& transfer)
{
    TRANSFER(a);
    TRANSFER(b);
}

// Reads what the tree and bytes hold through an arbitrary sequence of requests.
struct Requests
{
    static const char* GetTypeString() { return "Pair2"; }
    // Runs in place of a fixed field list, so a test can ask in whatever order it likes. It
    // accepts a SafeBinaryRead alone, which means that Requests can be read into but not written
    // with Store.
    std::function<void(SafeBinaryRead&)> body;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        body(transfer);
    }
};
} // namespace

TEST(SafeBinaryRead, SameFieldTwiceInARowReadsTheSamePosition)
{
    Pair2 stored;
    stored.a = 5;
    stored.b = 6;
    const StoredObject object = Store(stored);

    std::vector<int> seen;
    Requests requests;
    requests.body = [&seen](SafeBinaryRead& transfer)
    {
        int value = 0;
        // Covers a repeat, a step back to an earlier field, a step forward again and a name that
        // is not stored. The last request shows that the missing name did not disturb the search
        // that follows it.
        for (const char* name : {"b", "b", "a", "a", "b", "missing", "a"})
        {
            // Reset before each request, so a field that is not found reports -1 and not the value
            // of the request before it.
            value = -1;
            transfer.Transfer(value, name);
            seen.push_back(value);
        }
    };
    SafeRead(requests, object);
    EXPECT_EQ(std::vector<int>({6, 6, 5, 5, 6, -1, 5}), seen);
}

namespace
{
// Asks for a field whose name is chosen at run time. It has no type string of its own, so the test
// passes the type name to the read, which lets one struct pose as several types.
struct Asker
{
    const char* fieldName;
    bool value = false;
    int depth = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, fieldName);
        // Stored in all the trees used here, so it shows that reading goes on normally whether or
        // not the first field was found.
        transfer.Transfer(depth, "m_Depth");
    }
};

} // namespace

TEST(SafeBinaryRead, FieldRenamesBelongToTheirTypeAndAreSingleSteps)
{
    SafeBinaryRead::RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    SafeBinaryRead::RegisterAllowNameConversion("RenameChain", "m_A", "m_B");
    SafeBinaryRead::RegisterAllowNameConversion("RenameChain", "m_B", "m_C");

    // The size of 5 is the four-byte depth plus the one-byte bool, which matches the bytes below:
    // 9, 0, 0, 0 for the depth and 1 for the bool.
    TypeTree tree = MakeNode("Camera", "Base", 5);
    AddChild(tree, MakeNode("int", "m_Depth", 4));
    AddChild(tree, MakeNode("bool", "is ortho graphic", 1));
    const std::vector<std::uint8_t> bytes = {9, 0, 0, 0, 1};

    // The stored tree is the same in all cases and just the request changes. "Light" finds
    // nothing, so renames are looked up under the type the reader asks for and not under the type
    // name in the tree. Names are also compared with regard to case, and the old name can still be
    // asked for directly.
    struct Case
    {
        const char* typeName;
        const char* fieldName;
        bool found;
    } cases[] = {
        {"Camera", "orthographic", true},
        {"Light", "orthographic", false},
        {"Camera", "is ortho graphic", true},
        {"Camera", "Orthographic", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.typeName) + "." + c.fieldName);
        Asker asker;
        asker.fieldName = c.fieldName;
        SafeReadDataFromBuffer(asker, c.typeName, tree, bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(c.found, asker.value);
        EXPECT_EQ(9, asker.depth);
    }

    // m_A was renamed m_B, which was renamed m_C: data of the first name is
    // not read for the last.
    TypeTree chain = MakeNode("RenameChain", "Base", 4);
    AddChild(chain, MakeNode("int", "m_A", 4));
    const std::vector<std::uint8_t> four = {4, 0, 0, 0};
    // Both start at -1, a value the data does not hold, so a field that was not found can be told
    // from one that read the stored 4.
    int b = -1;
    int c = -1;
    Requests requests;
    requests.body = [&](SafeBinaryRead& transfer)
    {
        transfer.Transfer(c, "m_C");
        transfer.Transfer(b, "m_B");
    };
    SafeReadDataFromBuffer(requests, "RenameChain", chain, four.data(), 4);
    EXPECT_EQ(-1, c);
    EXPECT_EQ(4, b);
}

TEST(SafeBinaryRead, RenamedAndCurrentNameTakenInStoredOrderOnTheFullSearch)
{
    // Both names are stored in this tree, so either node could answer a request for m_New. Which
    // one is taken depends on where the search starts, so the same request can give 2 the first
    // time and 1 later.
    SafeBinaryRead::RegisterAllowNameConversion("BothNames", "m_Old", "m_New");
    TypeTree tree = MakeNode("BothNames", "Base", 12);
    AddChild(tree, MakeNode("int", "m_Old", 4));
    AddChild(tree, MakeNode("int", "m_New", 4));
    AddChild(tree, MakeNode("int", "m_Last", 4));
    const std::vector<std::uint8_t> bytes = ByteBuilder().Int32(1).Int32(2).Int32(3).Get();

    int inOrder = 0;
    int afterLast = 0;
    Requests requests;
    requests.body = [&](SafeBinaryRead& transfer)
    {
        // Found going forward from the start: the exact name.
        transfer.Transfer(inOrder, "m_New");
        int last = 0;
        transfer.Transfer(last, "m_Last");
        // Not found going forward from m_Last: the search from the first
        // child meets the old name first.
        transfer.Transfer(afterLast, "m_New");
    };
    SafeReadDataFromBuffer(requests, "BothNames", tree, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(2, inOrder);
    EXPECT_EQ(1, afterLast);
}

// Holds the return value against pairs of stored and requested types. Acceptance has a direction:
// a stored Vector3f can be read as a Vector2f because it begins with the same two floats, but a
// Vector2f has too few bytes for the reverse.
TEST(SafeBinaryRead, BeginTransferResultsForStoredAndRequestedTypes)
{
    EnsureStdConverters();
    struct Case
    {
        const char* stored;
        int byteSize;
        const char* requested;
        // In these cases 2 stands for a usable type of fixed size and 1 for a usable type of
        // variable size. -1 means that the field exists but its type cannot be read directly. An
        // absent field gives 0, which is checked separately below.
        int result;
        // Goes together with a result of -1: the type does not match, but a registered function
        // can convert the value. With -1 and no converter the caller has to leave its value as it
        // is.
        bool converter;
    } cases[] = {
        {"int", 4, "int", 2, false},
        {"PPtr<TransformComponent>", 8, "PPtr<Transform>", 2, false},
        {"PPtr<Transform>", 8, "PPtr<TransformComponent>", -1, false},
        {"PPtr<FileTexture>", 8, "PPtr<Texture>", 2, false},
        {"PPtr<FileTexture>", 8, "PPtr<Texture2D>", 2, false},
        {"vector_set", -1, "set", 1, false},
        {"vector_set", -1, "vector", -1, false},
        {"set", -1, "vector", 1, false},
        {"Vector3f", 12, "Vector2f", 2, false},
        {"Vector2f", 8, "Vector3f", -1, false},
        {"PPtr<Anything>", 8, "PPtr<$MyScript>", 2, false},
        {"PPtr<>", 8, "PPtr<$", 2, false},
        {"PPtrX", 8, "PPtr<$MyScript>", -1, false},
        {"UInt8", 1, "int", -1, true},
        {"int", 4, "float", -1, false},
        {"float", 4, "double", -1, true},
        {"SInt64", 8, "int", -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stored) + " as " + c.requested);
        TypeTree tree = MakeNode("Holder", "Base", -1);
        AddChild(tree, MakeNode(c.stored, "m_Field", c.byteSize));
        // Covers the largest stored field, the 12-byte vector. The contents do not matter, as only
        // the nodes are begun and ended.
        const std::vector<std::uint8_t> bytes(16, 0);
        MemoryCacherRead cache(bytes.data(), 16);
        SafeBinaryRead reader;
        reader.Init(tree, 0, 16, nullptr, 0).InitRead(cache, 0, 16);
        ASSERT_EQ(1, reader.BeginTransfer("Base", "Holder", nullptr));
        // Starts as a meaningless non-null value so that the test notices whether BeginTransfer
        // clears it. It must never be called.
        ConversionFunction converter = reinterpret_cast<ConversionFunction>(1);
        EXPECT_EQ(c.result, reader.BeginTransfer("m_Field", c.requested, &converter));
        EXPECT_EQ(c.converter, converter != nullptr);
        EXPECT_EQ(&tree.m_Children.front(), reader.GetActiveOldTypeTree()) << "the child stays begun";
        // Needed even after a result of -1, since the node was begun all the same. A result of 0
        // begins nothing, so the next EndTransfer after the absent field closes the root.
        reader.EndTransfer();
        EXPECT_EQ(0, reader.BeginTransfer("m_Absent", c.requested, &converter));
        EXPECT_EQ(nullptr, converter);
        EXPECT_EQ(&tree, reader.GetActiveOldTypeTree());
        reader.EndTransfer();
        EXPECT_EQ(nullptr, reader.GetCurrentStackInfo());
    }
}

TEST(SafeBinaryRead, RootNameMismatchIsReportedOnceAndReadingGoesOn)
{
    Pair2 stored;
    stored.a = 3;
    stored.b = 4;
    StoredObject object = Store(stored);
    // The writer named the root "Base", and the read below still asks for "Base". The two names
    // now differ while types and data agree.
    object.tree.m_FieldName = "Root";

    LogCapture log;
    MemoryCacherRead cache(object.bytes.data(), object.Size());
    SafeBinaryRead reader;
    reader.Init(object.tree, 0, object.Size(), nullptr, 0).InitRead(cache, 0, object.Size());
    Pair2 read;
    // Names the root and its type explicitly, which is how the mismatch reaches the reader.
    reader.TransferWithTypeString(read, "Base", "Pair2");
    reader.GetCache().End();
    EXPECT_EQ(1, log.CountExact("name != m_OldBaseType->m_Name", kError)) << log.Dump();
    EXPECT_EQ(1u, log.Count());
    // The message is logged as an error, but the fields are still found by name below the root, so
    // their values arrive unchanged.
    EXPECT_EQ(3, read.a);
    EXPECT_EQ(4, read.b);
}

namespace
{
struct StoredPose
{
    static const char* GetTypeString() { return "Pose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(v);
        TRANSFER(after);
    }
    Vector3f v = Vector3f(1.0F, 2.0F, 3.0F);
    int after = 42;
};
struct RunningPose
{
    static const char* GetTypeString() { return "Pose"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(v);
        TRANSFER(after);
    }
    // Set to -1 so that a vector which was refused would not look like one that was read.
    Vector2f v = Vector2f(-1.0F, -1.0F);
    int after = 0;
};
} // namespace

TEST(SafeBinaryRead, Vector3fReadAsVector2fSkipsZ)
{
    EnsureStdConverters();
    RunningPose read;
    SafeRead(read, Store(StoredPose()));
    EXPECT_EQ(1.0F, read.v.x);
    EXPECT_EQ(2.0F, read.v.y);
    // The value lies behind all three stored floats, at offset 12. Ending the vector must
    // therefore move by its stored size; moving by the 8 bytes actually read would return the bits
    // of z.
    EXPECT_EQ(42, read.after);
}

namespace
{
struct Containers
{
    DECLARE_SERIALIZE_NO_PPTR(Containers)
    std::vector<int> m_Ints;
    std::string m_Text;
    std::map<std::string, int> m_Map;
    std::multimap<int, std::string> m_Multi;
    std::set<int> m_Set;
    // Vectors inside a vector have elements of varying size, so the position of each inner vector
    // depends on the lengths of the ones before it.
    std::vector<std::vector<int>> m_Nested;
};
template<class TransferFunction>
void Containers::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Ints);
    TRANSFER(m_Text);
    TRANSFER(m_Map);
    TRANSFER(m_Multi);
    TRANSFER(m_Set);
    TRANSFER(m_Nested);
}
} // namespace

TEST(SafeBinaryRead, ContainersAreReplacedByTheStoredElements)
{
    Containers empty;
    Containers full;
    full.m_Ints = {1, 2, 3, 4, 5};
    full.m_Text = "harbour";
    full.m_Map = {{"b", 2}, {"a", 1}};
    // Holds key 1 twice. Comparing multimaps compares the order too, so "x" must still come before
    // "y" after reading.
    full.m_Multi = {{1, "x"}, {1, "y"}, {0, "z"}};
    full.m_Set = {5, 3};
    full.m_Nested = {{1}, {}, {2, 3}};

    // Pairs the stored contents with what the target holds beforehand. The reader must neither
    // append to old elements nor keep them, including when the stored container is empty.
    struct Case
    {
        const char* name;
        Containers stored;
        Containers before;
    } cases[] = {
        {"stored empty, held full", empty, full},
        {"stored full, held empty", full, empty},
        {"stored full, held other", full,
         []
         {
             Containers other;
             other.m_Ints = {9, 9, 9, 9, 9, 9, 9, 9};
             other.m_Text = "a much longer text than stored";
             other.m_Map = {{"c", 3}};
             other.m_Multi = {{7, "w"}};
             other.m_Set = {1, 2, 3, 4};
             other.m_Nested = {{4, 4, 4}};
             return other;
         }()},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Containers read = c.before;
        SafeRead(read, Store(c.stored));
        EXPECT_EQ(c.stored.m_Ints, read.m_Ints);
        // In the last case the target held 8 ints and 5 are stored. The capacity must shrink to 5,
        // so reusing the old buffer would not be enough; for an empty stored vector it must be 0.
        EXPECT_EQ(c.stored.m_Ints.size(), read.m_Ints.capacity()) << "no spare capacity";
        EXPECT_EQ(c.stored.m_Text, read.m_Text);
        EXPECT_EQ(c.stored.m_Map, read.m_Map);
        EXPECT_EQ(c.stored.m_Multi, read.m_Multi);
        EXPECT_EQ(c.stored.m_Set, read.m_Set);
        EXPECT_EQ(c.stored.m_Nested, read.m_Nested);
    }
}

namespace
{
struct StoredSamples
{
    static const char* GetTypeString() { return "Samples"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Values);
        TRANSFER(m_After);
    }
    // 200 is above 127, so treating the stored byte as signed would give -56 in the running vector
    // of ints.
    std::vector<std::uint8_t> m_Values = std::vector<std::uint8_t>(3, 200);
    int m_After = 8;
};
struct RunningSamples
{
    static const char* GetTypeString() { return "Samples"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Values);
        TRANSFER(m_After);
    }
    std::vector<int> m_Values;
    int m_After = 0;
};
} // namespace

TEST(SafeBinaryRead, ArrayElementsAreConvertedOneByOne)
{
    EnsureStdConverters();
    RunningSamples read;
    SafeRead(read, Store(StoredSamples()));
    EXPECT_EQ(std::vector<int>({200, 200, 200}), read.m_Values);
    EXPECT_EQ(8, read.m_After);

    RunningSamples swapped;
    // Single-byte elements look the same in either byte order. The element count and m_After do
    // not, so they are what this second read really tests.
    SafeRead(swapped, Store(StoredSamples(), true), kSwapEndianess);
    EXPECT_EQ(std::vector<int>({200, 200, 200}), swapped.m_Values);
    EXPECT_EQ(8, swapped.m_After);
}

namespace
{
// A fixed-size element with alignment inside: 5 stored bytes, then padding.
struct Padded
{
    DECLARE_SERIALIZE_NO_PPTR(Padded)
    int m_Value = 0;
    bool m_Flag = false;
    bool operator==(const Padded& o) const { return m_Value == o.m_Value && m_Flag == o.m_Flag; }
};
template<class TransferFunction>
void Padded::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Value);
    TRANSFER(m_Flag);
    transfer.Align();
}

// Puts the two kinds of fixed-size element next to each other: Padded has alignment inside, Crate
// does not. The int at the end is read correctly only if both lists are passed over by their true
// length.
struct PaddedList
{
    DECLARE_SERIALIZE_NO_PPTR(PaddedList)
    std::vector<Padded> m_Items;
    std::vector<Crate> m_Crates;
    int m_After = 0;
};
template<class TransferFunction>
void PaddedList::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Items);
    TRANSFER(m_Crates);
    TRANSFER(m_After);
}
} // namespace

TEST(SafeBinaryRead, AlignedFixedSizeElementsArePositionedByWalking)
{
    PaddedList stored;
    stored.m_Items = {{1, true}, {-2, false}, {3, true}};
    stored.m_Crates = {{4, 0.25F}, {5, 0.5F}};
    stored.m_After = 99;
    const StoredObject object = Store(stored);
    // Follows the stored tree from m_Items to its Array node and on to the last child there. An
    // Array node holds the size first and the element after it.
    const TypeTree& element = object.tree.m_Children.front().m_Children.front().m_Children.back();
    ASSERT_EQ("Padded", element.m_TypeName);
    // The recorded size leaves out the padding. Multiplying by it would put element 1 at 4 + 5 =
    // 9, while the writer placed it at 12.
    ASSERT_EQ(5, element.m_ByteSize);

    MemoryCacherRead cache(object.bytes.data(), object.Size());
    SafeBinaryRead reader;
    reader.Init(object.tree, 0, object.Size(), nullptr, 0).InitRead(cache, 0, object.Size());
    ASSERT_EQ(1, reader.BeginTransfer("Base", "PaddedList", nullptr));
    ASSERT_EQ(1, reader.BeginTransfer("m_Items", "vector", nullptr));
    int count = 0;
    ASSERT_EQ(1, reader.BeginArrayTransfer("Array", "Array", count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(1, reader.BeginTransfer("data", "Padded", nullptr)) << "aligned elements never take the multiplication";
    // The first element starts directly after the four-byte element count.
    EXPECT_EQ(4, reader.GetCurrentStackInfo()->bytePosition);
    reader.EndTransfer();
    EXPECT_EQ(1, reader.BeginTransfer("data", "Padded", nullptr));
    EXPECT_EQ(12, reader.GetCurrentStackInfo()->bytePosition) << "5 bytes, then padding to 4";
    reader.EndTransfer();
    reader.EndArrayTransfer();
    reader.EndTransfer();
    ASSERT_EQ(1, reader.BeginTransfer("m_Crates", "vector", nullptr));
    ASSERT_EQ(1, reader.BeginArrayTransfer("Array", "Array", count));
    // Eight bytes without alignment: the stored size is the true distance between elements, so the
    // fixed-size result is allowed here.
    EXPECT_EQ(2, reader.BeginTransfer("data", "Crate", nullptr));
    reader.EndTransfer();
    reader.EndArrayTransfer();
    reader.EndTransfer();
    reader.EndTransfer();
    // An empty stack confirms that each successful begin above was matched by an end.
    EXPECT_EQ(nullptr, reader.GetCurrentStackInfo());

    PaddedList read;
    SafeRead(read, object);
    EXPECT_EQ(stored.m_Items, read.m_Items);
    EXPECT_EQ(stored.m_Crates, read.m_Crates);
    EXPECT_EQ(99, read.m_After);
}

TEST(SafeBinaryRead, ElementPositionsRestartWhenAnEarlierElementIsAskedFor)
{
    std::vector<std::string> stored = {"zero", "one", "", "three"};
    StoredObject object = Store(stored);

    MemoryCacherRead cache(object.bytes.data(), object.Size());
    SafeBinaryRead reader;
    reader.Init(object.tree, 0, object.Size(), nullptr, 0).InitRead(cache, 0, object.Size());
    ASSERT_EQ(1, reader.BeginTransfer("Base", "vector", nullptr));
    int count = 0;
    ASSERT_EQ(1, reader.BeginArrayTransfer("Array", "Array", count));
    ASSERT_EQ(4, count);

    // Element positions of variable-size elements come from walking the
    // ones before; an element before the cached one restarts at element 0.
    const int kPositions[] = {4, 12, 20, 24};
    // The offsets follow from the stored strings. Four bytes of count come first; "zero" takes 4 +
    // 4 bytes and ends at 12; "one" takes 4 + 3 and one byte of padding and ends at 20; the empty
    // string takes its length alone and ends at 24. The order of the indices includes steps back,
    // a repeat and a jump over an element.
    for (int index : {3, 1, 2, 0, 1, 1, 3})
    {
        SCOPED_TRACE(index);
        *reader.GetCurrentArrayPosition() = index;
        ASSERT_EQ(1, reader.BeginTransfer("data", "string", nullptr));
        EXPECT_EQ(kPositions[index], reader.GetCurrentStackInfo()->bytePosition);
        std::string value;
        SerializeTraits<std::string>::Transfer(value, reader);
        EXPECT_EQ(stored[index], value);
        reader.EndTransfer();
        // EndTransfer moves to the next element by itself. Reading in order needs no setting of
        // the index, while this loop has to set it before each element.
        EXPECT_EQ(index + 1, *reader.GetCurrentArrayPosition());
    }
    reader.EndArrayTransfer();
    reader.EndTransfer();

    // Through the container transfer, which asks in order.
    std::vector<std::string> read = {"keep"};
    // The target starts with one old element, which must be replaced and not kept in front of the
    // stored four.
    SafeRead(read, object);
    EXPECT_EQ(stored, read);
}

namespace
{
struct PartialTypeless
{
    // Poses as AllKinds so that it can be read from a stored AllKinds while asking for a few of
    // its fields.
    static const char* GetTypeString() { return "AllKinds"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferTypeless(&size, &position, "m_Typeless");
        // Asks for 3 bytes starting at offset 2 of the stored block. The block is 5 bytes long, so
        // this takes the last three of them.
        transfer.TransferTypelessData(position, 2, 3, part);
        TRANSFER(m_AfterTypeless);
        transfer.TransferTypeless(&absentSize, &absentPosition, "m_Missing");
        transfer.TransferTypelessData(absentPosition, 0, absentSize, absent);
    }
    int size = -1;
    int position = -1;
    std::uint8_t part[3] = {};
    int m_AfterTypeless = 0;
    // Starts at 12 so that the reset to 0 is visible. If the size kept this value, the following
    // data call would ask for 12 bytes in a buffer of 4.
    int absentSize = 12;
    int absentPosition = 0;
    std::uint8_t absent[4] = {1, 1, 1, 1};
};
} // namespace

TEST(SafeBinaryRead, TypelessDataIsReadInTwoSteps)
{
    AllKinds sample = AllKinds::MakeSample();
    const StoredObject stored = Store(sample);

    PartialTypeless read;
    LogCapture log;
    SafeRead(read, stored);
    EXPECT_EQ(5, read.size);
    EXPECT_EQ(30, read.part[0]);
    EXPECT_EQ(40, read.part[1]);
    EXPECT_EQ(50, read.part[2]);
    // Found correctly although part of the typeless data before it was never read.
    EXPECT_EQ(77, read.m_AfterTypeless);
    EXPECT_EQ(0, read.absentSize);
    EXPECT_EQ(-6666, read.absentPosition);
    // Still the initial 1: with a size of 0 the data call copies nothing and logs nothing, so a
    // caller need not test for an absent field itself.
    EXPECT_EQ(1, read.absent[0]);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

namespace
{
struct Three
{
    static const char* GetTypeString() { return "Three"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        TRANSFER(c);
    }
    int a = 0;
    int b = 0;
    std::vector<int> c;
};
} // namespace

TEST(SafeBinaryRead, OverrideSetLimitsTheNodesRead)
{
    Three stored;
    stored.a = 1;
    stored.b = 2;
    stored.c = {3, 4};
    StoredObject object = Store(stored);
    // Indices: 0 Base, 1 a, 2 b, 3 c, 4 Array, 5 size, 6 data.
    object.tree.m_Children.front().m_Index = -1;

    // The bits are node indices. To read the vector, its own node and the nodes below it must be
    // in the set: leaving out index 6, the element, keeps the whole old vector and not just its
    // elements.
    struct Case
    {
        const char* name;
        std::vector<int> bits;
        int a;
        int b;
        std::vector<int> c;
    } cases[] = {
        {"everything but the root", {1, 2, 3, 4, 5, 6}, -9, 2, {3, 4}},
        {"no bits at all: the root is still read", {}, -9, -9, {-9}},
        {"element nodes excluded", {2, 3, 4, 5}, -9, 2, {-9}},
        {"only b", {2}, -9, 2, {-9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One bit for each of the seven nodes, all clear at first, so a node is left out unless
        // its case lists it.
        dynamic_bitset set(7);
        for (int bit : c.bits)
            set.set(bit);
        Three read;
        // -9 is not among the stored values, so it marks the fields that the set kept from being
        // read.
        read.a = read.b = -9;
        read.c = {-9};
        SafeReadDataFromBuffer(read, object.tree, object.bytes.data(), object.Size(), 0, &set);
        EXPECT_EQ(c.a, read.a) << "index -1 is never in the set";
        EXPECT_EQ(c.b, read.b);
        EXPECT_EQ(c.c, read.c);
    }

    dynamic_bitset all(7);
    for (int i = 0; i < 7; i++)
        all.set(i);
    MemoryCacherRead cache(object.bytes.data(), object.Size());
    SafeBinaryRead reader;
    reader.Init(object.tree, 0, object.Size(), &all, 0).InitRead(cache, 0, object.Size());
    ASSERT_EQ(1, reader.BeginTransfer("Base", "Three", nullptr));
    // Without a set, an int field gives 2, as the table of results above shows. Here all nodes are
    // selected and the result is still 1, so having a set at all is what turns the shortcut off.
    EXPECT_EQ(1, reader.BeginTransfer("b", "int", nullptr)) << "no result 2 with an override set";
    reader.EndTransfer();
    EXPECT_FALSE(reader.ShouldOverride(-1));
    // Index 7 is one past the last bit. It counts as not selected, so asking about it gives false
    // like any other index outside the set.
    EXPECT_FALSE(reader.ShouldOverride(7));
    EXPECT_TRUE(reader.ShouldOverride(6));
    reader.EndTransfer();
}

TEST(SafeBinaryRead, VersionsCompareTheDeclaredAndTheStoredVersion)
{
    TypeTree tree = MakeNode("Versioned", "Base", 0);
    // The version found in the tree. It stays at 3 throughout, while SetVersion changes the
    // version that the reading class declares.
    tree.m_Version = 3;
    const std::vector<std::uint8_t> bytes(4, 0);
    MemoryCacherRead cache(bytes.data(), 4);
    SafeBinaryRead reader;
    reader.Init(tree, 0, 4, nullptr, 0).InitRead(cache, 0, 4);
    ASSERT_EQ(1, reader.BeginTransfer("Base", "Versioned", nullptr));
    EXPECT_FALSE(reader.IsCurrentVersion()) << "a class that never calls SetVersion declares 1";
    reader.SetVersion(3);
    EXPECT_TRUE(reader.IsCurrentVersion());
    EXPECT_TRUE(reader.IsOldVersion(3));
    EXPECT_TRUE(reader.CompareVersion(3));
    // Tests for one exact version and not for "this version or later": a stored 3 does not count
    // as version 1.
    EXPECT_FALSE(reader.IsOldVersion(1));
    // A class that has moved on to version 4 sees the stored 3 as outdated, the state in which a
    // Transfer method would apply its upgrades.
    reader.SetVersion(4);
    EXPECT_FALSE(reader.IsCurrentVersion());
    reader.EndTransfer();
}

TEST(SafeBinaryRead, WalkCoversExactlyTheStoredBytes)
{
    AllKinds sample = AllKinds::MakeSample();
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        const StoredObject stored = Store(sample, swapped);
        MemoryCacherRead cache(stored.bytes.data(), stored.Size());
        CacheWrap cursor;
        cursor.InitRead(cache, 0, stored.Size());
        int position = 0;
        // Walk moves the position over a node by using the tree and the counts in the data. In
        // swapped data a count read in the wrong order would send it far off, so it has to be told
        // the byte order.
        Walk(stored.tree, cursor, &position, swapped);
        EXPECT_EQ(stored.Size(), position);

        // Child by child, each node starts where the walk of the one before ended.
        position = 0;
        // The position carries on from child to child without being reset. Reaching the same end
        // as the walk from the root shows that the children cover the object without gaps or
        // overlap.
        for (const TypeTree& child : stored.tree.m_Children)
            Walk(child, cursor, &position, swapped);
        EXPECT_EQ(stored.Size(), position);
        EXPECT_FALSE(cursor.IsCorrupted());
        cursor.End();
    }
}

TEST(SafeBinaryRead, SubReaderIsRootedAtTheCurrentNode)
{
    Pair2 stored;
    stored.a = 11;
    stored.b = 22;
    const StoredObject object = Store(stored);
    // The object lies 8 bytes into the cache.
    std::vector<std::uint8_t> bytes(8 + object.bytes.size(), 0xCC);
    // The bytes in front are filled with 0xCC, so a reader that ignored the offset would return
    // values that are clearly wrong.
    std::copy(object.bytes.begin(), object.bytes.end(), bytes.begin() + 8);
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));

    SafeBinaryRead reader;
    reader.Init(object.tree, 8, object.Size(), nullptr, 0).InitRead(cache, 8, object.Size());
    ASSERT_EQ(1, reader.BeginTransfer("Base", "Pair2", nullptr));
    ASSERT_EQ(2, reader.BeginTransfer("b", "int", nullptr));

    SafeBinaryRead sub;
    // Takes its root from the node that the other reader has open, so it must be set up between
    // the begin and the end of b. The object starts at 8 and b follows the four bytes of a, which
    // gives the range from 12 to 16.
    CacheWrap& subCursor = sub.Init(reader);
    EXPECT_EQ(12, subCursor.GetRangeStart());
    EXPECT_EQ(16, subCursor.GetRangeEnd());
    int value = 0;
    // The field b is the root for this reader, so it is asked for by its own name and not as
    // "Base".
    sub.TransferWithTypeString(value, "b", "int");
    EXPECT_EQ(22, value);
    subCursor.End();
    reader.EndTransfer();
    reader.EndTransfer();
}

} // namespace safe_binary_read_tests
