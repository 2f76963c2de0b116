#pragma once

// Fills the seams the mesh and material layers leave for the renderers
// (MeshRendererHooks, MaterialRenderHooks). Called once at start-up.
void InstallRendererHooks();
