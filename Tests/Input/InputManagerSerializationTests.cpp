/*
 * Checks how the input manager's axes are streamed: the layout of the type tree, the storing of
 * keys by name, and round trips through the readers. The helpers build a manager with two known
 * axes and compare two managers field by field. Tests write one manager to bytes and read them
 * into a freshly produced one, which already holds default axes that loading must replace. The
 * current value of an axis is not part of the data.
 */
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

namespace
{
// An unchecked downcast: the object must really be an InputManager.
InputManager& AsInput(Object& object)
{
    return static_cast<InputManager&>(object);
}

// Every field set to something other than its default.
InputAxis MakeTestAxis()
{
    InputAxis axis("Thrust");
    axis.m_DescriptiveName = "Forward";
    axis.m_DescriptiveNegativeName = "Back";
    // Keys are streamed by name, so they are picked by name here too. The four differ, so a mix-up
    // between the positive, negative and alternative fields would be noticed by the comparison.
    axis.m_PositiveButton = StringToKey("w");
    axis.m_NegativeButton = StringToKey("s");
    axis.m_AltPositiveButton = StringToKey("joystick 2 button 5");
    axis.m_AltNegativeButton = StringToKey("[+]");
    axis.m_JoystickNumber = 3;
    axis.m_Type = InputAxis::kJoystickAxis;
    axis.m_Axis = 4;
    axis.m_Gravity = 2.5F;
    axis.m_Dead = 0.125F;
    axis.m_Sensitivity = 7.0F;
    // Both bools are true because false is their default, and a lost flag would then look like a
    // correct one.
    axis.m_Snap = true;
    axis.m_Invert = true;
    return axis;
}

// Returns the handle that owns the manager. The default axes are cleared first, so it holds
// exactly two.
ObjectHandle MakeManagerWithAxes()
{
    ObjectHandle manager(Object::Produce(ClassID(InputManager)));
    AsInput(*manager).GetAxes().clear();
    AsInput(*manager).GetAxes().push_back(MakeTestAxis());
    // Mostly left at its defaults, so unset keys and empty strings are streamed as well. It also
    // shows whether reading stays in step after the first axis, whose strings vary in length.
    InputAxis second("Second");
    second.m_PositiveButton = StringToKey("mouse 2");
    AsInput(*manager).GetAxes().push_back(second);
    return manager;
}

// Compares the streamed fields only. The value and raw value are left out, as they change at run
// time and are not stored.
void ExpectSameAxes(const InputManager& original, const InputManager& copy)
{
    // Guards the indexing below. A failure returns from this helper only, and the calling test
    // goes on.
    ASSERT_EQ(original.GetAxes().size(), copy.GetAxes().size());
    for (size_t i = 0; i < original.GetAxes().size(); i++)
    {
        const InputAxis& a = original.GetAxes()[i];
        const InputAxis& b = copy.GetAxes()[i];
        EXPECT_EQ(a.m_Name, b.m_Name);
        EXPECT_EQ(a.m_DescriptiveName, b.m_DescriptiveName);
        EXPECT_EQ(a.m_DescriptiveNegativeName, b.m_DescriptiveNegativeName);
        EXPECT_EQ(a.m_PositiveButton, b.m_PositiveButton);
        EXPECT_EQ(a.m_NegativeButton, b.m_NegativeButton);
        EXPECT_EQ(a.m_AltPositiveButton, b.m_AltPositiveButton);
        EXPECT_EQ(a.m_AltNegativeButton, b.m_AltNegativeButton);
        EXPECT_EQ(a.m_JoystickNumber, b.m_JoystickNumber);
        EXPECT_EQ(a.m_Type, b.m_Type);
        EXPECT_EQ(a.m_Axis, b.m_Axis);
        EXPECT_EQ(a.m_Gravity, b.m_Gravity);
        EXPECT_EQ(a.m_Dead, b.m_Dead);
        EXPECT_EQ(a.m_Sensitivity, b.m_Sensitivity);
        EXPECT_EQ(a.m_Snap, b.m_Snap);
        EXPECT_EQ(a.m_Invert, b.m_Invert);
    }
}
} // namespace

TEST(InputManagerSerialization, TypeTreeOfTheAxes)
{
    ObjectHandle manager = MakeManagerWithAxes();
    TypeTree tree;
    // The tree describes the type of an element once, so two axes still give one InputAxis node.
    // Indexes count depth first, from 0 for the manager to 40 for joyNum, and a ByteSize of -1
    // marks nodes of varying length. The flag 0x4000 marks where padding follows: snap has 0x800
    // but invert has 0x4800, so the two bool bytes are followed by two more to reach four. The
    // whole text is compared, so a renamed, moved or retyped field fails the test.
    GenerateTypeTree(*manager, tree);
    // The streamed layout: key names, then the settings, then the bools
    // padded to four bytes, then the integers.
    EXPECT_EQ(
        "InputManager Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
        "  vector m_Axes // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x8800}\n"
        "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "      InputAxis data // ByteSize{-1}, Index{4}, IsArray{0}, Version{3}, MetaFlags{0x8800}\n"
        "        string m_Name // ByteSize{-1}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "          Array Array // ByteSize{-1}, Index{6}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
        "            SInt32 size // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "            char data // ByteSize{1}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "        string descriptiveName // ByteSize{-1}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "          Array Array // ByteSize{-1}, Index{10}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
        "            SInt32 size // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "            char data // ByteSize{1}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "        string descriptiveNegativeName // ByteSize{-1}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "          Array Array // ByteSize{-1}, Index{14}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
        "            SInt32 size // ByteSize{4}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "            char data // ByteSize{1}, Index{16}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "        string negativeButton // ByteSize{-1}, Index{17}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "          Array Array // ByteSize{-1}, Index{18}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
        "            SInt32 size // ByteSize{4}, Index{19}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "            char data // ByteSize{1}, Index{20}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "        string positiveButton // ByteSize{-1}, Index{21}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "          Array Array // ByteSize{-1}, Index{22}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
        "            SInt32 size // ByteSize{4}, Index{23}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "            char data // ByteSize{1}, Index{24}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "        string altNegativeButton // ByteSize{-1}, Index{25}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "          Array Array // ByteSize{-1}, Index{26}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
        "            SInt32 size // ByteSize{4}, Index{27}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "            char data // ByteSize{1}, Index{28}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "        string altPositiveButton // ByteSize{-1}, Index{29}, IsArray{0}, Version{1}, MetaFlags{0x8800}\n"
        "          Array Array // ByteSize{-1}, Index{30}, IsArray{1}, Version{1}, MetaFlags{0x4801}\n"
        "            SInt32 size // ByteSize{4}, Index{31}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "            char data // ByteSize{1}, Index{32}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
        "        float gravity // ByteSize{4}, Index{33}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "        float dead // ByteSize{4}, Index{34}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "        float sensitivity // ByteSize{4}, Index{35}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "        bool snap // ByteSize{1}, Index{36}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "        bool invert // ByteSize{1}, Index{37}, IsArray{0}, Version{1}, MetaFlags{0x4800}\n"
        "        int type // ByteSize{4}, Index{38}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "        int axis // ByteSize{4}, Index{39}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
        "        int joyNum // ByteSize{4}, Index{40}, IsArray{0}, Version{1}, MetaFlags{0x800}\n",
        tree.DebugString());
}

// An axis stores key names and not codes, so a code without a name cannot survive a round trip. It
// is written as an empty string, which reads back as 0.
TEST(InputManagerSerialization, KeysWithoutNamesAreStoredEmptyAndReadAsNoKey)
{
    ObjectHandle manager(Object::Produce(ClassID(InputManager)));
    AsInput(*manager).GetAxes().clear();
    InputAxis axis("Unnamed");
    axis.m_PositiveButton = 37;  // a code without a name
    axis.m_NegativeButton = 600; // outside the table
    axis.m_AltPositiveButton = StringToKey("space");
    AsInput(*manager).GetAxes().push_back(axis);
    const Bytes data = WriteNative(*manager);

    ObjectHandle copy(Object::Produce(ClassID(InputManager)));
    ReadObjectFromVector(*copy, data);
    // Must hold before element 0 is touched. It also shows that the defaults of the new manager
    // were replaced and not added to.
    ASSERT_EQ(1u, AsInput(*copy).GetAxes().size());
    const InputAxis& read = AsInput(*copy).GetAxes()[0];
    EXPECT_EQ(0, read.m_PositiveButton);
    EXPECT_EQ(0, read.m_NegativeButton);
    // A named key beside the two unnamed ones shows that their empty strings do not upset the
    // fields after them.
    EXPECT_EQ(StringToKey("space"), read.m_AltPositiveButton);
    // Never set above, so this is the ordinary case of an unbound key: 0 goes out as an empty name
    // and comes back as 0.
    EXPECT_EQ(0, read.m_AltNegativeButton);
}

TEST(InputManagerSerialization, LoadingReplacesTheDefaultAxes)
{
    ObjectHandle stored = MakeManagerWithAxes();
    const Bytes data = WriteNative(*stored);
    ObjectHandle loaded(Object::Produce(ClassID(InputManager)));
    // Makes sure there is something to replace: a produced manager starts with 17 axes. After
    // loading, the size must be the 2 that were stored, and not 19.
    ASSERT_EQ(17u, AsInput(*loaded).GetAxes().size());
    ReadObjectFromVector(*loaded, data);
    ExpectSameAxes(AsInput(*stored), AsInput(*loaded));
    // Values are not stored: loaded axes start at rest.
    EXPECT_EQ(0.0F, AsInput(*loaded).GetAxes()[0].GetValue());
}

TEST(InputManagerSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "InputManager";
    c.classID = ClassID(InputManager);
    // Hands out a raw pointer: release() ends the handle's ownership, so the caller of make
    // becomes responsible for the object.
    c.make = [] { return MakeManagerWithAxes().release(); };
    // The shared helper knows only Object, so the casts to InputManager are made here. They hold
    // because make yields that class.
    c.expectSame = [](Object& original, Object& copy) { ExpectSameAxes(AsInput(original), AsInput(copy)); };
    ExpectRoundTrips(c);
}
