/*
 * Turns the files and named generators that scene descriptions mention into meshes, textures and
 * audio clips. A maker that needs a file resolves its path inside the content folder, reads it
 * whole under a size cap and only then decodes it. The mesh makers written here gather plain
 * arrays first and share one last step that checks them and creates the mesh object. Mistakes
 * travel back through the caller's field and message strings beside a null result, and a half-made
 * object is deleted before that happens.
 */
#include "Tools/DataBuilder/ContentAssets.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

#include <tiny_obj_loader.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/DataBuilder/BuiltinResourceMeshes.h"
#include "Tools/DataBuilder/Mp3File.h"
#include "Tools/DataBuilder/ObjectFields.h"
#include "Tools/DataBuilder/RigContent.h"
#include "Tools/DataBuilder/WavFile.h"

namespace
{
using Json = nlohmann::json;

// Triangle indices are 16-bit. With this many vertices the highest index is 65534, so the
// narrowing casts to uint16_t below lose nothing as long as this limit is tested first.
const size_t kMaxVertices = 65535;
// Larger files are no content of this game; refused before they are read.
const std::uintmax_t kMaxContentFileSize = 64u << 20;

bool ReadContentFile(const std::string& path, std::string& bytes, std::string& message)
{
    std::error_code error;
    // Only the no-size result comes with a system error worth quoting. A read that fails later
    // leaves the switch through break and gets the plain message below it.
    switch (ReadCappedFile(path, kMaxContentFileSize, bytes, error))
    {
    case kCappedReadOk: return true;
    case kCappedReadNoSize: message = "can't read " + path + ": " + error.message(); return false;
    case kCappedReadTooLarge:
        message = path + " is larger than " + std::to_string(kMaxContentFileSize >> 20) + " MB";
        return false;
    case kCappedReadFailed: break;
    }
    message = "can't read " + path;
    return false;
}

// Geometry gathered before it goes into the mesh.
struct Geometry
{
    // Positions, normals and uvs run in parallel, one entry per vertex, while triangles holds
    // three indices into them per face. Normals or uvs may instead be empty as a whole, which
    // MakeMesh takes to mean that the source had none.
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<std::uint16_t> triangles;
};

// Checks the gathered arrays, then creates the mesh and hands it to the caller, who owns it. It
// never touches the field string, so the caller decides which key a refusal is blamed on. The
// position count is passed for uvs and normals too, so a non-empty array of either must be as long
// as the positions or the calls would read past its end.
Mesh* MakeMesh(const Geometry& g, const std::string& name, std::string& message)
{
    if (g.positions.empty() || g.triangles.empty())
    {
        message = "the mesh has no triangles";
        return nullptr;
    }
    if (g.positions.size() > kMaxVertices)
    {
        message = "the mesh has " + std::to_string(g.positions.size()) + " vertices, more than " +
                  std::to_string(kMaxVertices);
        return nullptr;
    }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->SetName(name.c_str());
    const int count = static_cast<int>(g.positions.size());
    // The chain stops at the first channel refused. Positions and triangles have to be in place
    // before the normals step, because normals can only be worked out from finished faces.
    bool made = mesh->SetVertices(g.positions.data(), static_cast<unsigned>(count)) &&
                (g.uvs.empty() || mesh->SetUV(g.uvs.data(), count)) &&
                mesh->SetTriangles(g.triangles.data(), static_cast<unsigned>(g.triangles.size()), 0, false);
    if (made)
    {
        if (g.normals.empty())
            mesh->RecalculateNormals();
        else
            made = mesh->SetNormals(g.normals.data(), count);
    }
    if (!made)
    {
        delete mesh;
        message = "the mesh's channels were refused";
        return nullptr;
    }
    mesh->RecalculateBounds();
    return mesh;
}

// Reads the generator's parameters, remembering the first mistake.
class Parameters
{
public:
    // Keeps references, not copies: the description and both strings must outlive this object, and
    // a failure shows up directly in the caller's own field and message.
    Parameters(const Json& description, std::string& field, std::string& message)
        : m_Description(description)
        , m_Field(field)
        , m_Message(message)
    {
    }

    // Returns false so that a check can report and leave in one statement. Callers join the checks
    // with || and stop at the first false, which is what keeps a later mistake from overwriting
    // the first.
    bool Fail(const std::string& field, const std::string& message)
    {
        m_Field = field;
        m_Message = message;
        return false;
    }

    // Refuses keys outside the list but does not ask for the listed ones to be present. The inner
    // loop runs to its end even after a match, because it also builds the list for the message: a
    // grid with a "colour" key fails at mesh.colour and is told "generator, size, cells".
    bool Only(std::initializer_list<const char*> keys)
    {
        for (const auto& item : m_Description.items())
        {
            bool known = false;
            std::string list;
            for (const char* key : keys)
            {
                known = known || item.key() == key;
                list += std::string(list.empty() ? "" : ", ") + key;
            }
            if (!known)
                return Fail("mesh." + item.key(), "unknown key (the keys of this mesh are " + list + ")");
        }
        return true;
    }

    // A list of `count` numbers, each within [lowest, highest].
    bool Numbers(const char* key, size_t count, float lowest, float highest, float* out)
    {
        // An absent key counts as success and leaves out untouched, so callers fill in their
        // defaults before the call.
        if (!m_Description.contains(key))
            return true;
        const Json& value = m_Description[key];
        const std::string field = std::string("mesh.") + key;
        if (!value.is_array() || value.size() != count)
            return Fail(field,
                        "expected a list of " + std::to_string(count) + " numbers, got " + DescribeJsonType(value));
        for (size_t i = 0; i < count; i++)
        {
            if (!value[i].is_number())
                return Fail(field + "[" + std::to_string(i) + "]",
                            "expected a number, got " + DescribeJsonType(value[i]));
            const double number = value[i].get<double>();
            // Written as a negated "inside" test so that a NaN, for which every comparison is
            // false, is refused too. The range is checked on the double, before the narrowing to
            // float, so a huge number can't overflow in the cast.
            if (!(number >= lowest && number <= highest))
                return Fail(field + "[" + std::to_string(i) + "]",
                            value[i].dump() + " is outside " + Json(lowest).dump() + " to " + Json(highest).dump());
            out[i] = static_cast<float>(number);
        }
        return true;
    }

    // Takes the defaults in cells and overwrites them. The upper limit follows from the vertex
    // count, which is one more than the cells on each side: 254 cells give 255 x 255 = 65025
    // vertices, while 255 cells would give 256 x 256 = 65536, one too many for the mesh.
    bool Cells(int* cells)
    {
        float counts[2] = {static_cast<float>(cells[0]), static_cast<float>(cells[1])};
        if (!Numbers("cells", 2, 1.0F, 254.0F, counts))
            return false;
        for (int i = 0; i < 2; i++)
        {
            // The numbers pass through float only to reuse the range check, and whole numbers up
            // to 254 are exact there. A value such as 10.5 is refused here instead of being cut
            // down to 10.
            if (counts[i] != std::floor(counts[i]))
                return Fail("mesh.cells[" + std::to_string(i) + "]", "expected a whole number of cells");
            cells[i] = static_cast<int>(counts[i]);
        }
        return true;
    }

private:
    const Json& m_Description;
    std::string& m_Field;
    std::string& m_Message;
};

const float kMaxExtent = 1e6F;

// Rows of vertices along z, each a run along x, joined into quads facing up.
void GridTriangles(int columns, int rows, Geometry& g)
{
    for (int z = 0; z + 1 < rows; z++)
    {
        for (int x = 0; x + 1 < columns; x++)
        {
            // The corners a, b, c, d go round the cell, with d and c one row further along z. With
            // 3 columns, the cell at x = 1, z = 0 has a = 1, b = 2, c = 5, d = 4 and yields the
            // triangles 1 4 5 and 1 5 2. Swapping two corners of a triangle would turn it to face
            // down.
            const std::uint16_t a = static_cast<std::uint16_t>(z * columns + x);
            const std::uint16_t b = static_cast<std::uint16_t>(a + 1);
            const std::uint16_t c = static_cast<std::uint16_t>(a + columns + 1);
            const std::uint16_t d = static_cast<std::uint16_t>(a + columns);
            g.triangles.insert(g.triangles.end(), {a, d, c, a, c, b});
        }
    }
}

// Expects heights row by row, one per vertex, and at least 2 columns and 2 rows, since the
// divisions below use the count less one. The size array is x, height, z.
void HeightGrid(int columns, int rows, const float* size, const std::vector<float>& heights, Geometry& g)
{
    for (int z = 0; z < rows; z++)
    {
        for (int x = 0; x < columns; x++)
        {
            // The texture coordinate runs from 0 to 1 across the grid and also places the vertex.
            // With 11 columns and a width of 10, column 0 lands at -5, column 5 at 0 and column 10
            // at 5. Only x and z are centred; heights start from y = 0.
            const float u = static_cast<float>(x) / static_cast<float>(columns - 1);
            const float v = static_cast<float>(z) / static_cast<float>(rows - 1);
            g.positions.push_back(
                Vector3f((u - 0.5F) * size[0], heights[z * columns + x] * size[1], (v - 0.5F) * size[2]));
            g.uvs.push_back(Vector2f(u, v));
        }
    }
    GridTriangles(columns, rows, g);
}

Mesh* MakeGrid(const Json& description, const std::string& name, std::string& field, std::string& message)
{
    Parameters parameters(description, field, message);
    float size[2] = {10.0F, 10.0F};
    int cells[2] = {10, 10};
    if (!parameters.Only({"generator", "size", "cells"}) || !parameters.Numbers("size", 2, 0.0F, kMaxExtent, size) ||
        !parameters.Cells(cells))
        return nullptr;
    Geometry g;
    // A grid's size has two entries, x and z, so it is spread into the three that HeightGrid
    // reads, with no height between them.
    const float extents[3] = {size[0], 0.0F, size[1]};
    HeightGrid(cells[0] + 1, cells[1] + 1, extents,
               std::vector<float>(static_cast<size_t>(cells[0] + 1) * (cells[1] + 1), 0.0F), g);
    // The grid is flat, so its normals are known. Giving them here keeps MakeMesh from working
    // them out from the triangles.
    g.normals.assign(g.positions.size(), Vector3f(0.0F, 1.0F, 0.0F));
    return MakeMesh(g, name, message);
}

Mesh* MakeHeightfield(const std::string& contentFolder, const Json& description, const std::string& name,
                      std::string& field, std::string& message)
{
    Parameters parameters(description, field, message);
    float size[3] = {10.0F, 1.0F, 10.0F};
    // Size is common to both kinds of heightfield and is read first. The check for unknown keys
    // has to wait, because the keys allowed depend on whether there is an image.
    if (!parameters.Numbers("size", 3, -kMaxExtent, kMaxExtent, size))
        return nullptr;
    int columns = 0;
    int rows = 0;
    std::vector<float> heights;
    if (description.contains("image"))
    {
        if (!parameters.Only({"generator", "image", "size"}))
            return nullptr;
        const Json& image = description["image"];
        std::string path, bytes;
        if (!image.is_string())
        {
            parameters.Fail("mesh.image", "expected a string, got " + DescribeJsonType(image));
            return nullptr;
        }
        // Both helpers fill in the message but know nothing of keys, so the field is set here.
        if (!ResolveContentPath(contentFolder, image.get<std::string>(), path, message) ||
            !ReadContentFile(path, bytes, message))
        {
            field = "mesh.image";
            return nullptr;
        }
        // This texture only lends its decoded pixels and never leaves the function. Its width and
        // height are copied out because the messages below still need them after it is deleted.
        Texture2D* pixels = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        pixels->Reset();
        const bool decoded = LoadPngIntoTexture(*pixels, bytes.data(), bytes.size());
        columns = pixels->GetDataWidth();
        rows = pixels->GetDataHeight();
        // The product is the vertex count, one per pixel: 255 x 257 = 65535 just fits, 256 x 256 =
        // 65536 does not. An image of the wrong size leaves heights empty, which is how the code
        // after the delete recognises it.
        if (decoded && columns >= 2 && rows >= 2 && static_cast<size_t>(columns) * rows <= kMaxVertices)
        {
            for (int z = 0; z < rows; z++)
            {
                for (int x = 0; x < columns; x++)
                {
                    const ColorRGBAf c = pixels->GetPixel(0, x, z);
                    // Brightness is the plain mean of the three colours, and alpha plays no part.
                    // Colours of 0.3, 0.6 and 0.9 give 0.6, which a height of 2 in size turns into
                    // 1.2.
                    heights.push_back((c.r + c.g + c.b) / 3.0F);
                }
            }
        }
        delete pixels;
        // Tested before the empty heights, because a failed decode leaves those empty as well and
        // would otherwise be reported as a wrong image size.
        if (!decoded)
        {
            parameters.Fail("mesh.image", path + " is not a PNG image");
            return nullptr;
        }
        if (heights.empty())
        {
            parameters.Fail("mesh.image", "the image is " + std::to_string(columns) + " x " + std::to_string(rows) +
                                              " pixels; a heightfield needs at least 2 x 2 and at most " +
                                              std::to_string(kMaxVertices) + " pixels");
            return nullptr;
        }
    }
    else
    {
        int cells[2] = {32, 32};
        float frequency = 0.1F;
        float offset[2] = {0.0F, 0.0F};
        if (!parameters.Only({"generator", "size", "cells", "frequency", "offset"}) || !parameters.Cells(cells) ||
            !parameters.Numbers("offset", 2, -kMaxExtent, kMaxExtent, offset))
            return nullptr;
        if (description.contains("frequency"))
        {
            // Checked by hand because Numbers reads lists and includes its lower bound, whereas a
            // frequency of exactly 0 has to be refused: it would sample the same point for every
            // vertex.
            const Json& value = description["frequency"];
            if (!value.is_number() || !(value.get<double>() > 0.0 && value.get<double>() <= 1000.0))
            {
                parameters.Fail("mesh.frequency",
                                "expected a number above 0 and up to 1000, got " + DescribeJsonType(value));
                return nullptr;
            }
            frequency = value.get<float>();
        }
        columns = cells[0] + 1;
        rows = cells[1] + 1;
        for (int z = 0; z < rows; z++)
        {
            // The noise is sampled by vertex number, not by position. Changing size therefore
            // stretches the same hills, and more cells at the same frequency show more of the
            // pattern, not finer detail. With a frequency of 0.1, ten cells move one unit through
            // the noise. Halving and adding 0.5 turns -1 into 0 and 1 into 1.
            for (int x = 0; x < columns; x++)
                heights.push_back(0.5F +
                                  0.5F * PerlinNoise::Noise(x * frequency + offset[0], z * frequency + offset[1]));
        }
    }
    Geometry g;
    // No normals are added to the geometry, so MakeMesh derives them from the slopes.
    HeightGrid(columns, rows, size, heights, g);
    return MakeMesh(g, name, message);
}

Mesh* MakeObjMesh(const std::string& contentFolder, const Json& description, const std::string& name,
                  std::string& field, std::string& message)
{
    Parameters parameters(description, field, message);
    if (!parameters.Only({"file"}))
        return nullptr;
    // Set ahead of the remaining steps so that each failure from here on, including one inside
    // MakeMesh, is blamed on this key. MakeContentMesh has already made sure the key exists, which
    // the const lookup on the next line relies on.
    field = "mesh.file";
    const Json& file = description["file"];
    if (!file.is_string())
    {
        message = "expected a string, got " + DescribeJsonType(file);
        return nullptr;
    }
    std::string path, text;
    if (!ResolveContentPath(contentFolder, file.get<std::string>(), path, message) ||
        !ReadContentFile(path, text, message))
        return nullptr;

    // From the text, with no material library: a "mtllib" line must not make
    // the reader open files of its own choosing.
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromString(text, "", config) || !reader.Valid())
    {
        message = path + " is not a Wavefront OBJ file: " + reader.Error();
        return nullptr;
    }
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    // The reader's arrays are flat floats, three to a position or normal and two to a texture
    // coordinate. These counts are what the face indices are checked against.
    const size_t positions = attrib.vertices.size() / 3;
    const size_t normals = attrib.normals.size() / 3;
    const size_t uvs = attrib.texcoords.size() / 2;

    Geometry g;
    bool allNormals = true;
    bool allUVs = true;
    // An OBJ corner has separate indices for position, normal and texture coordinate, but a mesh
    // vertex has one for all three. Each distinct triple becomes one vertex, and corners with the
    // same triple share it. A cube with 8 positions and one normal per side thus ends up with 24
    // vertices, since every corner meets three sides.
    std::map<std::tuple<int, int, int>, std::uint16_t> made;
    for (const tinyobj::shape_t& shape : reader.GetShapes())
    {
        size_t start = 0;
        for (unsigned char corners : shape.mesh.num_face_vertices)
        {
            if (start + corners > shape.mesh.indices.size())
            {
                message = path + " has a face past the end of its indices";
                return nullptr;
            }
            // Points and lines have no surface; polygons arrive triangulated.
            if (corners != 3)
            {
                // A skipped face still owns its entries in the index list, so start has to move
                // past them or every later face would read the wrong corners.
                start += corners;
                continue;
            }
            for (size_t i = start; i < start + 3; i++)
            {
                const tinyobj::index_t& index = shape.mesh.indices[i];
                // A position is required, while a negative normal or texture index means the
                // corner has none and is let through. The counts are cast to int so that the
                // comparison stays signed; as an unsigned number, -1 would look far too large.
                if (index.vertex_index < 0 || static_cast<size_t>(index.vertex_index) >= positions ||
                    index.normal_index >= static_cast<int>(normals) || index.texcoord_index >= static_cast<int>(uvs))
                {
                    message = path + " refers to a vertex, normal or texture coordinate it does not have";
                    return nullptr;
                }
                const std::tuple<int, int, int> key(index.vertex_index, index.normal_index, index.texcoord_index);
                auto found = made.find(key);
                if (found == made.end())
                {
                    // Tested before the vertex is added, so the index stored in the map is at most
                    // 65534 and fits its 16 bits.
                    if (g.positions.size() >= kMaxVertices)
                    {
                        message = path + " has more than " + std::to_string(kMaxVertices) + " distinct vertices";
                        return nullptr;
                    }
                    const size_t v = static_cast<size_t>(index.vertex_index);
                    g.positions.push_back(
                        Vector3f(attrib.vertices[3 * v], attrib.vertices[3 * v + 1], attrib.vertices[3 * v + 2]));
                    Vector3f normal(0.0F, 0.0F, 0.0F);
                    if (index.normal_index >= 0)
                    {
                        const size_t n = static_cast<size_t>(index.normal_index);
                        normal = Vector3f(attrib.normals[3 * n], attrib.normals[3 * n + 1], attrib.normals[3 * n + 2]);
                    }
                    else
                        allNormals = false;
                    // A normal goes in even when the corner has none, as does a uv below. The zero
                    // entries keep the arrays in step with the positions, and the flags make sure
                    // they never reach the mesh.
                    g.normals.push_back(normal);
                    Vector2f uv(0.0F, 0.0F);
                    if (index.texcoord_index >= 0)
                    {
                        const size_t t = static_cast<size_t>(index.texcoord_index);
                        uv = Vector2f(attrib.texcoords[2 * t], attrib.texcoords[2 * t + 1]);
                    }
                    else
                        allUVs = false;
                    g.uvs.push_back(uv);
                    found = made.emplace(key, static_cast<std::uint16_t>(g.positions.size() - 1)).first;
                }
                g.triangles.push_back(found->second);
            }
            start += 3;
        }
    }
    for (const Vector3f& p : g.positions)
    {
        // The comparison is false for NaN and for both infinities, so the negation catches all
        // three. Such a vertex would spoil the bounds computed from the positions.
        if (!(std::fabs(p.x) <= FLT_MAX && std::fabs(p.y) <= FLT_MAX && std::fabs(p.z) <= FLT_MAX))
        {
            message = path + " has a vertex that is not a finite number";
            return nullptr;
        }
    }
    // Normals are kept for all vertices or for none. A single corner without one drops the whole
    // set, and MakeMesh then computes normals for the entire mesh. Texture coordinates follow the
    // same rule, but nothing replaces them.
    if (!allNormals)
        g.normals.clear();
    if (!allUVs)
        g.uvs.clear();
    Mesh* mesh = MakeMesh(g, name, message);
    // MakeMesh doesn't know the file, so its path is put in front here. A file holding only points
    // and lines ends up on this line, with no triangles to show.
    if (mesh == nullptr)
        message = path + ": " + message;
    return mesh;
}
} // namespace

CappedReadResult ReadCappedFile(const std::string& path, std::uintmax_t maxSize, std::string& bytes,
                                std::error_code& error)
{
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return kCappedReadNoSize;
    if (size > maxSize)
        return kCappedReadTooLarge;
    // Exactly the size seen: a file that grows meanwhile can't slip past the cap.
    std::ifstream in(path, std::ios::binary);
    // An empty file works: the string stays empty, and reading zero bytes into it succeeds. If the
    // file shrinks after its size was taken, the read comes up short and counts as failed, so
    // bytes is meaningful only with kCappedReadOk.
    bytes.assign(static_cast<size_t>(size), '\0');
    if (!in || !in.read(&bytes[0], static_cast<std::streamsize>(size)))
        return kCappedReadFailed;
    return kCappedReadOk;
}

bool ResolveContentPath(const std::string& contentFolder, const std::string& relative, std::string& path,
                        std::string& message)
{
    namespace fs = std::filesystem;
    const fs::path given(relative);
    // System calls end a path at its first null character, so a name with one inside would be
    // checked as one path and opened as another.
    if (relative.empty() || given.is_absolute() || relative.find('\0') != std::string::npos)
    {
        message = "\"" + relative + "\" is not a path relative to the content folder";
        return false;
    }
    for (const fs::path& part : given)
    {
        // Compares whole path parts, so a name like "a..b" is fine, while "a/../b" is refused even
        // though it would stay inside the folder.
        if (part == "..")
        {
            message = "\"" + relative + "\" leaves the content folder";
            return false;
        }
    }
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(contentFolder), error);
    const fs::path full = fs::path(contentFolder) / given;
    if (error || !fs::is_regular_file(full, error))
    {
        message = "no file " + full.string();
        return false;
    }
    // A link inside the folder may still point out of it.
    const fs::path resolved = fs::canonical(full, error);
    // The closing slash makes the prefix end at a folder boundary. Without it, a root of
    // /data/content would also match a file under /data/content-old.
    const std::string rootText = root.string() + "/";
    if (error || resolved.string().compare(0, rootText.size(), rootText) != 0)
    {
        message = "\"" + relative + "\" leaves the content folder";
        return false;
    }
    // The caller gets the path as the description spelled it, not the resolved one, so messages
    // show a name the reader recognises.
    path = full.string();
    return true;
}

Texture2D* MakeContentTexture(const std::string& contentFolder, const std::string& relative, bool mipMaps,
                              const std::string& name, std::string& field, std::string& message)
{
    field = "texture";
    std::string path, bytes;
    if (!ResolveContentPath(contentFolder, relative, path, message) || !ReadContentFile(path, bytes, message))
        return nullptr;
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->SetName(name.c_str());
    // The decoder keeps the mip-map choice of the texture it fills.
    if (!texture->InitTexture(1, 1, kTexFormatARGB32, mipMaps ? Texture2D::kMipmapMask : 0, 1) ||
        !LoadPngIntoTexture(*texture, bytes.data(), bytes.size()))
    {
        delete texture;
        message = path + " is not a PNG image";
        return nullptr;
    }
    // Runs after the decode because the smaller levels are made from the final pixels.
    texture->RebuildMipMap();
    return texture;
}

Mesh* MakeContentMesh(const std::string& contentFolder, const Json& description, const std::string& name,
                      std::string& field, std::string& message)
{
    // An empty field means the mesh as a whole is at fault. Makers that fail without naming a key,
    // as MakeGrid does when MakeMesh refuses, depend on this reset.
    field.clear();
    const bool hasGenerator = description.contains("generator");
    // Counts the forms present, so that none and several are refused alike: a description with
    // both "generator" and "file" adds up to 2.
    const int forms =
        (hasGenerator ? 1 : 0) + (description.contains("file") ? 1 : 0) + (description.contains("rig") ? 1 : 0);
    if (forms != 1)
    {
        field = "mesh";
        message = "a mesh names one of its \"generator\", its OBJ \"file\" or its \"rig\"";
        return nullptr;
    }
    if (description.contains("rig"))
        return MakeRigMesh(contentFolder, description, name, field, message);
    if (!hasGenerator)
        return MakeObjMesh(contentFolder, description, name, field, message);

    const Json& generator = description["generator"];
    if (!generator.is_string())
    {
        field = "mesh.generator";
        message = "expected a string, got " + DescribeJsonType(generator);
        return nullptr;
    }
    const std::string kind = generator.get<std::string>();
    // A plane given by its generator alone is the built-in primitive. With any further key it
    // becomes a grid: {"generator": "plane", "size": [4, 4]} is 4 x 4 units in the default 10 x 10
    // cells.
    if (kind == "grid" || (kind == "plane" && description.size() > 1))
        return MakeGrid(description, name, field, message);
    if (kind == "heightfield")
        return MakeHeightfield(contentFolder, description, name, field, message);

    struct Primitive
    {
        const char* name;
        BuiltinMeshShape shape;
    };
    const Primitive primitives[] = {{"cube", kBuiltinMeshCube},
                                    {"sphere", kBuiltinMeshSphere},
                                    {"capsule", kBuiltinMeshCapsule},
                                    {"cylinder", kBuiltinMeshCylinder},
                                    {"plane", kBuiltinMeshPlane}};
    for (const Primitive& primitive : primitives)
    {
        // Primitives take no parameters, so once the name matches, a key such as "size" on a cube
        // is refused and not quietly ignored.
        if (kind != primitive.name)
            continue;
        Parameters parameters(description, field, message);
        if (!parameters.Only({"generator"}))
            return nullptr;
        const BuiltinMeshRecipe recipe = {0, name.c_str(), primitive.shape};
        Mesh* mesh = MakeBuiltinMesh(recipe);
        if (mesh == nullptr)
            message = "the " + kind + " could not be made";
        return mesh;
    }
    // The names in this message are written out by hand, so a new generator has to be added here
    // as well as to the checks above.
    field = "mesh.generator";
    message = "unknown generator \"" + kind +
              "\" (the generators are cube, sphere, capsule, cylinder, plane, grid, heightfield)";
    return nullptr;
}

namespace
{
bool IsMp3Path(const std::string& relative)
{
    // The name alone decides, in any letter case, so "Theme.MP3" counts. The content isn't looked
    // at until the chosen reader parses it.
    return ToLower(std::filesystem::path(relative).extension().string()) == ".mp3";
}

// An MP3 file as a native clip: its frames are the packets the music track
// feeds to the audio queue, described the way the queue expects MPEG audio
// (variable packet sizes, so no bytes per packet; a fixed count of frames
// per packet; no cookie and no channel layout).
AudioClip* MakeNativeClip(const std::string& bytes, const std::string& path, const std::string& name,
                          std::string& message)
{
    Mp3Stream stream;
    std::string reason;
    if (!ReadMp3File(bytes, stream, reason))
    {
        message = path + " can't be used: " + reason;
        return nullptr;
    }
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip->Reset();
    clip->SetName(name.c_str());
    // No PCM samples: the frequency and length are what scripts read.
    if (!clip->SetData(AudioClip::kFormatNone, stream.sampleRate, 0, stream.LengthInSeconds(), nullptr))
    {
        delete clip;
        message = path + ": the clip refused its description";
        return nullptr;
    }
    clip->SetAppleNative(1);
    AudioClip::TransferableAudioStreamBasicDescription description;
    description.mSampleRate = stream.sampleRate;
    description.mFormatID = kMp3FormatID;
    description.mFramesPerPacket = static_cast<std::uint32_t>(stream.framesPerPacket);
    description.mChannelsPerFrame = static_cast<std::uint32_t>(stream.channels);
    clip->SetAudioStreamDescription(description);
    // One description per packet, in stream order. They are passed on together with the data of
    // the same stream, since their offsets and sizes mean nothing without it.
    std::vector<AudioClip::TransferableAudioStreamPacketDescription> packets(stream.packets.size());
    for (size_t i = 0; i < packets.size(); i++)
    {
        packets[i].mStartOffset = stream.packets[i].offset;
        packets[i].mDataByteSize = stream.packets[i].size;
    }
    clip->SetNativeData({}, {}, packets, stream.maxPacketSize, stream.data);
    return clip;
}
} // namespace

AudioClip* MakeContentAudioClip(const std::string& contentFolder, const std::string& relative, const std::string& name,
                                std::string& field, std::string& message)
{
    field = "audio";
    std::string path, bytes, reason;
    if (!ResolveContentPath(contentFolder, relative, path, message) || !ReadContentFile(path, bytes, message))
        return nullptr;
    // The two kinds part here, after the shared path and size checks. Both report under the same
    // field, so MakeNativeClip needs only the message.
    if (IsMp3Path(relative))
        return MakeNativeClip(bytes, path, name, message);
    WavSound sound;
    if (!ReadWavFile(bytes, sound, reason))
    {
        message = path + " can't be used: " + reason;
        return nullptr;
    }
    // The content cap keeps every clip far below the clip's 32-bit byte count.
    const int size = static_cast<int>(sound.samples.size() * sizeof(std::int16_t));
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip->Reset();
    clip->SetName(name.c_str());
    // Everything that isn't stereo is treated as mono, which relies on ReadWavFile accepting no
    // other channel count. The size above is in bytes, not samples: 88200 samples make 176400.
    const int format = sound.channels == 2 ? AudioClip::kFormatStereo16 : AudioClip::kFormatMono16;
    if (!clip->SetData(format, sound.frequency, size, sound.LengthInSeconds(), sound.samples.data()))
    {
        delete clip;
        message = path + ": the clip refused its samples";
        return nullptr;
    }
    return clip;
}
