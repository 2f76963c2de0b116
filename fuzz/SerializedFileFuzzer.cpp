// Opens arbitrary bytes as a serialized file: the header, the metadata (type
// trees, object table, externals), then every object, once through the file
// dumper's generic walk of its stored tree with SafeBinaryRead and, for the
// objects of FuzzRecord and Mesh, through SerializedFile::ReadObject (streamed
// when the stored tree is the class's own, safe otherwise). Mesh is there for
// its checks of stored geometry: whatever it keeps must stay in bounds.
//
// The seeds in fuzz/seeds/SerializedFileFuzzer were written by this program's
// seed mode, with the engine's serialized-file writer:
//   TORVU_WRITE_SERIALIZED_FILE_SEEDS=fuzz/seeds/SerializedFileFuzzer build-fuzz/fuzz/SerializedFileFuzzer

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Fixtures/Mesh/OldMeshLayout.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Tools/FileDumper/FileDumper.h"

// Defines an object class with many kinds of serialized field, and drives both the writing of seed
// files and the reading of fuzz input. Start-up builds the object model, which has to happen
// before an object is produced or read, then either writes the seeds and exits or lets fuzzing
// begin. Each input is parsed twice from the same bytes, first by the dumper and then by a
// separate SerializedFile, so the two passes share no parsing state. The objects read in the
// second pass are deleted one at a time.
class FuzzRecord : public Object
{
    // The ID 240 is repeated as a literal in WriteSeeds and in the class filter of
    // LLVMFuzzerTestOneInput, so all of them must change together.
    REGISTER_DERIVED_CLASS_WITH_ID(FuzzRecord, Object, 240)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit FuzzRecord(ObjectCreationMode mode)
        : Object(mode)
    {
    }
    virtual ~FuzzRecord() {}

    // These initial values are what the seeds store, since WriteSeeds changes only the name and
    // tags of its second record and the links.
    std::int32_t m_Count = 3;
    bool m_Enabled = true;
    std::uint8_t m_Byte = 7;
    std::string m_Name = "record";
    std::vector<float> m_Weights = {1.0f, 2.5f};
    std::vector<std::string> m_Tags = {"a", "bc"};
    std::map<std::int32_t, std::string> m_Table = {{1, "one"}};
    Vector3f m_Position = Vector3f(1, 2, 3);
    double m_Scale = 0.5;
    std::int16_t m_Short = -3;
    PPtr<Object> m_Link;
};

// The order of these calls is the stored layout. Adding, moving or removing one changes the
// class's tree, so seeds already written no longer match it and take the safe path.
template<class TransferFunction>
void FuzzRecord::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Count);
    TRANSFER(m_Enabled);
    TRANSFER(m_Byte);
    // The two one-byte fields before this would otherwise leave the string that follows at an
    // unaligned offset.
    transfer.Align();
    TRANSFER(m_Name);
    TRANSFER(m_Weights);
    TRANSFER(m_Tags);
    TRANSFER(m_Table);
    TRANSFER(m_Position);
    TRANSFER(m_Scale);
    TRANSFER(m_Short);
    transfer.Align();
    TRANSFER(m_Link);
}

IMPLEMENT_CLASS(FuzzRecord, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(FuzzRecord)

void ForceIncludeClass_Mesh();

namespace
{
// An older layout of FuzzRecord, so that seeds reach the safe path too.
struct OldFuzzRecord
{
    // Gives the current class's name, so the stored type name matches although the fields differ.
    static const char* GetTypeString() { return "FuzzRecord"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Name and count are swapped compared with FuzzRecord, m_Removed has no counterpart there,
        // and most of its other fields are absent, so this tree cannot equal the class's own.
        TRANSFER(m_Name);
        TRANSFER(m_Count);
        TRANSFER(m_Removed);
        TRANSFER(m_Tags);
    }
    std::string m_Name = "old";
    std::int32_t m_Count = 9;
    std::vector<std::int32_t> m_Removed = {5, 6};
    std::vector<std::string> m_Tags = {"x"};
};

// The folder must already exist, because fopen creates no directories; a file that cannot be
// opened is skipped silently. An existing seed of the same name is overwritten.
void WriteSeed(const std::string& folder, const char* name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void WriteSeeds(const std::string& folder)
{
    FuzzRecord* first = static_cast<FuzzRecord*>(Object::Produce(240));
    FuzzRecord* second = static_cast<FuzzRecord*>(Object::Produce(240));
    second->m_Name = "second";
    second->m_Tags.clear();
    // This link stays within the file, as both records are added to the writer; the link from
    // second to outside leaves it.
    first->m_Link.SetInstanceID(second->GetInstanceID());
    FuzzRecord* outside = static_cast<FuzzRecord*>(Object::Produce(240));
    second->m_Link.SetInstanceID(outside->GetInstanceID());

    for (int version = 2; version <= kCurrentSerializedFileVersion; version++)
    {
        SerializedFileWriter writer;
        writer.SetFormatVersion(version);
        writer.AddObject(*first);
        writer.AddObject(*second);
        // The outside record is never added as an object, so this mapping is what ties second's
        // link to an entry among the externals.
        writer.MapExternalObject(outside->GetInstanceID(), FileIdentifier("library/torvu default resources"), 3);
        writer.SetTrailingName("seed");
        // Only the newest version also carries the old-layout record, stored under class ID 240
        // with its own tree.
        if (version == kCurrentSerializedFileVersion)
        {
            OldFuzzRecord old;
            TypeTree tree;
            GenerateTypeTreeForData(old, "FuzzRecord", tree, kSerializedFileTypeTree);
            std::vector<std::uint8_t> data;
            WriteDataToVector(old, data);
            writer.AddObjectData(240, tree, data, 0, 1240);
        }
        std::vector<std::uint8_t> bytes;
        // Even versions are big-endian and odd ones little-endian, so version 2 becomes
        // "version2-big" and version 3 "version3-little". Each version is written in one order
        // only.
        const SerializedFileWriter::ByteOrder order =
            version % 2 == 0 ? SerializedFileWriter::kBigEndian : SerializedFileWriter::kLittleEndian;
        if (writer.WriteToMemory(bytes, order))
        {
            const std::string name =
                "version" + std::to_string(version) + (order == SerializedFileWriter::kBigEndian ? "-big" : "-little");
            WriteSeed(folder, name.c_str(), bytes);
        }
    }
    // The records are freed only after the loop, because every version adds the same ones again.
    delete first;
    delete second;
    delete outside;

    // A mesh with every channel, two submeshes (a list and a strip), skin and
    // bind poses, in both byte orders.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->SetName("seed");
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 1)};
    mesh->SetVertices(vertices, 4);
    // The count comes before the triangles, since the strip below goes to submesh 1.
    mesh->SetSubMeshCount(2);
    const std::uint16_t list[] = {0, 1, 2, 2, 1, 3};
    // As a strip, 0 1 2 3 unrolls to the triangles (0,1,2) and (2,1,3), the same two that the list
    // spells out. The highest index, 3, is the last of the four vertices.
    const std::uint16_t strip[] = {0, 1, 2, 3};
    mesh->SetTriangles(list, 6, 0, false);
    mesh->SetTriangles(strip, 4, 1, true);
    const Vector2f uv[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    mesh->SetUV(uv, 4);
    mesh->SetUV1(uv, 4);
    const ColorRGBAf colors[] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                 ColorRGBAf(1, 1, 1, 0)};
    mesh->SetColors(colors, 4);
    // Normals are computed from positions and triangles, so both must be set by now.
    mesh->RecalculateNormals();
    // Four floats per vertex; the fourth is the sign, and vertex 1 has -1 so that both signs are
    // stored.
    const float tangents[16] = {1, 0, 0, 1, 1, 0, 0, -1, 0, 0, 1, 1, 0, 1, 0, 1};
    mesh->SetTangents(tangents, 4);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh->SetBindposes(poses, 2);
    BoneInfluence weights[4];
    for (int i = 0; i < 4; i++)
    {
        // Each vertex is shared equally by two bones, with weights adding up to 1; bone index 1 is
        // the last of the two bind poses.
        weights[i].weight[0] = 0.5f;
        weights[i].weight[1] = 0.5f;
        weights[i].boneIndex[1] = 1;
    }
    mesh->SetBoneWeights(weights, 4);
    for (int order = 0; order < 2; order++)
    {
        SerializedFileWriter writer;
        writer.AddObject(*mesh);
        std::vector<std::uint8_t> bytes;
        if (writer.WriteToMemory(bytes,
                                 order == 0 ? SerializedFileWriter::kLittleEndian : SerializedFileWriter::kBigEndian))
            WriteSeed(folder, order == 0 ? "mesh-little" : "mesh-big", bytes);
    }
    DestroyObject(mesh);

    // The oldest mesh layout, so that seeds reach the upgrade.
    OldMesh old;
    old.m_Name = "old mesh";
    old.m_Vertices.assign(4, Vector3f(1, 2, 3));
    OldMeshData faces;
    faces.faces.resize(2);
    // Index 3 is the highest that the four vertices above allow.
    faces.faces[1].v1 = 3;
    faces.triangleCount = 0;
    OldMeshData strips;
    strips.strips = {0, 1, 2, 3};
    strips.triangleCount = 0;
    OldLOD lod;
    lod.m_MeshData = {faces, strips};
    old.m_LODData.push_back(lod);
    TypeTree tree;
    // Tree and data come from the same old value, so the tree describes exactly the bytes stored
    // under Mesh's class ID.
    GenerateTypeTreeForData(old, "Mesh", tree, kSerializedFileTypeTree);
    std::vector<std::uint8_t> data;
    WriteDataToVector(old, data);
    SerializedFileWriter writer;
    writer.AddObjectData(ClassID(Mesh), tree, data);
    std::vector<std::uint8_t> bytes;
    if (writer.WriteToMemory(bytes, SerializedFileWriter::kLittleEndian))
        WriteSeed(folder, "mesh-version1-little", bytes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Only files are read: no messages, no managers.
    InitializeObjectModel({&RegisterBaseClassesClasses, &ForceIncludeClass_FuzzRecord, &ForceIncludeClass_Mesh},
                          kObjectModelSerialization);

    // This must follow the object model's set-up, because WriteSeeds produces objects. Exiting
    // here means no fuzzing takes place in seed mode.
    if (const char* seeds = std::getenv("TORVU_WRITE_SERIALIZED_FILE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }

    // Every rejected input is logged to standard output; libFuzzer reports
    // on standard error.
    const int null = open("/dev/null", O_WRONLY);
    // After dup2, standard output holds its own reference to the null device, so the first
    // descriptor can be closed. If the open fails, logging simply stays visible.
    if (null >= 0)
    {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // The readers take the length as an int, so a larger size would not survive the cast below.
    if (size > static_cast<size_t>(INT_MAX))
        return 0;
    const int length = static_cast<int>(size);

    FileDumperOptions options;
    options.maxLinesPerObject = 400;
    // A stream without a buffer drops whatever is written to it, so the dumper runs without its
    // text being kept.
    std::ostream discard(nullptr);
    DumpSerializedFileMemory("fuzz", data, length, options, discard);

    SerializedFile file;
    // Refusal is a normal outcome, not a failure; such bytes have already been through the dumper.
    if (!file.InitializeMemory("fuzz", data, length, 0))
        return 0;
    std::vector<int> fileIDs;
    file.GetAllFileIDs(fileIDs);
    // Counts only objects of the two classes, so others do not use up the limit: 100 foreign
    // objects followed by 20 records still give 16 reads.
    int read = 0;
    for (size_t i = 0; i < fileIDs.size() && read < 16; i++)
    {
        const int classID = file.GetClassID(fileIDs[i]);
        if (classID != 240 && classID != ClassID(Mesh))
            continue;
        read++;
        // Each object is deleted before the next read, which lets all of them use instance ID 2. A
        // null result is harmless to delete.
        delete file.ReadObject(fileIDs[i], 2, kCreateObjectDefault);
    }
    return 0;
}
