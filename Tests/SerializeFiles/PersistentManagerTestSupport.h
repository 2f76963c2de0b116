#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

// Test classes of the persistent-manager tests use the spare class IDs 250 to 259.

// Records what happens to it in one shared event list, so tests can assert the
// order of production, consistency checks, resets and awake calls.
class PMTestObject : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(PMTestObject, Object, 250)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PMTestObject(ObjectCreationMode mode);
    ~PMTestObject() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    int m_Value;
    PPtr<Object> m_Local;
    PPtr<Object> m_External;

    static std::vector<std::string> ms_Events;
    // While set, AwakeFromLoad follows m_External, loading it from inside the
    // awake call.
    static bool ms_FollowExternalOnAwake;
    // Makes "awake 6 mode 1" events, with the object's instance ID.
    static std::string Event(const char* what, int instanceID, int mode = -1);
};

// An older layout of PMTestObject: stored under the same type name with a
// retired field and the fields in another order, so data written with it
// only reads through the name-matching reader.
class PMTestOldLayout : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(PMTestOldLayout, Object, 251)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PMTestOldLayout(ObjectCreationMode mode);
    ~PMTestOldLayout() override;

    PPtr<Object> m_Local;
    int m_Retired;
    int m_Value;
};

// A class that may not be produced.
class PMTestAbstract : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(PMTestAbstract, Object, 252)
public:
    explicit PMTestAbstract(ObjectCreationMode mode);
    ~PMTestAbstract() override;
};

void RegisterPersistentManagerTestClasses();

// Describes one object to write: its file ID, value, a local reference (file
// ID in the same file, 0 for none) and an external one (path and file ID;
// empty path for none).
struct PMObjectRecipe
{
    int fileID;
    int value;
    int localFileID;
    std::string externalPath;
    int externalFileID;
};

// Writes PMTestObjects with the serialized-file writer. Must run while no
// persistent manager exists (the writer converts references itself).
bool WritePMTestFile(const std::string& absolutePath, const std::vector<PMObjectRecipe>& objects,
                     SerializedFileWriter::ByteOrder order = SerializedFileWriter::kLittleEndian);
std::vector<std::uint8_t> WritePMTestFileToMemory(const std::vector<PMObjectRecipe>& objects);

// Each test gets a fresh data folder (the engine's current directory) inside
// a temporary folder, and creates its manager once its files are written.
// Tear-down deletes every object read from files and the manager.
class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string DataPath(const std::string& relative) const;
    std::string OutsidePath(const std::string& relative) const;
    void WriteDataFile(const std::string& relative, const std::vector<PMObjectRecipe>& objects);
    PathNamePersistentManager& CreateManager(int options = 0);
    PMTestObject* Load(int instanceID);
    static PMTestObject* Live(int instanceID);

    // The two-file scene most tests use (external names as given):
    //   a.asset: 1 -> value 10, local 2, external b.asset:1;  2 -> value 20
    //   b.asset: 1 -> value 30, local 2;                      2 -> value 40
    void WriteTwoFileScene(const std::string& externalName = "b.asset");

    TempFolder m_Temp{"torvu-pmgr"};
    const std::string m_Root = m_Temp.Path();
    std::string m_DataFolder;
    std::string m_PreviousCurrentDirectory;
    PathNamePersistentManager* m_Manager = nullptr;
};
