/*
 * Checks how the time settings travel through serialization: their byte layout, their type tree, a
 * round trip, and a read of data stored with a smaller layout. A helper builds the manager from
 * raw bytes and then calls AwakeFromLoad, which copies the serialized values into the active ones.
 * The delayed call manager goes through the round trip and the reference check as a class that
 * stores nothing of its own.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

namespace
{
TimeManager& AsTime(Object& object)
{
    // The cast is unchecked, so callers must pass an object that was produced as a TimeManager.
    return static_cast<TimeManager&>(object);
}

// Time settings read from data, as a loaded "mainData" holds them.
ObjectHandle MakeTimeManagerWithSettings(float fixedTimestep, float timeScale)
{
    ObjectHandle manager(Object::Produce(ClassID(TimeManager)));
    // Two floats in native byte order: the step at offset 0 and the scale at offset 4.
    Bytes data(8);
    std::memcpy(&data[0], &fixedTimestep, 4);
    std::memcpy(&data[4], &timeScale, 4);
    ReadObjectFromVector(*manager, data);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    return manager;
}

// An older layout of the time settings that stored only the fixed step.
struct FixedStepOnlyLayout
{
    DECLARE_SERIALIZE_NO_PPTR(TimeManager)
    float m_FixedTimestep;
};

template<class TransferFunction>
void FixedStepOnlyLayout::Transfer(TransferFunction& transfer)
{
    // The name has to match the one in TimeManager's own type tree, since the safe read goes by
    // the stored tree and not by fixed offsets.
    transfer.Transfer(m_FixedTimestep, "Fixed Timestep");
}
} // namespace

TEST(TimeManagerSerialization, StoresTheFixedStepThenTheTimeScale)
{
    ObjectHandle manager(Object::Produce(ClassID(TimeManager)));
    // The defaults: 0.02 (0x3CA3D70A) and 1.0 (0x3F800000), little-endian.
    EXPECT_EQ(PrintBytes({0x0A, 0xD7, 0xA3, 0x3C, 0x00, 0x00, 0x80, 0x3F}), PrintBytes(WriteNative(*manager)));

    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ("TimeManager Base // ByteSize{8}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
              "  float Fixed Timestep // ByteSize{4}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
              "  float m_TimeScale // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlags{0x800}\n",
              tree.DebugString());
}

TEST(TimeManagerSerialization, LoadedSettingsTakeEffectOnAwake)
{
    ObjectHandle manager = MakeTimeManagerWithSettings(0.5f, 2.0f);
    EXPECT_EQ(0.5f, AsTime(*manager).GetSerializedFixedTimestep());
    EXPECT_EQ(2.0f, AsTime(*manager).GetSerializedTimeScale());
    EXPECT_EQ(0.5f, AsTime(*manager).GetFixedDeltaTime());
    EXPECT_EQ(2.0f, AsTime(*manager).GetTimeScale());
}

TEST(TimeManagerSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase time;
    time.name = "TimeManager";
    time.classID = ClassID(TimeManager);
    // The values differ from the defaults 0.02 and 1.0, so a reader that skipped a field would be
    // noticed. release() gives up the handle's hold, because the object must outlive the lambda.
    time.make = [] { return MakeTimeManagerWithSettings(0.125f, 0.5f).release(); };
    time.expectSame = [](Object& original, Object& copy)
    {
        EXPECT_EQ(AsTime(original).GetSerializedFixedTimestep(), AsTime(copy).GetSerializedFixedTimestep());
        EXPECT_EQ(AsTime(original).GetSerializedTimeScale(), AsTime(copy).GetSerializedTimeScale());
    };
    ExpectRoundTrips(time);

    // The scheduler keeps nothing in files: it is stored as its base.
    SerializedClassCase calls;
    calls.name = "DelayedCallManager";
    calls.classID = ClassID(DelayedCallManager);
    calls.make = [] { return Object::Produce(ClassID(DelayedCallManager)); };
    calls.storesNothing = true;
    ExpectRoundTrips(calls);

    ObjectHandle manager(Object::Produce(ClassID(DelayedCallManager)));
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ("GlobalGameManager Base // ByteSize{0}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x0}\n",
              tree.DebugString());
}

TEST(TimeManagerSerialization, SettingsMissingFromTheStoredLayoutKeepTheirValues)
{
    FixedStepOnlyLayout stored;
    stored.m_FixedTimestep = 0.25f;
    TypeTree storedTree;
    GenerateTypeTreeForData(stored, storedTree);
    Bytes data;
    WriteDataToVector(stored, data);

    // The manager starts with 0.02 and 3.0, and the stored data holds only 0.25. The step is
    // therefore replaced, while the scale, which has no counterpart in storedTree, stays at 3.0.
    ObjectHandle manager = MakeTimeManagerWithSettings(0.02f, 3.0f);
    SafeReadObjectFromBuffer(*manager, storedTree, data.data(), static_cast<int>(data.size()));
    EXPECT_EQ(0.25f, AsTime(*manager).GetSerializedFixedTimestep());
    EXPECT_EQ(3.0f, AsTime(*manager).GetSerializedTimeScale());
}

TEST(TimeManagerSerialization, RemappingFindsNoReferences)
{
    const int classIDs[] = {ClassID(TimeManager), ClassID(DelayedCallManager)};
    for (int classID : classIDs)
    {
        ObjectHandle manager(Object::Produce(classID));
        // The functor records what it is asked to remap; neither class holds object references, so
        // the record must stay empty.
        RecordingIDFunctor functor;
        RemapObjectReferences(*manager, functor);
        EXPECT_TRUE(functor.visits.empty());
    }
}
