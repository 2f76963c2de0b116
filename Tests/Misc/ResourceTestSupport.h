#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Tests/TestSupport/TempFolder.h"

// Test classes of the resource tests use the spare class IDs 264 and 265.
//
// The asset classes of the built-in catalogue arrive with their subsystems;
// these stand-ins take their names and IDs so the catalogue resolves them and
// a resource file can hold them. They exist only in this test program.
namespace BuiltinStandIn
{
class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)
public:
    explicit Material(ObjectCreationMode mode)
        : NamedObject(mode)
    {
    }
    ~Material() override {}
};

class Font : public NamedObject
{
    REGISTER_DERIVED_CLASS(Font, NamedObject)
public:
    explicit Font(ObjectCreationMode mode)
        : NamedObject(mode)
    {
    }
    ~Font() override {}
};

class Texture2D : public NamedObject
{
    REGISTER_DERIVED_CLASS(Texture2D, NamedObject)
public:
    explicit Texture2D(ObjectCreationMode mode)
        : NamedObject(mode)
    {
    }
    ~Texture2D() override {}
};
} // namespace BuiltinStandIn

// An object of a data file that refers to something.
class ReferenceHolder : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(ReferenceHolder, Object, 264)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit ReferenceHolder(ObjectCreationMode mode);
    ~ReferenceHolder() override;

    PPtr<Object> m_Reference;
};

// The asset bundle as it was stored in version 1: a plain path -> asset map
// and a main-asset reference, under the bundle's type name.
class AssetBundleVersion1 : public NamedObject
{
    REGISTER_DERIVED_CLASS_WITH_ID(AssetBundleVersion1, NamedObject, 265)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AssetBundleVersion1(ObjectCreationMode mode);
    ~AssetBundleVersion1() override;

    std::multimap<std::string, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;
};

// Records every reference a pass visits and leaves it unchanged.
struct ReferenceRecorder : public GenerateIDFunctor
{
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        visits.push_back(std::make_pair(instanceID, metaFlags));
        return instanceID;
    }
    std::vector<std::pair<int, int>> visits;
};

// A data folder of its own as the engine's current directory, and a
// persistent manager made once the test's files are written (the writer
// requires that none exists). Tear-down deletes what the test made or loaded.
class ResourceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    PathNamePersistentManager& CreateManager();
    // Deleted by tear-down.
    template<class T>
    T* Make(const std::string& name = std::string())
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        object->SetName(name.c_str());
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    void Forget(Object* object);
    std::string DataPath(const std::string& relative) const;

    // A built-in resource file: material 10100, font 10102 and texture 10103
    // all named "Arial Rounded Bold.ttf", material 10302 "Default-Diffuse.mat",
    // and a texture where the catalogue expects the material
    // "Default-Particle.mat" (10301). 10300 is left out.
    static std::vector<std::uint8_t> WriteBuiltinResourceFile();

    std::vector<int> m_Made;
    PathNamePersistentManager* m_Manager = nullptr;
    TempFolder m_Temp{"torvu-resources"};
    const std::string m_Root = m_Temp.Path();
    std::string m_PreviousCurrentDirectory;
};
