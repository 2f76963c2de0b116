#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeFiles/SerializedFileObjectIO.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Loading a large scene file: 100,000 objects shaped like a transform with a
// little per-object data (a name, a local pose, a father reference and a
// short float curve), each about 270 bytes in the file. Every case reports
// the file's bytes per second, so the layers can be compared with a plain
// read of the same bytes from the page cache.

class PMBenchNode : public Object
{
    REGISTER_DERIVED_CLASS_WITH_ID(PMBenchNode, Object, 259)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PMBenchNode(ObjectCreationMode mode)
        : Object(mode)
    {
    }
    ~PMBenchNode() override {}

    std::string m_Name;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    PPtr<Object> m_Father;
    std::vector<float> m_Curve;
};

template<class TransferFunction>
void PMBenchNode::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Name);
    TRANSFER(m_LocalRotation);
    TRANSFER(m_LocalPosition);
    TRANSFER(m_LocalScale);
    TRANSFER(m_Father);
    TRANSFER(m_Curve);
}

IMPLEMENT_CLASS(PMBenchNode, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PMBenchNode)

namespace
{
const int kObjectCount = 100000;
const char* const kFileName = "large.asset";

struct BenchFile
{
    ~BenchFile()
    {
        if (path.empty())
            return;
        std::remove(path.c_str());
        rmdir(dataFolder.c_str());
    }

    std::string dataFolder;
    std::string path;
    long long size = 0;
};

// Written once per process into a temporary data folder.
const BenchFile& GetBenchFile()
{
    static BenchFile file;
    if (!file.path.empty())
        return file;

    InitializeObjectModel({}, kObjectModelClassesOnly);
    char pattern[] = "/tmp/torvu-pmbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return file;
    file.dataFolder = pattern;
    file.path = AppendPathName(file.dataFolder, kFileName);

    std::vector<PMBenchNode*> nodes;
    nodes.reserve(kObjectCount);
    SerializedFileWriter writer;
    for (int i = 0; i < kObjectCount; i++)
    {
        PMBenchNode* node = new PMBenchNode(kCreateObjectDefault);
        node->m_Name = "Node " + std::to_string(i);
        node->m_LocalPosition = Vector3f(static_cast<float>(i), 0.5F, -1.0F);
        node->m_LocalScale = Vector3f(1.0F, 1.0F, 1.0F);
        node->m_LocalRotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
        if (i > 0)
            node->m_Father = nodes[(i - 1) / 8];
        node->m_Curve.assign(48, static_cast<float>(i));
        nodes.push_back(node);
        writer.AddObject(*node);
    }
    writer.WriteToFile(file.path, SerializedFileWriter::kLittleEndian);
    for (PMBenchNode* node : nodes)
        delete node;
    file.size = GetFileLength(file.path);
    return file;
}

bool PrepareOrSkip(benchmark::State& state, const BenchFile& file)
{
    if (file.size > 0)
        return true;
    state.SkipWithError("the bench file could not be written");
    return false;
}

void DeleteObjectsReadFromFiles()
{
    std::vector<Object*> loaded;
    for (Object::IDToPointerMap::const_iterator i = Object::GetIDToPointerMap().begin();
         i != Object::GetIDToPointerMap().end(); ++i)
    {
        if (i->first > 0)
            loaded.push_back(i->second);
    }
    for (Object* object : loaded)
        delete object;
}

// The yardstick: the file's bytes read with stdio into one buffer.
void BM_PersistentManager_PlainRead(benchmark::State& state)
{
    const BenchFile& file = GetBenchFile();
    if (!PrepareOrSkip(state, file))
        return;
    std::vector<char> buffer(static_cast<size_t>(file.size));
    for (auto _ : state)
    {
        FILE* stream = std::fopen(file.path.c_str(), "rb");
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), stream);
        std::fclose(stream);
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

// Opening the file: the header and the metadata of 100,000 entries.
void BM_PersistentManager_FileOpen(benchmark::State& state)
{
    const BenchFile& file = GetBenchFile();
    if (!PrepareOrSkip(state, file))
        return;
    for (auto _ : state)
    {
        SerializedFile serialized;
        if (!serialized.Initialize(file.path, 16384, 2, true, 0))
        {
            state.SkipWithError("the bench file does not open");
            return;
        }
        benchmark::DoNotOptimize(serialized.GetObjects().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

// Every object's bytes read through the block cache of the open file, as the
// readers take them: two blocks of the argument's size (the manager uses
// 16 KB), filled from the page cache.
void BM_PersistentManager_FileCacheRead(benchmark::State& state)
{
    const BenchFile& file = GetBenchFile();
    if (!PrepareOrSkip(state, file))
        return;
    SerializedFile serialized;
    if (!serialized.Initialize(file.path, static_cast<int>(state.range(0)), 2, true, 0))
    {
        state.SkipWithError("the bench file does not open");
        return;
    }
    CacheBase& cache = *serialized.GetCacheBase();
    std::vector<std::uint8_t> buffer;
    for (auto _ : state)
    {
        for (SerializedFile::ObjectMap::const_iterator i = serialized.GetObjects().begin();
             i != serialized.GetObjects().end(); ++i)
        {
            buffer.resize(static_cast<size_t>(i->second.byteSize));
            ReadFileCache(cache, buffer.data(), i->second.byteStart, i->second.byteSize);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

// The streamed reader decoding every object of the open file into one live
// object (no production, no reference conversion).
void BM_PersistentManager_StreamedDecode(benchmark::State& state)
{
    const BenchFile& file = GetBenchFile();
    if (!PrepareOrSkip(state, file))
        return;
    SerializedFile serialized;
    if (!serialized.Initialize(file.path, 16384, 2, true, 0))
    {
        state.SkipWithError("the bench file does not open");
        return;
    }
    PMBenchNode target(kCreateObjectDefault);
    CacheBase& cache = *serialized.GetCacheBase();
    for (auto _ : state)
    {
        for (SerializedFile::ObjectMap::const_iterator i = serialized.GetObjects().begin();
             i != serialized.GetObjects().end(); ++i)
            ReadObjectStreamed(target, cache, i->second.byteStart, i->second.byteSize, 0, false);
        benchmark::DoNotOptimize(target.m_Curve.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

// The whole load through the persistent manager: open the file, produce every
// object under its remapped ID, read it on the streamed path with its
// references converted, mark it persistent and awake it.
void BM_PersistentManager_LoadFileCompletely(benchmark::State& state)
{
    const BenchFile& file = GetBenchFile();
    if (!PrepareOrSkip(state, file))
        return;
    const std::string previousDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory(file.dataFolder);
    for (auto _ : state)
    {
        PathNamePersistentManager* manager = new PathNamePersistentManager(0, 2);
        if (manager->LoadFileCompletely(kFileName, nullptr, -1) != 0)
            state.SkipWithError("the bench file does not load");
        state.PauseTiming();
        DeleteObjectsReadFromFiles();
        delete manager;
        state.ResumeTiming();
    }
    File::SetCurrentDirectory(previousDirectory);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjectCount, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_PersistentManager_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistentManager_FileOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistentManager_FileCacheRead)->Arg(16384)->Arg(262144)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistentManager_StreamedDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersistentManager_LoadFileCompletely)->Unit(benchmark::kMillisecond);
