#pragma once

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"

// A mesh made through the class registry and destroyed with the holder.
struct MeshDeleter
{
    void operator()(Mesh* mesh) const { DestroyObject(mesh); }
};
typedef std::unique_ptr<Mesh, MeshDeleter> MeshHolder;

MeshHolder MakeMesh();

// A 64 x 64 quad grid has 65 x 65 vertices and 8192 triangles.
MeshHolder MakeGrid(int quadsPerSide);

// Positions (0,0,0) (1,0,0) (0,1,0) (1,1,0), triangles (0,1,2) (2,1,3).
MeshHolder MakeQuad();
