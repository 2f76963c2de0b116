/*
 * Times reading serialized objects back through a stored type tree, with the same layout, with
 * swapped byte order and with an older layout, beside a plain streamed read of the same objects.
 * StoreAll writes the objects into one buffer and notes where each starts and how long it is;
 * SafeReadAll and the streamed baseline then open a new reader on each of those ranges. Making and
 * storing the objects stays outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "bench/SmallObject.h"

// The objects of the streamed benchmarks (SerializeBench.cpp), read through
// their stored type tree instead, one reader per object as a serialized file
// reads them. Compare items per second with BM_StreamedReadSmallObjects (one
// stream over all objects) and BM_StreamedReadSmallObjectsPerObject below.
namespace
{
// The same object as an older build stored it: other field order, and a
// field since removed.
struct SmallObjectOld
{
    // Gives the current type's name, so the stored tree fits the type string SafeReadAll asks for
    // and only the fields differ.
    static const char* GetTypeString() { return "SmallObject"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these lines is the stored layout, so reading it into a SmallObject has to
        // go by the tree and not by position.
        TRANSFER(m_Name);
        TRANSFER(m_Tags);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Weight);
        TRANSFER(m_Layer);
        TRANSFER(m_Visible);
        TRANSFER(m_Enabled);
        transfer.Align();
    }
    int m_Layer = 0;
    float m_Weight = 0.0F;
    bool m_Enabled = false;
    bool m_Visible = false;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    std::string m_Name;
    std::vector<int> m_Tags;
};

// Serves both layouts, which share the fields set here. Values follow the index: object 5 gets
// layer 5, weight 2.5, enabled but not visible; layers wrap at 32, so object 33 gets layer 1.
// Other fields keep their defaults.
template<class Object>
std::vector<Object> MakeObjects(int count)
{
    std::vector<Object> objects(count);
    for (int i = 0; i < count; i++)
    {
        Object& o = objects[i];
        o.m_Layer = i & 31;
        o.m_Weight = static_cast<float>(i) * 0.5F;
        o.m_Enabled = (i & 1) != 0;
        o.m_Visible = (i & 2) != 0;
        o.m_Position = Vector3f(static_cast<float>(i), 1.0F, -2.0F);
        o.m_Name = "Object " + std::to_string(i);
    }
    return objects;
}

struct StoredObjects
{
    TypeTree tree;
    std::vector<std::uint8_t> buffer;
    // starts[i] and sizes[i] give the byte range of object i in buffer.
    std::vector<int> starts;
    std::vector<int> sizes;
};

// Every object one after another in one buffer, with each one's range.
template<bool kSwap, class Object>
void StoreAll(std::vector<Object>& objects, StoredObjects& stored)
{
    // The first object's tree serves for all of them, so there must be at least one object.
    GenerateTypeTreeForData(objects.front(), stored.tree);
    stored.buffer.clear();
    MemoryCacher cache(stored.buffer, 0);
    StreamedBinaryWrite<kSwap> writer;
    CacheWrap& cursor = writer.Init(0);
    cursor.InitWrite(cache, 0);
    for (Object& o : objects)
    {
        const int start = cursor.GetPosition();
        o.Transfer(writer);
        // Ranges are measured because the names differ in length. They are appended, so callers
        // pass a fresh StoredObjects.
        stored.starts.push_back(start);
        stored.sizes.push_back(cursor.GetPosition() - start);
    }
    cursor.End();
}

void SafeReadAll(std::vector<SmallObject>& objects, const StoredObjects& stored, int options)
{
    MemoryCacherRead cache(stored.buffer.data(), static_cast<int>(stored.buffer.size()));
    for (size_t i = 0; i < objects.size(); i++)
    {
        // Init ties a reader to one object's range, so each object gets a reader of its own.
        SafeBinaryRead reader;
        CacheWrap& cursor = reader.Init(stored.tree, stored.starts[i], stored.sizes[i], nullptr, options);
        cursor.InitRead(cache, stored.starts[i], stored.sizes[i]);
        reader.TransferWithTypeString(objects[i], "Base", "SmallObject");
        cursor.End();
    }
}

template<bool kSwap, class Stored>
void BM_SafeRead(benchmark::State& state)
{
    std::vector<Stored> objects = MakeObjects<Stored>(static_cast<int>(state.range(0)));
    StoredObjects stored;
    StoreAll<kSwap>(objects, stored);
    std::vector<SmallObject> read(objects.size());
    // Has to agree with how StoreAll wrote the data: the writer takes the swap as a template
    // argument, this reader as a run-time option.
    const int options = kSwap ? kSwapEndianess : 0;
    for (auto _ : state)
    {
        // The targets are reused, so from the second iteration on the reads overwrite objects that
        // are already filled.
        SafeReadAll(read, stored, options);
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stored.buffer.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The streamed reader the way a serialized file uses it: one reader over
// each object's range. The like-for-like baseline of the safe reads above.
void BM_StreamedReadSmallObjectsPerObject(benchmark::State& state)
{
    std::vector<SmallObject> objects = MakeObjects<SmallObject>(static_cast<int>(state.range(0)));
    StoredObjects stored;
    StoreAll<false>(objects, stored);
    std::vector<SmallObject> read(objects.size());
    MemoryCacherRead cache(stored.buffer.data(), static_cast<int>(stored.buffer.size()));
    for (auto _ : state)
    {
        for (size_t i = 0; i < read.size(); i++)
        {
            // With no tree to go by, this reader takes the fields in Transfer order. That works
            // because the same SmallObject::Transfer wrote the data, unswapped.
            StreamedBinaryRead<false> reader;
            CacheWrap& cursor = reader.Init(0);
            cursor.InitRead(cache, stored.starts[i], stored.sizes[i]);
            read[i].Transfer(reader);
            cursor.End();
        }
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stored.buffer.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Plain functions around the template, so that each case appears in the report under its own name.
void BM_SafeReadSmallObjects(benchmark::State& state)
{
    BM_SafeRead<false, SmallObject>(state);
}
void BM_SafeReadSmallObjectsSwapped(benchmark::State& state)
{
    BM_SafeRead<true, SmallObject>(state);
}
void BM_SafeReadSmallObjectsOldLayout(benchmark::State& state)
{
    BM_SafeRead<false, SmallObjectOld>(state);
}
BENCHMARK(BM_StreamedReadSmallObjectsPerObject)->Arg(1000);
BENCHMARK(BM_SafeReadSmallObjects)->Arg(1000);
BENCHMARK(BM_SafeReadSmallObjectsSwapped)->Arg(1000);
BENCHMARK(BM_SafeReadSmallObjectsOldLayout)->Arg(1000);
} // namespace
