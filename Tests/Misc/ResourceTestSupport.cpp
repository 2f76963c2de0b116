/*
 * Provides the classes, the object model start-up and the fixture behind the resource tests. A
 * test begins with its temporary folder as current directory, writes its files there and then
 * calls CreateManager. Objects made by the test are remembered by instance ID and not by pointer,
 * so tear-down can skip those that were already destroyed. Tear-down deletes the objects first,
 * then the persistent manager, and last restores the directory.
 */
#include "Tests/Misc/ResourceTestSupport.h"

#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

IMPLEMENT_CLASS_IN_NAMESPACE(BuiltinStandIn, Material, nullptr, nullptr)
IMPLEMENT_CLASS_IN_NAMESPACE(BuiltinStandIn, Font, nullptr, nullptr)
IMPLEMENT_CLASS_IN_NAMESPACE(BuiltinStandIn, Texture2D, nullptr, nullptr)

ReferenceHolder::ReferenceHolder(ObjectCreationMode mode)
    : Object(mode)
{
}

ReferenceHolder::~ReferenceHolder()
{
}

template<class TransferFunction>
void ReferenceHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Reference);
}

IMPLEMENT_CLASS(ReferenceHolder, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ReferenceHolder)

AssetBundleVersion1::AssetBundleVersion1(ObjectCreationMode mode)
    : NamedObject(mode)
{
}

AssetBundleVersion1::~AssetBundleVersion1()
{
}

template<class TransferFunction>
void AssetBundleVersion1::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored layout: the base class's data, the container, then
    // the main asset. Swapping them would change the bytes the tests write.
    TRANSFER(m_Container);
    TRANSFER(m_MainAsset);
}

IMPLEMENT_CLASS(AssetBundleVersion1, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE_WITH_TYPE_STRING(AssetBundleVersion1, "AssetBundle")

void ForceIncludeClass_MonoScript();

namespace
{
class ResourceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterMiscClasses, &ForceIncludeClass_MonoScript,
                               &BuiltinStandIn::ForceIncludeClass_Material, &BuiltinStandIn::ForceIncludeClass_Font,
                               &BuiltinStandIn::ForceIncludeClass_Texture2D, &ForceIncludeClass_ReferenceHolder,
                               &ForceIncludeClass_AssetBundleVersion1},
                              kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ResourceEnvironment());
} // namespace

void ResourceTest::SetUp()
{
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its folder.
    ASSERT_FALSE(m_Root.empty());
    m_PreviousCurrentDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory(m_Root);
}

void ResourceTest::TearDown()
{
    // Objects are collected first and deleted afterwards, because deleting them inside the loop
    // would change the ID map while it is being walked.
    std::vector<Object*> doomed;
    for (size_t i = 0; i < m_Made.size(); i++)
    {
        if (Object* object = Object::IDToPointer(m_Made[i]))
            doomed.push_back(object);
    }
    for (Object::IDToPointerMap::const_iterator i = Object::GetIDToPointerMap().begin();
         i != Object::GetIDToPointerMap().end(); ++i)
    {
        // Picks up objects that m_Made does not list. Objects in m_Made must not have positive
        // IDs, or they would be collected and deleted twice.
        if (i->first > 0)
            doomed.push_back(i->second);
    }
    for (size_t i = 0; i < doomed.size(); i++)
        delete doomed[i];
    delete m_Manager;
    m_Manager = nullptr;
    File::SetCurrentDirectory(m_PreviousCurrentDirectory);
}

PathNamePersistentManager& ResourceTest::CreateManager()
{
    // Call this at most once per test: a second call would overwrite the only pointer tear-down
    // can delete.
    m_Manager = new PathNamePersistentManager(0, 2);
    return *m_Manager;
}

void ResourceTest::Forget(Object* object)
{
    if (object != nullptr)
        m_Made.push_back(object->GetInstanceID());
}

std::string ResourceTest::DataPath(const std::string& relative) const
{
    return AppendPathName(m_Root, relative);
}

std::vector<std::uint8_t> ResourceTest::WriteBuiltinResourceFile()
{
    struct Entry
    {
        int classID;
        const char* name;
        int fileID;
    };
    const Entry entries[] = {
        {ClassID(Material), "Arial Rounded Bold.ttf", 10100},  {ClassID(Font), "Arial Rounded Bold.ttf", 10102},
        {ClassID(Texture2D), "Arial Rounded Bold.ttf", 10103}, {ClassID(Texture2D), "Not the particle material", 10301},
        {ClassID(Material), "Default-Diffuse.mat", 10302},
    };
    SerializedFileWriter writer;
    std::vector<Object*> objects;
    for (const Entry& entry : entries)
    {
        Object* object = Object::Produce(entry.classID);
        object->SetName(entry.name);
        objects.push_back(object);
        writer.AddObject(*object, entry.fileID);
    }
    std::vector<std::uint8_t> bytes;
    // The writer was given references, so the objects must live until this call is done. They are
    // not in m_Made, so the loop below has to delete them.
    EXPECT_TRUE(writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian));
    for (size_t i = 0; i < objects.size(); i++)
        delete objects[i];
    return bytes;
}
