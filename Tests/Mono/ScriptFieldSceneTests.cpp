/*
 * Takes script fields through a full scene round trip: objects are built in memory, written to a
 * serialized file, loaded by a persistent manager and then cloned. At each stage the references
 * held by the scripts must point at objects of the same generation: the loaded script at the
 * loaded transform, the cloned script at the clone's. The steps depend on their order, since
 * writing precedes the manager's creation and the loaded objects must be destroyed before the
 * manager is.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/CloneObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Serialize/SafeBinaryReadConversion.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// Returns the first script in component order, or null if there is none. The test relies on that
// order: "References" is attached before "ArrayHolder", so it is the one found on the clone.
MonoBehaviour* FindBehaviour(Torvu::GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); i++)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) == ClassID(MonoBehaviour))
            return static_cast<MonoBehaviour*>(&gameObject.GetComponentAtIndex(i));
    }
    return nullptr;
}

// Changes the process-wide working directory for one scope. Declare it after the temporary folder:
// locals are destroyed in reverse order, so the process leaves the folder before the folder object
// goes away.
class CurrentDirectoryScope
{
public:
    explicit CurrentDirectoryScope(const std::string& path)
        : m_Previous(File::GetCurrentDirectory())
    {
        // The previous directory has already been saved by the member initialiser, which runs
        // before this body.
        File::SetCurrentDirectory(path);
    }
    ~CurrentDirectoryScope() { File::SetCurrentDirectory(m_Previous); }

private:
    std::string m_Previous;
};
} // namespace

// A scene written by the serialized-file writer loads through the persistent
// manager with its script fields matched by name and its references
// resolved, and instantiating it remaps them to the copies.
TEST_F(ScriptFieldTest, SceneObjectsLoadFromFilesAndInstantiateWithRemappedReferences)
{
    TempFolder folder("torvu-fields");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path() + "/level0";

    // Objects are written while no persistent manager exists.
    Torvu::GameObject& gameObject = NewPlacedObject("Rider");
    MonoBehaviour* behaviour = AddScript(gameObject, "References");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    SetObjectField(instance, "target", WrapperOf(&TransformOf(gameObject)));
    SetObjectField(instance, "owner", WrapperOf(&gameObject));
    SetObjectField(instance, "partner", instance);
    MonoObject* targets = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "targets", 2));
    // Element 0 stays null, so the file holds both an empty and a filled reference in one array.
    SetObjectElement(targets, 1, WrapperOf(&TransformOf(gameObject)));
    MonoBehaviour* holder = AddScript(gameObject, "ArrayHolder");
    ASSERT_NE(holder, nullptr);
    MonoObject* values = reinterpret_cast<MonoObject*>(NewFieldArray(InstanceOf(*holder), "values", 3));
    SetElement<std::int32_t>(values, 2, 12);
    MonoObject* inners = reinterpret_cast<MonoObject*>(NewFieldArray(InstanceOf(*holder), "inners", 1));
    MonoObject* texts = reinterpret_cast<MonoObject*>(NewFieldArray(InstanceOf(*holder), "texts", 1));
    SetObjectElement(texts, 0, reinterpret_cast<MonoObject*>(MonoStringNew("stored")));

    SerializedFileWriter writer;
    // This ID is kept to find the loaded object later; for the other objects it is enough that the
    // ID is not 0.
    const int gameObjectFileID = writer.AddObject(gameObject);
    ASSERT_NE(0, writer.AddObject(TransformOf(gameObject)));
    ASSERT_NE(0, writer.AddObject(*behaviour));
    ASSERT_NE(0, writer.AddObject(*holder));
    // The script assets go into the same file because the behaviours refer to them, and a loaded
    // behaviour needs its script to get a managed instance.
    ASSERT_NE(0, writer.AddObject(*behaviour->GetScript()));
    ASSERT_NE(0, writer.AddObject(*holder->GetScript()));
    ASSERT_TRUE(writer.WriteToFile(path, SerializedFileWriter::kLittleEndian));
    EXPECT_NE(nullptr, GetObjectElement(inners, 0)); // written as a default object

    InitializeStdConverters();
    // The player names files relative to its data folder.
    CurrentDirectoryScope data(folder.Path());
    PathNamePersistentManager* manager = new PathNamePersistentManager(0, 2);
    ASSERT_EQ(0, manager->LoadFileCompletely("level0", nullptr, -1));
    const int loadedID = manager->GetInstanceIDFromPathAndFileID("level0", gameObjectFileID);
    Torvu::GameObject* loaded = dynamic_cast<Torvu::GameObject*>(Object::IDToPointer(loadedID));
    ASSERT_NE(nullptr, loaded);
    // The original is still alive, so the loaded object must be a separate one with its own
    // instance ID. Otherwise the checks below could pass against the original.
    ASSERT_NE(&gameObject, loaded);
    // The transform comes first, then the two scripts in the order they were attached, which is
    // why indices 1 and 2 can be cast directly below.
    ASSERT_EQ(3, loaded->GetComponentCount());
    MonoBehaviour* loadedReferences = static_cast<MonoBehaviour*>(&loaded->GetComponentAtIndex(1));
    MonoBehaviour* loadedHolder = static_cast<MonoBehaviour*>(&loaded->GetComponentAtIndex(2));
    MonoObject* read = InstanceOf(*loadedReferences);
    ASSERT_NE(nullptr, read);
    ASSERT_NE(nullptr, InstanceOf(*loadedHolder));
    Transform* loadedTransform = loaded->QueryComponent<Transform>();
    EXPECT_EQ(WrapperOf(loadedTransform), GetObjectField(read, "target"));
    EXPECT_EQ(WrapperOf(loaded), GetObjectField(read, "owner"));
    // The script's reference to itself must lead to the loaded instance, not back to the one that
    // was written.
    EXPECT_EQ(read, GetObjectField(read, "partner"));
    MonoObject* readTargets = GetObjectField(read, "targets");
    ASSERT_EQ(2, ArrayLength(readTargets));
    EXPECT_EQ(nullptr, GetObjectElement(readTargets, 0));
    EXPECT_EQ(WrapperOf(loadedTransform), GetObjectElement(readTargets, 1));
    MonoObject* readValues = GetObjectField(InstanceOf(*loadedHolder), "values");
    ASSERT_EQ(3, ArrayLength(readValues));
    EXPECT_EQ(12, GetElement<std::int32_t>(readValues, 2));
    EXPECT_EQ(
        3, GetValue<std::int32_t>(GetObjectElement(GetObjectField(InstanceOf(*loadedHolder), "inners"), 0), "number"));
    EXPECT_EQ("stored", MonoStringToCpp(reinterpret_cast<MonoString*>(
                            GetObjectElement(GetObjectField(InstanceOf(*loadedHolder), "texts"), 0))));

    Object* cloned = CloneObject(*loaded);
    ASSERT_NE(nullptr, cloned);
    Torvu::GameObject& clone = static_cast<Torvu::GameObject&>(*cloned);
    MonoBehaviour* cloneBehaviour = FindBehaviour(clone);
    ASSERT_NE(nullptr, cloneBehaviour);
    MonoObject* copy = InstanceOf(*cloneBehaviour);
    ASSERT_NE(nullptr, copy);
    // References inside the cloned hierarchy are remapped: target, owner and the array element now
    // lead to the clone's own objects, and the self reference leads to the copy.
    EXPECT_EQ(WrapperOf(clone.QueryComponent<Transform>()), GetObjectField(copy, "target"));
    EXPECT_EQ(WrapperOf(&clone), GetObjectField(copy, "owner"));
    EXPECT_EQ(copy, GetObjectField(copy, "partner"));
    EXPECT_EQ(WrapperOf(clone.QueryComponent<Transform>()), GetObjectElement(GetObjectField(copy, "targets"), 1));
    // Cloning must leave the source alone, so the loaded script still refers to its own transform.
    EXPECT_EQ(WrapperOf(loadedTransform), GetObjectField(read, "target"));

    // Loaded objects hold IDs the manager hands out; they go with it.
    DestroyObject(&clone);
    // The script pointers are collected first because the behaviours that give access to them
    // belong to the object destroyed next. The two behaviours use different scripts, so neither
    // script is destroyed twice.
    MonoScript* loadedScripts[2] = {loadedReferences->GetScript(), loadedHolder->GetScript()};
    DestroyObject(loaded);
    for (MonoScript* script : loadedScripts)
    {
        if (script != nullptr && script->GetInstanceID() > 0)
            DestroyObject(script);
    }
    delete manager;
}
