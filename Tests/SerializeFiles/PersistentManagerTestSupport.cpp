/*
 * Builds serialized files from short recipes and gives each test a data folder, a manager and a
 * cleanup. FillWriter turns recipes into live, linked PMTestObjects and hands them to a writer;
 * the two write functions emit the bytes and then delete those objects. The fixture depends on an
 * order: write the files, create the manager, then load through instance IDs. PMTestObject reports
 * its life-cycle calls to one static event list, which is emptied in SetUp and again in
 * CreateManager, so a test's events start with its own loads.
 */
#include "Tests/SerializeFiles/PersistentManagerTestSupport.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

// ---------------------------------------------------------------------------
// Test classes

std::vector<std::string> PMTestObject::ms_Events;
bool PMTestObject::ms_FollowExternalOnAwake = false;

std::string PMTestObject::Event(const char* what, int instanceID, int mode)
{
    // A negative mode stands for "no mode", so Event("produce", 2) gives just "produce 2".
    if (mode < 0)
        return Format("%s %d", what, instanceID);
    return Format("%s %d mode %d", what, instanceID, mode);
}

PMTestObject::PMTestObject(ObjectCreationMode mode)
    : Object(mode)
    , m_Value(0)
{
    // Construction for writing is recorded as well as construction by a load, which is why
    // CreateManager empties the list.
    ms_Events.push_back(Event("produce", GetInstanceID()));
}

PMTestObject::~PMTestObject()
{
}

void PMTestObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Recorded before the external reference is followed, so the events of a nested load come
    // after this one.
    ms_Events.push_back(Event("awake", GetInstanceID(), mode));
    if (ms_FollowExternalOnAwake)
    {
        // The conversion from PPtr to a raw pointer is what triggers the load; the pointer itself
        // is not needed.
        Object* followed = m_External;
        (void)followed;
    }
}

void PMTestObject::CheckConsistency()
{
    Super::CheckConsistency();
    ms_Events.push_back(Event("consistency", GetInstanceID()));
}

void PMTestObject::Reset()
{
    Super::Reset();
    // A reader that resets the object but finds no stored value for this field leaves it at -1.
    m_Value = -1;
    ms_Events.push_back(Event("reset", GetInstanceID()));
}

template<class TransferFunction>
void PMTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // This order is both the stored layout and the order in which references get instance IDs.
    // With m_Local first, loading object 2 of the two-file scene binds 4 to the local reference
    // and 6 to the external one; swapping the lines would break the IDs the tests expect.
    TRANSFER(m_Value);
    TRANSFER(m_Local);
    TRANSFER(m_External);
}

IMPLEMENT_CLASS(PMTestObject, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PMTestObject)

PMTestOldLayout::PMTestOldLayout(ObjectCreationMode mode)
    : Object(mode)
    , m_Retired(0)
    , m_Value(0)
{
}

PMTestOldLayout::~PMTestOldLayout()
{
}

template<class TransferFunction>
void PMTestOldLayout::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Local);
    TRANSFER(m_Retired);
    TRANSFER(m_Value);
}

IMPLEMENT_CLASS(PMTestOldLayout, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE_WITH_TYPE_STRING(PMTestOldLayout, "PMTestObject")

PMTestAbstract::PMTestAbstract(ObjectCreationMode mode)
    : Object(mode)
{
}

PMTestAbstract::~PMTestAbstract()
{
}

IMPLEMENT_ABSTRACT_CLASS(PMTestAbstract, nullptr, nullptr)

void RegisterPersistentManagerTestClasses()
{
    ForceIncludeClass_PMTestObject();
    ForceIncludeClass_PMTestOldLayout();
    ForceIncludeClass_PMTestAbstract();
}

namespace
{
class PersistentManagerEnvironment : public ::testing::Environment
{
public:
    // Runs once before the first test, so the classes are registered by the time a test constructs
    // or loads one. Googletest owns the environment object and deletes it.
    void SetUp() override { InitializeObjectModel({&RegisterPersistentManagerTestClasses}, kObjectModelClassesOnly); }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PersistentManagerEnvironment());

// References to other files are written through the writer's external table;
// the referring object holds a made-up instance ID that the writer maps.
int gNextExternalKey = 1000001;

// Objects are appended to the caller's vector as they are created, so after a false return the
// caller still has all of them to delete.
bool FillWriter(SerializedFileWriter& writer, const std::vector<PMObjectRecipe>& recipes,
                std::vector<PMTestObject*>& objects)
{
    // All objects are created before any is linked, because a recipe may refer to a later one: in
    // {1, 10, 2, ...}, object 1 needs object 2.
    std::map<int, PMTestObject*> byFileID;
    for (size_t i = 0; i < recipes.size(); i++)
    {
        PMTestObject* object = new PMTestObject(kCreateObjectDefault);
        object->m_Value = recipes[i].value;
        objects.push_back(object);
        byFileID[recipes[i].fileID] = object;
    }
    for (size_t i = 0; i < recipes.size(); i++)
    {
        PMTestObject* object = objects[i];
        if (recipes[i].localFileID != 0)
            object->m_Local = byFileID[recipes[i].localFileID];
        if (!recipes[i].externalPath.empty())
        {
            // The counter runs on across files, so each external reference gets its own key:
            // 1000001, then 1000003.
            const int key = gNextExternalKey;
            gNextExternalKey += 2;
            object->m_External.SetInstanceID(key);
            writer.MapExternalObject(key, FileIdentifier(recipes[i].externalPath), recipes[i].externalFileID);
        }
        // Tests address objects by the file ID in the recipe, so being given another one counts as
        // failure.
        if (writer.AddObject(*object, recipes[i].fileID) != recipes[i].fileID)
            return false;
    }
    return true;
}

void DeleteAll(std::vector<PMTestObject*>& objects)
{
    for (size_t i = 0; i < objects.size(); i++)
        delete objects[i];
    objects.clear();
}
} // namespace

bool WritePMTestFile(const std::string& absolutePath, const std::vector<PMObjectRecipe>& recipes,
                     SerializedFileWriter::ByteOrder order)
{
    SerializedFileWriter writer;
    std::vector<PMTestObject*> objects;
    // Nothing is written when filling failed, but the objects are deleted in either case.
    bool ok = FillWriter(writer, recipes, objects) && writer.WriteToFile(absolutePath, order);
    DeleteAll(objects);
    return ok;
}

std::vector<std::uint8_t> WritePMTestFileToMemory(const std::vector<PMObjectRecipe>& recipes)
{
    SerializedFileWriter writer;
    std::vector<PMTestObject*> objects;
    std::vector<std::uint8_t> bytes;
    // Failure is reported as an empty vector, also when the writer had already put bytes in it.
    if (!FillWriter(writer, recipes, objects) || !writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian))
        bytes.clear();
    DeleteAll(objects);
    return bytes;
}

// ---------------------------------------------------------------------------
// Fixture

void PersistentManagerTest::SetUp()
{
    ASSERT_FALSE(m_Root.empty());
    m_DataFolder = AppendPathName(m_Root, "Data");
    ASSERT_FALSE(m_Temp.MakeFolder("Data/sub").empty());
    // Saved before the change so that TearDown can restore it. Tests pass names such as "a.asset",
    // which are relative to the data folder.
    m_PreviousCurrentDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory(m_DataFolder);
    PMTestObject::ms_Events.clear();
    PMTestObject::ms_FollowExternalOnAwake = false;
}

void PersistentManagerTest::TearDown()
{
    // Objects read from files hold positive IDs that the next test's manager
    // hands out again.
    std::vector<Object*> loaded;
    // The pointers are collected first, so the map is not being walked while objects are deleted.
    for (Object::IDToPointerMap::const_iterator i = Object::GetIDToPointerMap().begin();
         i != Object::GetIDToPointerMap().end(); ++i)
    {
        if (i->first > 0)
            loaded.push_back(i->second);
    }
    for (size_t i = 0; i < loaded.size(); i++)
        delete loaded[i];
    // Tests that delete the manager themselves set the pointer to null, which makes this a
    // harmless no-op.
    delete m_Manager;
    m_Manager = nullptr;
    // Services outlive the fixture, so one left installed would reach the next test.
    InstallService<LoadTiming>(nullptr);
    File::SetCurrentDirectory(m_PreviousCurrentDirectory);
}

std::string PersistentManagerTest::DataPath(const std::string& relative) const
{
    return AppendPathName(m_DataFolder, relative);
}

std::string PersistentManagerTest::OutsidePath(const std::string& relative) const
{
    return AppendPathName(m_Root, relative);
}

void PersistentManagerTest::WriteDataFile(const std::string& relative, const std::vector<PMObjectRecipe>& objects)
{
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_EQ(nullptr, m_Manager) << "files are written before the manager exists";
    ASSERT_TRUE(WritePMTestFile(DataPath(relative), objects));
}

PathNamePersistentManager& PersistentManagerTest::CreateManager(int options)
{
    // Writing the files produced objects too.
    PMTestObject::ms_Events.clear();
    // The fixture owns the manager. A test that needs a second one must first delete this one and
    // null the pointer.
    m_Manager = new PathNamePersistentManager(options, 2);
    return *m_Manager;
}

PMTestObject* PersistentManagerTest::Load(int instanceID)
{
    // Following the reference reads the object if it is not in memory. The result is null both
    // when nothing could be loaded and when the object is not a PMTestObject.
    Object* object = PPtr<Object>(instanceID);
    return dynamic_cast<PMTestObject*>(object);
}

PMTestObject* PersistentManagerTest::Live(int instanceID)
{
    // Looks in memory without loading, so a test can tell a bound ID from a loaded object.
    return dynamic_cast<PMTestObject*>(Object::IDToPointer(instanceID));
}

void PersistentManagerTest::WriteTwoFileScene(const std::string& externalName)
{
    // The fields are file ID, value, local file ID, external path and external file ID; 0 and an
    // empty path mean no reference.
    WriteDataFile("a.asset", {{1, 10, 2, externalName, 1}, {2, 20, 0, "", 0}});
    WriteDataFile("b.asset", {{1, 30, 2, "", 0}, {2, 40, 0, "", 0}});
}
