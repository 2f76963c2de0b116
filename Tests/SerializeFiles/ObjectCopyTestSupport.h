#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Tests/TestSupport/TempFolder.h"

// Test classes of the object-copy tests use the spare class IDs 260 and 261.

// A reference inside a struct field, so that the struct's flags and the
// reference's own flags combine.
struct CopyProbeSlot
{
    DECLARE_SERIALIZE(CopyProbeSlot)
    PPtr<Object> target; // stored with kClearUnmappedReferenceMask
};

// One reference per meta flag the remap and collect rules test, plus plain
// data. Records its awake calls and what ClearPropertiesForCloning does.
class CopyProbe : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(CopyProbe, Object, 260)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CopyProbe(ObjectCreationMode mode);
    ~CopyProbe() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ClearPropertiesForCloning() override;

    int m_Value;
    std::string m_Label;
    PPtr<Object> m_Plain;                  // no flags
    PPtr<Object> m_Kept;                   // kDontRemapReferenceMask
    PPtr<Object> m_Cleared;                // kClearReferenceOnRemapMask
    PPtr<Object> m_Weak;                   // kClearUnmappedReferenceMask
    PPtr<Object> m_Owned;                  // kStrongPPtrMask
    std::vector<PPtr<Object>> m_OwnedList; // kStrongPPtrMask on the vector
    CopyProbeSlot m_Slot;                  // kClearReferenceOnRemapMask on the struct

    // Not stored: set by the tests, cleared when the probe becomes a copy.
    int m_Transient;
    std::vector<std::string> m_Events;
};

// Another class, for copies between classes.
class OtherCopyProbe : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(OtherCopyProbe, Object, 261)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit OtherCopyProbe(ObjectCreationMode mode);
    ~OtherCopyProbe() override;

    std::string m_Text;
};

// Records every reference a pass visits and leaves it unchanged.
struct RecordingFunctor : public GenerateIDFunctor
{
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        visits.push_back(std::make_pair(instanceID, metaFlags));
        return instanceID;
    }
    std::vector<std::pair<int, int>> visits;
};

// A persistent manager per test over a private data folder; tear-down
// deletes the objects the test registered and everything read from files.
class ObjectCopyTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Made at run time; deleted by tear-down.
    CopyProbe* MakeProbe(int value = 0);
    // Serialized-file bytes holding probes at file IDs 1.. with the given
    // values; probe i's m_Owned names file ID ownedFileIDs[i] (0: none).
    // Written before the manager exists, as the writer requires.
    static std::vector<std::uint8_t> WriteProbeFile(const std::vector<int>& values,
                                                    const std::vector<int>& ownedFileIDs);
    PathNamePersistentManager& CreateManager();

    std::vector<int> m_Made;
    PathNamePersistentManager* m_Manager = nullptr;
    std::string m_PreviousCurrentDirectory;
    TempFolder m_Temp{"torvu-copy"};
    const std::string m_Root = m_Temp.Path();
};
