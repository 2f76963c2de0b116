/*
 * Checks how object model classes are written to bytes, described by type trees and read back,
 * using instances built in memory. Most round-trip tests fill SerializedClassCase entries and hand
 * them to ExpectRoundTrips, which reads each original back streamed and through its type tree, in
 * native and swapped byte order. Other tests compare against bytes and tree dumps spelled out by
 * hand, so a mistake shared by writer and reader still shows. Tag and layer names live in
 * process-wide tables rather than in the manager object, so tests that change them hold a
 * TagTablesScope. Copies of game objects name components they do not own, and their lists must be
 * cleared before the copies are destroyed.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/Tags/TagManager.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/BaseClasses/UpdateManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace object_serialization_tests
{
using Torvu::Component;
using Torvu::GameObject;

// Concrete stand-ins for the abstract classes that store fields: they add
// nothing, so they store exactly what their bases store.
class SerializedTestNamedObject : public NamedObject
{
    REGISTER_DERIVED_CLASS_WITH_ID(SerializedTestNamedObject, NamedObject, 214)
public:
    explicit SerializedTestNamedObject(ObjectCreationMode mode)
        : NamedObject(mode)
    {
    }
    virtual ~SerializedTestNamedObject() {}
};

class SerializedTestBehaviour : public Behaviour
{
    // The ID 215 is part of the expected data: it is the byte 0xD7 in the hand-written layouts and
    // the "215:" in component list strings. Changing it means changing those as well.
    REGISTER_DERIVED_CLASS_WITH_ID(SerializedTestBehaviour, Behaviour, 215)
public:
    explicit SerializedTestBehaviour(ObjectCreationMode mode)
        : Behaviour(mode)
    {
    }
    virtual ~SerializedTestBehaviour() {}
};

IMPLEMENT_CLASS(SerializedTestNamedObject, nullptr, nullptr)
IMPLEMENT_CLASS(SerializedTestBehaviour, nullptr, nullptr)

namespace
{
// Produces an object by T's class ID and casts it without a check, so T must be the class
// registered under that ID. Tests that need known IDs in the bytes pass their own; the others ask
// the finished object for its ID.
template<class T>
T* Make(int instanceID = 0)
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), instanceID));
}

// The cast is unchecked: callers pass only objects they produced as game objects.
GameObject& AsGameObject(Object& object)
{
    return static_cast<GameObject&>(object);
}

// A game object read from another's data names the other's components; it
// must not destroy them.
void ForgetComponents(Object& gameObject)
{
    // Empties the container directly instead of removing components one by one, because the
    // entries belong to another object. It has to run before the ObjectHandle goes out of scope,
    // since DestroyObject would take the listed components along.
    AsGameObject(gameObject).GetComponentContainerInternal().clear();
}

// Plain pointers without ownership. An ObjectHandle on gameObject is enough to clean up all three
// objects, as long as both components are still in its list; a component taken out of the list has
// to be destroyed separately.
struct PopulatedGameObject
{
    GameObject* gameObject;
    Component* plain;
    SerializedTestBehaviour* behaviour;
};

// The values match the hand-written byte layouts: layer 9, the name "Player" and kMainCameraTag,
// which is stored as 5. The active flag is not set here; the tests count on a new game object
// being active.
PopulatedGameObject MakePopulatedGameObject(int plainID = 0, int behaviourID = 0)
{
    PopulatedGameObject result;
    result.gameObject = Make<GameObject>();
    result.gameObject->SetName("Player");
    result.gameObject->SetLayer(9);
    result.gameObject->SetTag(kMainCameraTag);
    result.plain = Make<Component>(plainID);
    result.behaviour = Make<SerializedTestBehaviour>(behaviourID);
    // The order of these two calls is the order in the stored list, and the expected bytes, list
    // strings and remapping visits depend on it.
    result.gameObject->AddComponent(result.plain);
    result.gameObject->AddComponent(result.behaviour);
    return result;
}

// Lists the entries as "classID:instanceID ", with a space after the last one too, for example
// "2:5000 215:0 ". It uses the IDs held in the references and not the component objects, so it
// also works after IDs have been remapped to made-up values.
std::string ComponentListOf(const GameObject& gameObject)
{
    std::string text;
    const GameObject::Container& list = gameObject.GetComponentContainerInternal();
    for (size_t i = 0; i < list.size(); i++)
        text += std::to_string(list[i].first) + ":" + std::to_string(list[i].second.GetInstanceID()) + " ";
    return text;
}

// Serves as an expectSame callback. ExpectRoundTrips calls it before releaseCopy, so the copy's
// component list is still filled when it is compared.
void ExpectSameGameObject(Object& originalObject, Object& copyObject)
{
    GameObject& original = AsGameObject(originalObject);
    GameObject& copy = AsGameObject(copyObject);
    EXPECT_EQ(ComponentListOf(original), ComponentListOf(copy));
    EXPECT_EQ(original.GetLayer(), copy.GetLayer());
    EXPECT_STREQ(original.GetName(), copy.GetName());
    EXPECT_EQ(original.GetTag(), copy.GetTag());
    EXPECT_EQ(original.IsActive(), copy.IsActive());
}

// Compares the references by instance ID. Two unattached components both give 0 and count as
// equal. It works for behaviours too, as they derive from Component.
void ExpectSameGameObjectReference(Object& original, Object& copy)
{
    EXPECT_EQ(static_cast<Component&>(original).GetGameObjectReferenceInternal().GetInstanceID(),
              static_cast<Component&>(copy).GetGameObjectReferenceInternal().GetInstanceID());
}

// Builds the case for a manager without stored fields. With storesNothing set, the round trip
// fails as soon as the manager writes a single byte, so a manager that gains a field needs a case
// of its own.
template<class Manager>
SerializedClassCase ManagerCase(const char* name)
{
    SerializedClassCase c;
    c.name = name;
    c.classID = Manager::GetClassIDStatic();
    c.make = [] { return Object::Produce(Manager::GetClassIDStatic()); };
    c.storesNothing = true;
    return c;
}

// Builds the table for the round-trip test. Entries that leave storesNothing at false must write
// at least one byte. The tag manager is not listed because its data depends on the global tag
// tables, which its own test sets up.
std::vector<SerializedClassCase> ObjectModelCases()
{
    std::vector<SerializedClassCase> cases;

    {
        SerializedClassCase c;
        c.name = "EditorExtension";
        c.classID = ClassID(EditorExtension);
        c.make = [] { return Object::Produce(ClassID(EditorExtension)); };
        c.storesNothing = true;
        cases.push_back(c);
    }
    for (int active = 0; active < 2; active++)
    {
        SerializedClassCase c;
        c.name = active ? "GameObject, active" : "GameObject, inactive";
        c.classID = ClassID(GameObject);
        // Captures the loop variable by value, because the function is called long after the loop
        // has ended.
        c.make = [active]
        {
            PopulatedGameObject made = MakePopulatedGameObject();
            if (!active)
                made.gameObject->Deactivate();
            return made.gameObject;
        };
        c.expectSame = ExpectSameGameObject;
        // The copy's list holds the original's component IDs. Without this step, destroying the
        // copy would destroy components that the original still lists.
        c.releaseCopy = ForgetComponents;
        cases.push_back(c);
    }
    {
        // Covers a stored count of 0. The copy's list is empty as well, so no releaseCopy is
        // needed.
        SerializedClassCase c;
        c.name = "GameObject without components";
        c.classID = ClassID(GameObject);
        c.make = [] { return Make<GameObject>(); };
        c.expectSame = ExpectSameGameObject;
        cases.push_back(c);
    }
    {
        SerializedClassCase c;
        c.name = "Component, attached";
        c.classID = ClassID(Component);
        // The component points at a game object without being in its list,
        // so it can be destroyed on its own.
        c.make = []
        {
            // Created on the first call and kept for the rest of the process, so the stored
            // reference is a real, nonzero ID while copies are written and compared.
            static GameObject* owner = Make<GameObject>();
            Component* component = Make<Component>();
            component->SetGameObject(owner);
            return component;
        };
        c.expectSame = ExpectSameGameObjectReference;
        cases.push_back(c);
    }
    {
        // An unattached component still stores its reference, as 8 zero bytes, so its data is not
        // empty and storesNothing stays false.
        SerializedClassCase c;
        c.name = "Component, unattached";
        c.classID = ClassID(Component);
        c.make = [] { return Make<Component>(); };
        c.expectSame = ExpectSameGameObjectReference;
        cases.push_back(c);
    }
    {
        SerializedClassCase c;
        c.name = "NamedObject";
        c.classID = SerializedTestNamedObject::GetClassIDStatic();
        c.make = []
        {
            // "Crate" takes 4 bytes of length, 5 characters and 3 bytes of padding, so this case
            // also exercises the padding after a string.
            SerializedTestNamedObject* named = Make<SerializedTestNamedObject>();
            named->SetName("Crate");
            return named;
        };
        c.expectSame = [](Object& original, Object& copy) { EXPECT_STREQ(original.GetName(), copy.GetName()); };
        cases.push_back(c);
    }
    // Both states are tried, because a reader that ignored the flag would still pass for whichever
    // state a new behaviour starts in.
    for (int enabled = 0; enabled < 2; enabled++)
    {
        SerializedClassCase c;
        c.name = enabled ? "Behaviour, enabled" : "Behaviour, disabled";
        c.classID = SerializedTestBehaviour::GetClassIDStatic();
        c.make = [enabled]
        {
            static GameObject* owner = Make<GameObject>();
            SerializedTestBehaviour* behaviour = Make<SerializedTestBehaviour>();
            behaviour->SetGameObject(owner);
            behaviour->SetEnabled(enabled != 0);
            return behaviour;
        };
        c.expectSame = [](Object& original, Object& copy)
        {
            ExpectSameGameObjectReference(original, copy);
            EXPECT_EQ(static_cast<Behaviour&>(original).GetEnabled(), static_cast<Behaviour&>(copy).GetEnabled());
        };
        cases.push_back(c);
    }
    cases.push_back(ManagerCase<BehaviourManager>("BehaviourManager"));
    cases.push_back(ManagerCase<FixedBehaviourManager>("FixedBehaviourManager"));
    cases.push_back(ManagerCase<LateBehaviourManager>("LateBehaviourManager"));
    cases.push_back(ManagerCase<UpdateManager>("UpdateManager"));
    cases.push_back(ManagerCase<NotificationManager>("NotificationManager"));
    return cases;
}

// Builds the expected dump of the tag manager's tree: 8 fixed nodes for the root and the tag list,
// then 4 nodes for each of the 32 layers, 136 in total. The order is the order in which the fields
// are stored.
std::string ExpectedTagManagerTree()
{
    std::string text = "TagManager Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
                       "  vector tags // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
                       "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x8800}\n"
                       "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
                       "      string data // ByteSize{-1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
                       "        Array Array // ByteSize{-1}, Index{5}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
                       "          SInt32 size // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
                       "          char data // ByteSize{1}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x801}\n";
    // Continues after the fixed nodes 0 to 7. Each layer uses four numbers, so layer n starts at 8
    // + 4n: layer 9 has its string at 44, its array at 45, the size at 46 and the characters at
    // 47.
    int index = 8;
    // snprintf cuts off text beyond 199 characters without failing, so longer format strings would
    // need a larger buffer.
    char line[200];
    for (int layer = 0; layer < 32; layer++)
    {
        const bool builtin = layer < 8;
        // The base value is combined with other bits per node. A built-in layer gives 0x8810 for
        // the string, 0x4811 for the array and 0x811 for both leaves; a user layer gives 0x8800,
        // 0x4801 and 0x801.
        const unsigned flags = builtin ? 0x810 : 0x800;
        std::snprintf(line, sizeof(line),
                      "  string %s Layer %d // ByteSize{-1}, Index{%d}, IsArray{0}, Version{1}, MetaFlags{0x%x}\n",
                      builtin ? "Builtin" : "User", layer, index++, flags | 0x8000);
        text += line;
        std::snprintf(line, sizeof(line),
                      "    Array Array // ByteSize{-1}, Index{%d}, IsArray{1}, Version{1}, MetaFlags{0x%x}\n", index++,
                      flags | 0x4001);
        text += line;
        std::snprintf(line, sizeof(line),
                      "      SInt32 size // ByteSize{4}, Index{%d}, IsArray{0}, Version{1}, MetaFlags{0x%x}\n", index++,
                      flags | 0x1);
        text += line;
        std::snprintf(line, sizeof(line),
                      "      char data // ByteSize{1}, Index{%d}, IsArray{0}, Version{1}, MetaFlags{0x%x}\n", index++,
                      flags | 0x1);
        text += line;
    }
    return text;
}

// The project's tags and layers, registered on top of the built-in ones.
void RegisterProjectTagsAndLayers()
{
    // The defaults go in first, since the same call is what TagTablesScope uses at the end to put
    // the tables back.
    RegisterDefaultTagsAndLayerMasks();
    RegisterTag(kFirstUserTag, "Enemy");
    RegisterTag(kFirstUserTag + 1, "Pickup");
    RegisterLayer(9, "Terrain");
    // Layer 31 is the last one, so the upper end of the range is covered along with 9 in the
    // middle of the user layers.
    RegisterLayer(31, "Overlay");
}

// Holds the project's names in the global tables for the length of a test and restores the
// defaults even when an ASSERT leaves the test early. Declare it before any tag manager handle, so
// that it is destroyed after them.
class TagTablesScope
{
public:
    TagTablesScope() { RegisterProjectTagsAndLayers(); }
    ~TagTablesScope() { RegisterDefaultTagsAndLayerMasks(); }
};

// A layout of the tag manager that stores only one user layer.
struct OneLayerTagManagerLayout
{
    // Declares the Transfer function defined below, under the name TagManager instead of the
    // struct's own.
    DECLARE_SERIALIZE_NO_PPTR(TagManager)
    std::string m_Layer12;
};

// The name-matching reader finds a field by its name, so this string must be exactly the one the
// tag manager uses for layer 12. The C++ member name plays no part.
template<class TransferFunction>
void OneLayerTagManagerLayout::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Layer12, "User Layer 12");
}
} // namespace

// ---------------------------------------------------------------------------
// Round trips

TEST(ObjectSerialization, EveryObjectModelClassRoundTripsThroughEveryReader)
{
    // A failed ASSERT inside ExpectRoundTrips returns from that call only, so the remaining
    // classes are still tested. The case name in the trace tells which one failed.
    std::vector<SerializedClassCase> cases = ObjectModelCases();
    for (size_t i = 0; i < cases.size(); i++)
        ExpectRoundTrips(cases[i]);
}

TEST(ObjectSerialization, TagManagerRoundTripsThroughEveryReader)
{
    TagTablesScope scope;
    SerializedClassCase c;
    c.name = "TagManager";
    c.classID = ClassID(TagManager);
    c.make = [] { return Object::Produce(ClassID(TagManager)); };
    // Ignores both objects, because the names are held in the shared tables: after each read the
    // tables must still answer with the project's names. Layer 2 stands for the built-in names,
    // which a read must leave in place.
    c.expectSame = [](Object&, Object&)
    {
        EXPECT_EQ(kFirstUserTag, StringToTag("Enemy"));
        EXPECT_EQ(kFirstUserTag + 1, StringToTag("Pickup"));
        EXPECT_EQ(9, StringToLayer("Terrain"));
        EXPECT_EQ(31, StringToLayer("Overlay"));
        EXPECT_EQ("Ignore Raycast", LayerToString(2));
    };
    ExpectRoundTrips(c);
}

// ---------------------------------------------------------------------------
// The byte layout of a game object, worked out by hand from the stored form:
// the component list (count, then class ID and reference per entry; a
// reference without file conversion is the instance ID followed by 0), the
// layer, the name (length, characters, padding to 4), the tag (2 bytes) and
// the active flag (1 byte) with no padding between them.

namespace
{
// The nonzero bytes of each ID differ from one another, so a wrong byte order cannot go unnoticed:
// 0x00010204 is stored as 04 02 01 00 or as 00 01 02 04.
const int kPlainComponentID = 0x00010204;
const int kBehaviourComponentID = 0x00020108;

// The size is 47 bytes: 4 for the count, 2 × 12 for the entries, 4 for the layer, 12 for the name,
// 2 for the tag and 1 for the flag. The name's characters end at offset 42, and the padding brings
// the tag to 44.
const std::vector<std::uint8_t> kGameObjectLittleEndian = {
    0x02, 0x00, 0x00, 0x00,                                               // two components
    0x02, 0x00, 0x00, 0x00,                                               //   class ID 2 (Component)
    0x04, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                       //   instance 0x00010204, then 0
    0xD7, 0x00, 0x00, 0x00,                                               //   class ID 215 (the test behaviour)
    0x08, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,                       //   instance 0x00020108, then 0
    0x09, 0x00, 0x00, 0x00,                                               // layer 9
    0x06, 0x00, 0x00, 0x00, 'P',  'l',  'a',  'y',  'e', 'r', 0x00, 0x00, // "Player", padded
    0x05, 0x00,                                                           // tag 5
    0x01,                                                                 // active
};

// The same 47 bytes, broken into rows of 16 rather than by field. Only the numbers are reversed,
// such as the tag from 05 00 to 00 05; characters, padding and the one-byte flag stay as they are.
const std::vector<std::uint8_t> kGameObjectBigEndian = {
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0xD7, 0x00, 0x02, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
    0x00, 0x00, 0x00, 0x06, 'P',  'l',  'a',  'y',  'e',  'r',  0x00, 0x00, 0x00, 0x05, 0x01,
};
} // namespace

// Ties the writer to a layout that was not produced by any code here. Both sides go through
// PrintBytes so that a mismatch is shown as readable hex.
TEST(ObjectSerialization, GameObjectBytesMatchTheHandWrittenLayout)
{
    PopulatedGameObject made = MakePopulatedGameObject(kPlainComponentID, kBehaviourComponentID);
    ObjectHandle owner(made.gameObject);

    const Bytes native = WriteNative(*made.gameObject);
    // Native order equals the little-endian layout only on a little-endian machine, which this
    // comparison takes for granted.
    EXPECT_EQ(PrintBytes(kGameObjectLittleEndian), PrintBytes(native));
    // The tree-driven swap used by the round trips agrees with the hand-written form.
    TypeTree tree;
    GenerateTypeTree(*made.gameObject, tree);
    EXPECT_EQ(PrintBytes(kGameObjectBigEndian), PrintBytes(SwapStoredData(tree, native)));
}

TEST(ObjectSerialization, HandWrittenGameObjectReadsInBothByteOrders)
{
    struct Case
    {
        const char* name;
        const std::vector<std::uint8_t>* data;
        int options;
    };
    const Case cases[] = {
        {"little-endian", &kGameObjectLittleEndian, 0},
        {"big-endian", &kGameObjectBigEndian, kSwapEndianess},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectHandle handle(Make<GameObject>());
        GameObject& gameObject = AsGameObject(*handle);
        // Switched off first, so that the active state checked below can only have come from the
        // data.
        gameObject.Deactivate();

        const int end = ReadObjectFromBuffer(gameObject, c.data->data(), static_cast<int>(c.data->size()), c.options);

        // The streamed reader returns the position where it stopped; it must have used up all 47
        // bytes.
        EXPECT_EQ(static_cast<int>(c.data->size()), end);
        // The IDs appear in decimal here, so the expected string is "2:66052 215:131336 ".
        EXPECT_EQ("2:" + std::to_string(kPlainComponentID) + " 215:" + std::to_string(kBehaviourComponentID) + " ",
                  ComponentListOf(gameObject));
        EXPECT_EQ(9, gameObject.GetLayer());
        EXPECT_STREQ("Player", gameObject.GetName());
        EXPECT_EQ(5u, gameObject.GetTag());
        EXPECT_TRUE(gameObject.IsActive());
        // The listed IDs were made up for the data and name no components owned by this object, so
        // the list is cleared before the handle destroys it.
        ForgetComponents(gameObject);
    }
}

// ---------------------------------------------------------------------------
// Type trees

TEST(ObjectSerialization, GameObjectTypeTree)
{
    PopulatedGameObject made = MakePopulatedGameObject();
    ObjectHandle owner(made.gameObject);
    TypeTree tree;
    GenerateTypeTree(*made.gameObject, tree);
    // ByteSize is -1 for a node whose data varies in length, and for the nodes around it. Fixed
    // nodes add up their children: the pair is 4 + 8 = 12 bytes. Index counts the nodes in the
    // order they are printed.
    EXPECT_EQ("GameObject Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{3}, MetaFlags{0x8000}\n"
              "  vector m_Component // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x10061}\n"
              "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "      pair data // ByteSize{12}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "        SInt32 first // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "        PPtr<Component> second // ByteSize{8}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "          SInt32 m_FileID // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "          SInt32 m_PathID // ByteSize{4}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "  UInt32 m_Layer // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  string m_Name // ByteSize{-1}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "    Array Array // ByteSize{-1}, Index{11}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
              "      SInt32 size // ByteSize{4}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "      char data // ByteSize{1}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
              "  UInt16 m_Tag // ByteSize{2}, Index{14}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  UInt8 m_IsActive // ByteSize{1}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x1}\n",
              tree.DebugString());
    // The fields sit where the object keeps them.
    EXPECT_EQ(0, tree.m_ByteOffset);
    // The dump does not print offsets, so they are checked here. Only "greater than 0" is asked
    // for, because the exact value depends on how the compiler lays out the class.
    EXPECT_LT(0, FindAttributeInTypeTree(tree, "m_Layer")->m_ByteOffset);
    EXPECT_LT(0, FindAttributeInTypeTree(tree, "m_IsActive")->m_ByteOffset);
}

// The size of 9 is the 8-byte reference plus the flag; the 3 bytes of padding written after the
// flag are not counted. The root is called Behaviour although the object is a
// SerializedTestBehaviour, because a subclass without fields keeps its base's node.
TEST(ObjectSerialization, BehaviourTypeTreeWithAndWithoutItsGameObject)
{
    ObjectHandle behaviour(Make<SerializedTestBehaviour>());
    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    EXPECT_EQ("Behaviour Base // ByteSize{9}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "  PPtr<GameObject> m_GameObject // ByteSize{8}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "    SInt32 m_FileID // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "    SInt32 m_PathID // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
              "  bool m_Enabled // ByteSize{1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x4001}\n",
              tree.DebugString());

    // Fills the same tree a second time. The expected text also shows that the earlier nodes are
    // replaced and the numbering starts again at 0.
    GenerateTypeTree(*behaviour, tree, kSkipGameObjectReference);
    EXPECT_EQ("Behaviour Base // ByteSize{1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
              "  bool m_Enabled // ByteSize{1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x4001}\n",
              tree.DebugString());
}

TEST(ObjectSerialization, TagManagerTypeTree)
{
    TagTablesScope scope;
    ObjectHandle manager(Object::Produce(ClassID(TagManager)));
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ(ExpectedTagManagerTree(), tree.DebugString());
}

TEST(ObjectSerialization, ClassesWithoutFieldsKeepTheirBasesNode)
{
    struct Case
    {
        int classID;
        // The full dump, or null when only the root's type name is to be compared.
        const char* expected;
    };
    const Case cases[] = {
        // Level managers are known to stored files as "GameManager".
        {ClassID(BehaviourManager),
         "GameManager Base // ByteSize{0}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"},
        {ClassID(FixedBehaviourManager),
         "GameManager Base // ByteSize{0}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"},
        {ClassID(NotificationManager),
         "GlobalGameManager Base // ByteSize{0}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"},
        // A subclass without fields of its own is stored as its base.
        {SerializedTestNamedObject::GetClassIDStatic(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        ObjectHandle object(Object::Produce(c.classID));
        TypeTree tree;
        GenerateTypeTree(*object, tree);
        if (c.expected)
            EXPECT_EQ(c.expected, tree.DebugString());
        else
            EXPECT_EQ("NamedObject", tree.m_TypeName);
    }

    // The root stores nothing at all: the tree stays a default node.
    ObjectHandle extension(Object::Produce(ClassID(EditorExtension)));
    // A new tree, not one filled earlier, so the checks below show that nothing was put into it.
    TypeTree tree;
    GenerateTypeTree(*extension, tree);
    EXPECT_EQ("", tree.m_TypeName);
    EXPECT_TRUE(tree.m_Children.empty());
}

TEST(ObjectSerialization, NamedObjectStoresItsNameWithPadding)
{
    ObjectHandle named(Make<SerializedTestNamedObject>());
    named->SetName("Bob");
    // 4 bytes of length and 3 characters make 7, so a single zero byte pads the data to 8.
    EXPECT_EQ(PrintBytes({3, 0, 0, 0, 'B', 'o', 'b', 0}), PrintBytes(WriteNative(*named)));

    TypeTree tree;
    GenerateTypeTree(*named, tree);
    const TypeTree* name = FindAttributeInTypeTree(tree, "m_Name");
    // Stops the test here if the field is missing, since the next lines dereference the pointer.
    ASSERT_NE(nullptr, name);
    EXPECT_EQ("string", name->m_TypeName);
    // The game object's own m_Name shows 0x8000 in its tree, so the two expected values are not
    // interchangeable.
    EXPECT_EQ(0x8001, name->m_MetaFlags);
}

// ---------------------------------------------------------------------------
// Fields with rules of their own

TEST(ObjectSerialization, ComponentLeavesOutItsGameObjectWhenAsked)
{
    static GameObject* owner = Make<GameObject>();
    ObjectHandle behaviourHandle(Make<SerializedTestBehaviour>());
    SerializedTestBehaviour& behaviour = static_cast<SerializedTestBehaviour&>(*behaviourHandle);
    behaviour.SetGameObject(owner);

    // Only the enabled flag and its padding remain.
    EXPECT_EQ(PrintBytes({1, 0, 0, 0}), PrintBytes(WriteNative(behaviour, kSkipGameObjectReference)));
    // The reference is the only thing a plain component stores, so without it no bytes are left.
    ObjectHandle plain(Make<Component>());
    EXPECT_TRUE(WriteNative(*plain, kSkipGameObjectReference).empty());

    // Reading with the option leaves the reference alone, in both readers.
    const Bytes full = WriteNative(behaviour);
    TypeTree tree;
    GenerateTypeTree(behaviour, tree);
    for (int safe = 0; safe < 2; safe++)
    {
        SCOPED_TRACE(safe ? "through its type tree" : "streamed");
        ObjectHandle copyHandle(Make<SerializedTestBehaviour>());
        SerializedTestBehaviour& copy = static_cast<SerializedTestBehaviour&>(*copyHandle);
        // The streamed reader takes fields in order and cannot tell that one is absent, so its
        // data must be written with the same option; otherwise it would take the first reference
        // byte for the enabled flag. The tree-driven reader gets the full data and has to pass
        // over the stored reference.
        const Bytes data = safe ? full : WriteNative(behaviour, kSkipGameObjectReference);
        // A new behaviour is enabled, so it is disabled first to prove that the flag was really
        // read.
        copy.SetEnabled(false);
        if (safe)
            SafeReadObjectFromBuffer(copy, tree, data.data(), static_cast<int>(data.size()), kSkipGameObjectReference);
        else
            ReadObjectFromVector(copy, data, kSkipGameObjectReference);
        // The copy was never attached. An ID of 0 means that the owner's reference did not get
        // through.
        EXPECT_EQ(0, copy.GetGameObjectReferenceInternal().GetInstanceID());
        EXPECT_TRUE(copy.GetEnabled());
    }
}

TEST(ObjectSerialization, BehaviourReadsAnyNonZeroByteAsEnabledAndWritesOne)
{
    ObjectHandle behaviourHandle(Make<SerializedTestBehaviour>());
    Behaviour& behaviour = static_cast<Behaviour&>(*behaviourHandle);
    behaviour.SetEnabled(false);
    // Eight bytes of empty reference, the flag with the value 2, then three bytes of padding. The
    // reader's result of 12 therefore includes the padding.
    const Bytes stored = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(12, ReadObjectFromVector(behaviour, stored));
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_EQ(PrintBytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), PrintBytes(WriteNative(behaviour)));
}

TEST(ObjectSerialization, ReadingReplacesTheComponentListByExactlyTheStoredEntries)
{
    PopulatedGameObject source = MakePopulatedGameObject();
    ObjectHandle sourceOwner(source.gameObject);
    // Removing the component only takes it out of the list, so it is destroyed separately on the
    // next line. The data then holds one entry, fewer than the two in the target, which shows that
    // a read does not merge the lists.
    source.gameObject->RemoveComponent(source.behaviour);
    DestroyObject(source.behaviour);
    const Bytes data = WriteNative(*source.gameObject);

    PopulatedGameObject target = MakePopulatedGameObject();
    ObjectHandle targetOwner(target.gameObject);
    ReadObjectFromVector(*target.gameObject, data);
    EXPECT_EQ("2:" + std::to_string(source.plain->GetInstanceID()) + " ", ComponentListOf(*target.gameObject));

    // The target's own components are no longer in its list.
    ForgetComponents(*target.gameObject);
    // Reading dropped these two from the list, so the target's handle no longer reaches them and
    // they have to be destroyed here. Clearing the list first keeps the target from taking the
    // source's component along.
    DestroyObject(target.plain);
    DestroyObject(target.behaviour);
}

TEST(ObjectSerialization, StoredLayerOutsideTheLayerRangeIsRefused)
{
    ObjectHandle sourceHandle(Make<GameObject>());
    AsGameObject(*sourceHandle).SetLayer(4);
    Bytes data = WriteNative(*sourceHandle);
    // No components: the layer follows the 4-byte count.
    ASSERT_EQ(4, data[4]);

    // 32 is the first value past the last layer, 40 lies further out, and -1 sets all bits of the
    // unsigned field.
    const int storedLayers[] = {32, 40, -1};
    for (int stored : storedLayers)
    {
        SCOPED_TRACE(stored);
        // Overwrites the layer in place. The length of the data does not change, so the read must
        // still end at its last byte although the value is refused.
        std::memcpy(&data[4], &stored, 4);
        ObjectHandle copyHandle(Make<GameObject>());
        GameObject& copy = AsGameObject(*copyHandle);
        // 7 is neither the layer first written, 4, nor one of the bad values, so finding it
        // afterwards shows that the setter was refused and the old layer kept.
        copy.SetLayer(7);
        // Created after the setup, so that only messages from this read are counted.
        LogCapture log;
        EXPECT_EQ(static_cast<int>(data.size()), ReadObjectFromVector(copy, data));
        EXPECT_EQ(1, log.CountExact(
                         "A game object can only be in one layer. The layer needs to be in the range [0...32]", kError))
            << log.Dump();
        EXPECT_EQ(7, copy.GetLayer());
        // The rest of the object is read as usual.
        EXPECT_STREQ(sourceHandle->GetName(), copy.GetName());
    }
}

// ---------------------------------------------------------------------------
// Tags and layers

TEST(ObjectSerialization, TagManagerWritesItsTagsWithATrailingEmptyNameAndReadsThemBack)
{
    TagTablesScope scope;
    ObjectHandle manager(Object::Produce(ClassID(TagManager)));
    const Bytes data = WriteNative(*manager);
    // "Enemy", "Pickup" and the empty name.
    ASSERT_EQ(3, data[0]);

    // Takes the project's names out of the tables again, so that the names checked below have to
    // come from the data.
    RegisterDefaultTagsAndLayerMasks();
    ReadObjectFromVector(*manager, data);
    std::vector<std::string> tags;
    GetUserTagNames(tags);
    ASSERT_EQ(3u, tags.size());
    EXPECT_EQ("Enemy", tags[0]);
    EXPECT_EQ("Pickup", tags[1]);
    EXPECT_EQ("", tags[2]);
    // Writing again must give the same bytes: the trailing entry that was read back is not joined
    // by another one, and the count stays at 3.
    EXPECT_EQ(PrintBytes(data), PrintBytes(WriteNative(*manager)));
}

TEST(ObjectSerialization, TagManagerIgnoresStoredBuiltinLayerNames)
{
    TagTablesScope scope;
    // Layer 3 is one of the built-in layers 0 to 7. Its changed name gets into the written data,
    // so the read below meets a stored name that it has to ignore.
    RegisterLayer(3, "Stored Layer Three");
    ObjectHandle manager(Object::Produce(ClassID(TagManager)));
    const Bytes data = WriteNative(*manager);

    ReadObjectFromVector(*manager, data);
    EXPECT_EQ("", LayerToString(3));
    // -1 is the answer for an unknown name. The name is gone even though it was registered before
    // the read, while user layer 9 keeps its own.
    EXPECT_EQ(-1, StringToLayer("Stored Layer Three"));
    EXPECT_EQ(9, StringToLayer("Terrain"));
}

TEST(ObjectSerialization, TagManagerKeepsCurrentNamesForFieldsTheStoredLayoutLacks)
{
    TagTablesScope scope;
    OneLayerTagManagerLayout stored;
    stored.m_Layer12 = "Bridge";
    TypeTree storedTree;
    // The tree and the data come from the same struct, so the reader gets a consistent description
    // of a layout with one field.
    GenerateTypeTreeForData(stored, storedTree);
    Bytes data;
    WriteDataToVector(stored, data);

    ObjectHandle manager(Object::Produce(ClassID(TagManager)));
    // Only layer 12 is found in the stored tree. For the other layers and the tag list the reader
    // has nothing to apply, so the names registered by the scope must survive.
    SafeReadObjectFromBuffer(*manager, storedTree, data.data(), static_cast<int>(data.size()));

    EXPECT_EQ(12, StringToLayer("Bridge"));
    EXPECT_EQ(9, StringToLayer("Terrain"));
    EXPECT_EQ(kFirstUserTag, StringToTag("Enemy"));
    EXPECT_EQ(kFirstUserTag + 1, StringToTag("Pickup"));
}

// ---------------------------------------------------------------------------
// Reference remapping

TEST(ObjectSerialization, RemappingVisitsAGameObjectsComponentsAndAComponentsGameObject)
{
    PopulatedGameObject made = MakePopulatedGameObject();
    ObjectHandle owner(made.gameObject);
    const int goID = made.gameObject->GetInstanceID();
    const int plainID = made.plain->GetInstanceID();
    const int behaviourID = made.behaviour->GetInstanceID();

    // Remap copies, so the originals keep their links.
    ObjectHandle goCopy(Make<GameObject>());
    ReadObjectFromVector(*goCopy, WriteNative(*made.gameObject));
    RecordingIDFunctor functor;
    // One component is mapped to a new ID and the other to 0. The entry mapped to 0 stays in the
    // list with its class ID, which gives "215:0".
    functor.map = {{plainID, 5000}, {behaviourID, 0}};
    RemapObjectReferences(*goCopy, functor);
    ASSERT_EQ(2u, functor.visits.size());
    // Visits follow the order of the component list, and the flags are those shown for m_Component
    // in the game object's type tree.
    EXPECT_EQ(std::make_pair(plainID, 0x10061), functor.visits[0]);
    EXPECT_EQ(std::make_pair(behaviourID, 0x10061), functor.visits[1]);
    EXPECT_EQ("2:5000 215:0 ", ComponentListOf(AsGameObject(*goCopy)));
    ForgetComponents(*goCopy);

    // The component's game object is visited even when transfers leave it out.
    for (int options = 0; options <= kSkipGameObjectReference; options += kSkipGameObjectReference)
    {
        SCOPED_TRACE(options);
        ObjectHandle componentCopy(Make<SerializedTestBehaviour>());
        // The copy is written and read without options in both rounds, so it always holds the game
        // object's ID. Only the remapping call receives the option under test.
        ReadObjectFromVector(*componentCopy, WriteNative(*made.behaviour));
        RecordingIDFunctor componentFunctor;
        componentFunctor.map = {{goID, 7000}};
        RemapObjectReferences(*componentCopy, componentFunctor, options);
        ASSERT_EQ(1u, componentFunctor.visits.size());
        EXPECT_EQ(std::make_pair(goID, 0x10061), componentFunctor.visits[0]);
        EXPECT_EQ(7000, static_cast<Component&>(*componentCopy).GetGameObjectReferenceInternal().GetInstanceID());
    }
}

// Names, tags and layers are not references, so the functor must not be called at all. The tag
// manager is tried with the project's names registered, so it has data to go through.
TEST(ObjectSerialization, RemappingVisitsNothingInClassesWithoutReferences)
{
    TagTablesScope scope;
    const int classIDs[] = {ClassID(TagManager), ClassID(BehaviourManager), ClassID(NotificationManager),
                            SerializedTestNamedObject::GetClassIDStatic()};
    for (int classID : classIDs)
    {
        SCOPED_TRACE(classID);
        ObjectHandle object(Object::Produce(classID));
        RecordingIDFunctor functor;
        RemapObjectReferences(*object, functor);
        EXPECT_TRUE(functor.visits.empty());
    }
}

} // namespace object_serialization_tests
