/*
 * Checks that object references survive SafeBinaryRead in two stored forms: as plain instance IDs,
 * and as file identifiers translated through persistent manager hooks. MakeReferrer fills a
 * Referrer, its own Transfer writes it with a matching type tree, and SafeRead brings it back. The
 * hooks are shared state, so they must be installed before the file form is written and stay until
 * it has been read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Serialize/SafeBinaryReadTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace safe_binary_read_p_ptr_tests
{
namespace
{
struct Referrer
{
    static const char* GetTypeString() { return "Referrer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Target);
        TRANSFER(m_Cached);
        TRANSFER(m_Targets);
        TRANSFER(m_Count);
    }
    PPtr<Object> m_Target;
    ImmediatePtr<Object> m_Cached;
    std::vector<PPtr<Object>> m_Targets;
    int m_Count = 0;
};

// Stands in for the persistent manager: file 1 holds instance n at file ID n * 10.
void ToFile(int instanceID, int& localFileIndex, int& fileID)
{
    localFileIndex = 1;
    fileID = instanceID * 10;
}
void ToMemory(int localFileIndex, int fileID, int& instanceID)
{
    // Undoes ToFile: file 1 with ID 120 gives 120 / 10 = 12. A file index other than 1 gives
    // instance 0.
    instanceID = localFileIndex == 1 ? fileID / 10 : 0;
}

Referrer MakeReferrer()
{
    Referrer r;
    r.m_Target.SetInstanceID(12);
    r.m_Cached.SetInstanceID(-6);
    r.m_Targets = {PPtr<Object>(2), PPtr<Object>(4)};
    r.m_Count = 3;
    return r;
}
} // namespace

TEST(SafeBinaryReadPPtr, ReferencesReadAsInstanceIDsOrThroughThePersistentManager)
{
    const StoredObject plain = Store(MakeReferrer());
    Referrer read;
    SafeRead(read, plain);
    EXPECT_EQ(12, read.m_Target.GetInstanceID());
    EXPECT_FALSE(read.m_Cached.IsResolved());
    EXPECT_EQ(-6, read.m_Cached.GetInstanceID());
    ASSERT_EQ(2u, read.m_Targets.size());
    EXPECT_EQ(4, read.m_Targets[1].GetInstanceID());
    EXPECT_EQ(3, read.m_Count);

    PersistentManagerHooks hooks = PersistentManagerHooks();
    hooks.instanceIDToLocalIdentifier = &ToFile;
    hooks.localIdentifierToInstanceID = &ToMemory;
    // The pointer refers to a local variable, so nullptr has to be installed before this test
    // returns. Otherwise later tests would reach a dead stack object.
    InstallHooks<PersistentManagerHooks>(&hooks);
    Referrer value = MakeReferrer();
    value.m_Cached.SetInstanceID(8);
    StoredObject fromFile;
    GenerateTypeTreeForData(value, fromFile.tree);
    WriteDataToVector(value, fromFile.bytes, kReadWriteFromSerializedFile);
    // The first eight bytes are m_Target: file index 1, then 12 * 10 = 120. This proves that
    // identifiers were written, not the raw instance ID 12.
    EXPECT_EQ(ByteBuilder().Int32(1).Int32(120).Get(),
              std::vector<std::uint8_t>(fromFile.bytes.begin(), fromFile.bytes.begin() + 8));

    Referrer converted;
    SafeRead(converted, fromFile, kReadWriteFromSerializedFile);
    InstallHooks<PersistentManagerHooks>(nullptr);
    EXPECT_EQ(12, converted.m_Target.GetInstanceID());
    EXPECT_EQ(8, converted.m_Cached.GetInstanceID());
    ASSERT_EQ(2u, converted.m_Targets.size());
    EXPECT_EQ(2, converted.m_Targets[0].GetInstanceID());
}

TEST(SafeBinaryReadPPtr, RenamedReferenceTypeIsAccepted)
{
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<OldTarget>", "PPtr<Object>");
    StoredObject stored = Store(MakeReferrer());
    stored.tree.m_Children.front().m_TypeName = "PPtr<OldTarget>";
    // An unknown reference type is not read at all.
    (++stored.tree.m_Children.begin())->m_TypeName = "PPtr<Unrelated>";

    Referrer read;
    // 44 differs from the stored -6, so finding it afterwards shows that the reference was left
    // alone.
    read.m_Cached.SetInstanceID(44);
    SafeRead(read, stored);
    EXPECT_EQ(12, read.m_Target.GetInstanceID());
    EXPECT_EQ(44, read.m_Cached.GetInstanceID());
    // m_Count is stored behind the rejected reference, so 3 shows that the fields after it are
    // still found.
    EXPECT_EQ(3, read.m_Count);
}

} // namespace safe_binary_read_p_ptr_tests
