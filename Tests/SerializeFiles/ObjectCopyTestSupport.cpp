/*
 * Supplies two serializable object classes and the fixture that makes, files and destroys them for
 * the copy tests. A global gtest environment registers both classes before the tests run, because
 * probes are created by class ID through Object::Produce. A test gets probes from MakeProbe, which
 * notes their IDs in m_Made, or loads them from bytes built by WriteProbeFile through the manager
 * kept in m_Manager. TearDown finds the survivors through m_Made and the global ID map, then
 * deletes objects, manager and working directory change in that order.
 */
#include "Tests/SerializeFiles/ObjectCopyTestSupport.h"

#include <cstdlib>
#include <map>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Word.h"

template<class TransferFunction>
void CopyProbeSlot::Transfer(TransferFunction& transfer)
{
    TRANSFER_WITH_FLAGS(target, kClearUnmappedReferenceMask);
}

CopyProbe::CopyProbe(ObjectCreationMode mode)
    : Object(mode)
    , m_Value(0)
    , m_Transient(0)
{
}

CopyProbe::~CopyProbe()
{
}

void CopyProbe::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Events.push_back(Format("awake %d", static_cast<int>(mode)));
}

void CopyProbe::ClearPropertiesForCloning()
{
    Super::ClearPropertiesForCloning();
    m_Transient = 0;
    m_Events.push_back("clear");
}

// The order here fixes the order in which a pass visits the references, and a shortened buffer
// loses the last fields first. The mask given with m_Slot is combined with the one its target
// passes, so that target is visited with both.
template<class TransferFunction>
void CopyProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Value);
    TRANSFER(m_Label);
    TRANSFER(m_Plain);
    TRANSFER_WITH_FLAGS(m_Kept, kDontRemapReferenceMask);
    TRANSFER_WITH_FLAGS(m_Cleared, kClearReferenceOnRemapMask);
    TRANSFER_WITH_FLAGS(m_Weak, kClearUnmappedReferenceMask);
    TRANSFER_WITH_FLAGS(m_Owned, kStrongPPtrMask);
    TRANSFER_WITH_FLAGS(m_OwnedList, kStrongPPtrMask);
    TRANSFER_WITH_FLAGS(m_Slot, kClearReferenceOnRemapMask);
}

IMPLEMENT_CLASS(CopyProbe, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(CopyProbe)

OtherCopyProbe::OtherCopyProbe(ObjectCreationMode mode)
    : Object(mode)
{
}

OtherCopyProbe::~OtherCopyProbe()
{
}

template<class TransferFunction>
void OtherCopyProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Text);
}

IMPLEMENT_CLASS(OtherCopyProbe, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(OtherCopyProbe)

namespace
{
class ObjectCopyEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&ForceIncludeClass_CopyProbe, &ForceIncludeClass_OtherCopyProbe},
                              kObjectModelClassesOnly);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ObjectCopyEnvironment());
} // namespace

void ObjectCopyTest::SetUp()
{
    ASSERT_FALSE(m_Root.empty());
    m_PreviousCurrentDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory(m_Root);
}

void ObjectCopyTest::TearDown()
{
    std::vector<Object*> doomed;
    for (size_t i = 0; i < m_Made.size(); i++)
    {
        // An ID without a live object is skipped, so a test may list an ID for which nothing was
        // produced.
        if (Object* object = Object::IDToPointer(m_Made[i]))
            doomed.push_back(object);
    }
    for (Object::IDToPointerMap::const_iterator i = Object::GetIDToPointerMap().begin();
         i != Object::GetIDToPointerMap().end(); ++i)
    {
        // Objects read from files have positive IDs and run-time objects do not. A live positive
        // ID in m_Made would be gathered by both loops and deleted twice.
        if (i->first > 0)
            doomed.push_back(i->second);
    }
    // Deleting waits until the walk is over, so the map does not change under its iterator.
    for (size_t i = 0; i < doomed.size(); i++)
        delete doomed[i];
    delete m_Manager;
    m_Manager = nullptr;
    File::SetCurrentDirectory(m_PreviousCurrentDirectory);
}

CopyProbe* ObjectCopyTest::MakeProbe(int value)
{
    CopyProbe* probe = static_cast<CopyProbe*>(Object::Produce(CopyProbe::GetClassIDStatic()));
    probe->m_Value = value;
    m_Made.push_back(probe->GetInstanceID());
    return probe;
}

std::vector<std::uint8_t> ObjectCopyTest::WriteProbeFile(const std::vector<int>& values,
                                                         const std::vector<int>& ownedFileIDs)
{
    SerializedFileWriter writer;
    std::vector<CopyProbe*> probes;
    // All probes exist before any reference is set, so a probe can own a later one: with owned
    // file IDs {2, 0, 0}, probe 0 gets probes[1]. A shorter list leaves the remaining probes
    // without an owned object, and a nonzero entry must lie between 1 and the number of values.
    for (size_t i = 0; i < values.size(); i++)
    {
        probes.push_back(static_cast<CopyProbe*>(Object::Produce(CopyProbe::GetClassIDStatic())));
        probes.back()->m_Value = values[i];
    }
    for (size_t i = 0; i < probes.size(); i++)
    {
        if (i < ownedFileIDs.size() && ownedFileIDs[i] != 0)
            probes[i]->m_Owned = probes[ownedFileIDs[i] - 1];
        writer.AddObject(*probes[i], static_cast<int>(i) + 1);
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    // These probes are not in m_Made, so they are deleted here, after the bytes are complete.
    for (size_t i = 0; i < probes.size(); i++)
        delete probes[i];
    return bytes;
}

// Meant for one call per test, since TearDown deletes just the manager that m_Manager holds last.
PathNamePersistentManager& ObjectCopyTest::CreateManager()
{
    m_Manager = new PathNamePersistentManager(0, 2);
    return *m_Manager;
}
