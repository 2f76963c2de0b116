/*
 * Times binary streaming of small objects to and from memory: writing them all, reading them all
 * with and without byte swapping, and copying them one at a time by a write followed by a read.
 * WriteAll and ReadAll each run a single stream over all the objects and keep no record of where
 * one ends, so both sides must go through the same Transfer in the same order and agree on kSwap.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "bench/SmallObject.h"

namespace
{
// Values follow the index: object 3 has weight 1.5 and both flags set, object 4 has weight 2 and
// neither. The numbered names differ in length.
std::vector<SmallObject> MakeObjects(int count)
{
    std::vector<SmallObject> objects(count);
    for (int i = 0; i < count; i++)
    {
        SmallObject& o = objects[i];
        o.m_Layer = i & 31;
        o.m_Weight = static_cast<float>(i) * 0.5F;
        o.m_Enabled = (i & 1) != 0;
        o.m_Visible = (i & 2) != 0;
        o.m_Position = Vector3f(static_cast<float>(i), 1.0F, -2.0F);
        o.m_Name = "Object " + std::to_string(i);
    }
    return objects;
}

// Writes every object into one buffer, one after another; returns the end.
template<bool kSwap = false>
int WriteAll(std::vector<SmallObject>& objects, std::vector<std::uint8_t>& buffer)
{
    // Clearing keeps the vector's capacity, so a buffer that is passed in again need not grow from
    // nothing.
    buffer.clear();
    MemoryCacher cache(buffer, 0);
    StreamedBinaryWrite<kSwap> writer;
    CacheWrap& cursor = writer.Init(0);
    cursor.InitWrite(cache, 0);
    for (SmallObject& o : objects)
        o.Transfer(writer);
    // The stream starts at 0, so the end position is also the number of bytes written.
    return cursor.End();
}

template<bool kSwap>
void ReadAll(std::vector<SmallObject>& objects, const std::vector<std::uint8_t>& buffer)
{
    MemoryCacherRead cache(buffer.data(), static_cast<int>(buffer.size()));
    StreamedBinaryRead<kSwap> reader;
    CacheWrap& cursor = reader.Init(0);
    cursor.InitRead(cache, 0, static_cast<int>(buffer.size()));
    for (SmallObject& o : objects)
        o.Transfer(reader);
    cursor.End();
}

void BM_StreamedWriteSmallObjects(benchmark::State& state)
{
    std::vector<SmallObject> objects = MakeObjects(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> buffer;
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        bytes += WriteAll(objects, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StreamedWriteSmallObjects)->Arg(1000);

template<bool kSwap>
void BM_StreamedReadSmallObjects(benchmark::State& state)
{
    std::vector<SmallObject> objects = MakeObjects(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> buffer;
    // Written once before timing starts, with the same kSwap as the reads.
    const int size = WriteAll<kSwap>(objects, buffer);
    std::vector<SmallObject> read(objects.size());
    for (auto _ : state)
    {
        ReadAll<kSwap>(read, buffer);
        benchmark::DoNotOptimize(read.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_TEMPLATE(BM_StreamedReadSmallObjects, false)->Arg(1000);
BENCHMARK_TEMPLATE(BM_StreamedReadSmallObjects, true)->Arg(1000);

// One stream per object, as an in-memory object copy does it.
void BM_StreamedCopySmallObject(benchmark::State& state)
{
    std::vector<SmallObject> objects = MakeObjects(static_cast<int>(state.range(0)));
    std::vector<SmallObject> copies(objects.size());
    std::vector<std::uint8_t> buffer;
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < objects.size(); i++)
        {
            // One buffer serves all the copies: it is emptied here, filled by the writer and then
            // read back.
            buffer.clear();
            MemoryCacher writeCache(buffer, 0);
            StreamedBinaryWrite<false> writer;
            CacheWrap& out = writer.Init(0);
            out.InitWrite(writeCache, 0);
            objects[i].Transfer(writer);
            // The write has to be finished before the second cache opens the same buffer; the size
            // returned here bounds that read.
            const int size = out.End();

            MemoryCacher readCache(buffer, size);
            StreamedBinaryRead<false> reader;
            CacheWrap& in = reader.Init(0);
            in.InitRead(readCache, 0, size);
            copies[i].Transfer(reader);
            in.End();
            // Counts each object's bytes once, although they are both written and read.
            bytes += size;
        }
        benchmark::DoNotOptimize(copies.data());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StreamedCopySmallObject)->Arg(1000);
} // namespace
