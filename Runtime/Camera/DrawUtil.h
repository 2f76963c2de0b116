#pragma once

class Matrix4x4f;
class Mesh;
struct Quaternionf;
class Shader;
struct Vector3f;
class VBO;

// Drawing a mesh with the shader pass already set up, outside the render
// queue: GUI, effects and scripts' immediate drawing.
namespace DrawUtil
{
// One sub-mesh of the mesh from the given vertex buffer with the shader's
// channel assignments; an index past the last sub-mesh draws the last one.
// Nothing is drawn without sub-meshes, for a negative index, or before any
// pass was set up (no channel assignments).
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, Shader& shader, int subMesh, int disabledChannels);
// With the mesh's shared vertex buffer holding the channels the current
// shader's current subshader reads; nothing without a current shader or a
// vertex buffer (no indices, no device).
void DrawMeshRaw(Mesh& mesh, int subMesh);
// In world space under the render manager's current camera; sub-mesh -1
// draws every sub-mesh. The model-view matrix is restored afterwards.
// Nothing is drawn without a current camera.
void DrawMesh(Mesh& mesh, const Matrix4x4f& objectToWorld, int subMesh);
void DrawMesh(Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh);
} // namespace DrawUtil
