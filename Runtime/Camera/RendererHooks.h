#pragma once

// Fills the seams the mesh and material layers leave for the renderers
// (MeshRendererHooks, MaterialRenderHooks). Called once at start-up.
// Not filled here: the mesh particle emitter's entries (the particle
// renderers install them).
void InstallRendererHooks();
