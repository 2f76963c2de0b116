#pragma once

// Fills the seams the mesh and material layers leave for the renderers
// (the MeshRenderers and MaterialRendering services). Called once at start-up.
void InstallRendererHooks();
