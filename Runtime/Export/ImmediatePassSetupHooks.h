#pragma once

#include "Runtime/Math/Color.h"

// Seam to immediate-mode drawing (GL.Begin and the like), which is not built
// yet (Runtime/Utilities/Hooks.h): a script's Material.SetPass first hands it
// the colour its vertices start with. Unset: immediate drawing keeps its own.
struct ImmediatePassSetupHooks
{
    void (*handlePassSetup)(const ColorRGBAf& color) = nullptr;
};
