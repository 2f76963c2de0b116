#pragma once

#include <cstddef>

class Mesh;

// The primitive meshes of the built-in resource file, generated here: the
// cube, sphere, capsule, cylinder and plane that GameObject.CreatePrimitive
// gives, each under its catalogue name. The older entries ("Sphere.mb" and
// the like) hold the same shapes as their "New-" counterparts.
enum BuiltinMeshShape
{
    kBuiltinMeshCube,
    kBuiltinMeshSphere,
    kBuiltinMeshCapsule,
    kBuiltinMeshCylinder,
    kBuiltinMeshPlane
};

struct BuiltinMeshRecipe
{
    int fileID;       // the catalogue's file ID
    const char* name; // the catalogue's name
    BuiltinMeshShape shape;
};

const BuiltinMeshRecipe* GetBuiltinMeshRecipes(size_t& count);

// The recipe's mesh with positions, normals, texture coordinates, tangents,
// triangles and bounds, named as the catalogue names it; its owner destroys
// it. Null when the mesh cannot be made.
Mesh* MakeBuiltinMesh(const BuiltinMeshRecipe& recipe);
