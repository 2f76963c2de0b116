// Hand-written internal calls of TorvuEngine.Mesh and TorvuEngine.MeshFilter.

#include "Runtime/Export/Generated/BaseClass.h"
#include "Runtime/Export/Generated/Graphics.h"

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/CreatePrimitive.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"

namespace
{
// Requires an existing MonoManager, since its pointer is dereferenced directly. The getters below
// that use these classes share that condition.
const CommonMonoClasses& Common()
{
    return GetMonoManagerPtr()->GetCommonClasses();
}

MonoArray* IntArray(const Mesh::TemporaryIndexContainer& indices)
{
    return CreateStructArray(indices.data(), static_cast<int>(indices.size()), Common().int32);
}

// Channel getters answer one element per vertex, or an empty array for an
// empty channel.
template<class T>
MonoArray* ChannelArray(const std::vector<T>& channel, MonoClass* elementClass)
{
    // An empty channel is passed as a null pointer with length 0. The element class must describe
    // the same memory layout as T; nothing here compares the two.
    return CreateStructArray(channel.empty() ? nullptr : channel.data(), static_cast<int>(channel.size()),
                             elementClass);
}

MonoClass* BoneWeightClass()
{
    // Looked up by name on each call, unlike the element classes taken from Common().
    return GetMonoManagerPtr()->GetMonoClass("BoneWeight", "TorvuEngine");
}
} // namespace

void Mesh_CUSTOM_Internal_Create(MonoObject* mono)
{
    // The native mesh is produced before the lock is taken; only the linking to its managed object
    // happens under it. A null managed object leaves the mesh without a wrapper.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    LockObjectCreation();
    if (mono != nullptr)
        SetWrappedPtr(mono, mesh);
    UnlockObjectCreation();
}

MonoArray* Mesh_Get_Custom_PropVertices(Reference<Mesh> self)
{
    return ChannelArray(self.GetReference()->GetVertices(), Common().vector3);
}

void Mesh_Set_Custom_PropVertices(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    // Vertices must be given: null raises an exception. The normal, UV, colour, bone weight and
    // bind pose setters have no such test and pass null on to ArrayData.
    if (value == nullptr)
        RaiseNullException("");
    int count = 0;
    const Vector3f* data = ArrayData<Vector3f>(value, count);
    mesh->SetVertices(data, static_cast<unsigned>(count));
}

MonoArray* Mesh_Get_Custom_PropNormals(Reference<Mesh> self)
{
    const std::vector<Tangent>& records = self.GetReference()->GetTangentSpace();
    // Normals are interleaved with tangents in the Tangent records. Reading starts at the first
    // record's normal and advances by a whole record each time, so a plain Vector3 stride would
    // pick up tangent data. The empty case is split off because records[0] does not exist then.
    return CreateStructArrayStride(records.empty() ? nullptr : &records[0].normal, static_cast<int>(records.size()),
                                   Common().vector3, sizeof(Tangent));
}

void Mesh_Set_Custom_PropNormals(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const Vector3f* data = ArrayData<Vector3f>(value, count);
    mesh->SetNormals(data, count);
}

MonoArray* Mesh_Get_Custom_PropTangents(Reference<Mesh> self)
{
    // The tangent and its handedness lie together, as a Vector4.
    const std::vector<Tangent>& records = self.GetReference()->GetTangentSpace();
    // Four floats are read from the tangent field onwards, so the handedness must stay directly
    // behind it in Tangent. Reordering those fields would break this getter.
    return CreateStructArrayStride(records.empty() ? nullptr : &records[0].tangent, static_cast<int>(records.size()),
                                   Common().vector4, sizeof(Tangent));
}

void Mesh_Set_Custom_PropTangents(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    if (value == nullptr)
        RaiseNullException("");
    int count = 0;
    const Vector4f* data = ArrayData<Vector4f>(value, count);
    // The vectors are passed as a flat run of floats, but count still counts vectors: 10 tangents
    // mean a count of 10 and 40 floats.
    mesh->SetTangents(reinterpret_cast<const float*>(data), count);
}

MonoArray* Mesh_Get_Custom_PropUv(Reference<Mesh> self)
{
    return ChannelArray(self.GetReference()->GetUV(), Common().vector2);
}

void Mesh_Set_Custom_PropUv(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const Vector2f* data = ArrayData<Vector2f>(value, count);
    mesh->SetUV(data, count);
}

MonoArray* Mesh_Get_Custom_PropUv2(Reference<Mesh> self)
{
    return ChannelArray(self.GetReference()->GetUV1(), Common().vector2);
}

void Mesh_Set_Custom_PropUv2(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const Vector2f* data = ArrayData<Vector2f>(value, count);
    mesh->SetUV1(data, count);
}

MonoArray* Mesh_Get_Custom_PropColors(Reference<Mesh> self)
{
    const std::vector<ColorRGBA32>& stored = self.GetReference()->GetColors();
    // The mesh stores colours as ColorRGBA32 while scripts expect float colours, so each element
    // is converted into a temporary vector first. Handing out the stored data directly would give
    // the managed array the wrong element layout.
    std::vector<ColorRGBAf> colors(stored.begin(), stored.end());
    return ChannelArray(colors, Common().color);
}

void Mesh_Set_Custom_PropColors(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const ColorRGBAf* data = ArrayData<ColorRGBAf>(value, count);
    // Float colours go in as they are; turning them into the stored ColorRGBA32 form is left to
    // SetColors.
    mesh->SetColors(data, count);
}

MonoArray* Mesh_Get_Custom_PropBoneWeights(Reference<Mesh> self)
{
    // The native skin records are handed out as managed BoneWeight structs, and the setter reads
    // such structs back as BoneInfluence. The two layouts must therefore stay identical.
    return ChannelArray(self.GetReference()->GetSkin(), BoneWeightClass());
}

void Mesh_Set_Custom_PropBoneWeights(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const BoneInfluence* data = ArrayData<BoneInfluence>(value, count);
    mesh->SetBoneWeights(data, count);
}

MonoArray* Mesh_Get_Custom_PropBindposes(Reference<Mesh> self)
{
    return ChannelArray(self.GetReference()->GetBindposes(), Common().matrix4x4);
}

void Mesh_Set_Custom_PropBindposes(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const Matrix4x4f* data = ArrayData<Matrix4x4f>(value, count);
    mesh->SetBindposes(data, count);
}

MonoArray* Mesh_Get_Custom_PropTriangles(Reference<Mesh> self)
{
    Mesh::TemporaryIndexContainer triangles;
    self.GetReference()->GetTriangles(triangles);
    return IntArray(triangles);
}

void Mesh_Set_Custom_PropTriangles(Reference<Mesh> self, MonoArray* value)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const std::uint32_t* data = ArrayData<std::uint32_t>(value, count);
    // Assigning the whole triangle list reduces the mesh to a single submesh: one with three
    // submeshes ends up with only submesh 0, holding all the given indices. The count is set first
    // so that submesh 0 exists when it is filled.
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(data, static_cast<unsigned>(count), 0, false);
}

MonoArray* Mesh_CUSTOM_GetTriangles(Reference<Mesh> self, int submesh)
{
    Mesh::TemporaryIndexContainer triangles;
    // A negative submesh becomes a large unsigned index, -1 turning into 4294967295. Range
    // checking is left to the mesh.
    self.GetReference()->GetTriangles(triangles, static_cast<unsigned>(submesh));
    return IntArray(triangles);
}

void Mesh_CUSTOM_SetTriangles(Reference<Mesh> self, MonoArray* triangles, int submesh)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const std::uint32_t* data = ArrayData<std::uint32_t>(triangles, count);
    // Replaces the indices of one submesh and leaves the submesh count alone, unlike the triangles
    // property. The final false marks the data as a triangle list.
    mesh->SetTriangles(data, static_cast<unsigned>(count), static_cast<unsigned>(submesh), false);
}

MonoArray* Mesh_CUSTOM_GetTriangleStrip(Reference<Mesh> self, int submesh)
{
    Mesh::TemporaryIndexContainer strip;
    self.GetReference()->GetStrips(strip, static_cast<unsigned>(submesh));
    return IntArray(strip);
}

void Mesh_CUSTOM_SetTriangleStrip(Reference<Mesh> self, MonoArray* triangles, int submesh)
{
    Mesh* mesh = self.GetReference();
    int count = 0;
    const std::uint32_t* data = ArrayData<std::uint32_t>(triangles, count);
    // Same path as Mesh_CUSTOM_SetTriangles, but the final true marks the indices as a strip,
    // where each index after the first two adds a triangle: 5 indices describe 3 triangles.
    mesh->SetTriangles(data, static_cast<unsigned>(count), static_cast<unsigned>(submesh), true);
}

// ---------------------------------------------------------------------------
// MeshFilter

MonoObject* MeshFilter_GetSharedMesh(Reference<MeshFilter> self)
{
    return ObjectToMonoObjectImpl(static_cast<Mesh*>(self.GetReference()->GetSharedMesh()));
}

void MeshFilter_SetInstantiatedMesh(Reference<MeshFilter> self, MonoObject* value)
{
    MeshFilter* filter = self.GetReference();
    // Null is passed on as a null mesh and never reaches ResolveWrapperObject. The downcast is
    // unchecked, so the managed object must wrap a Mesh.
    filter->SetInstantiatedMesh(static_cast<Mesh*>(value != nullptr ? ResolveWrapperObject(value) : nullptr));
}

// ---------------------------------------------------------------------------
// GameObject.CreatePrimitive
