#pragma once

#include "Runtime/Geometry/Viewport.h"

// The projection as old files store it: a record of its own named
// "m_Viewport" inside cameras (version 1) and projectors (versions before 2).
// Only the name-matching reader meets such data; the readers copy the values
// into their own fields.
struct StoredViewport : Viewport
{
    static const char* GetTypeString() { return "Viewport"; }
    static bool MightContainPPtr() { return false; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NearClip, "nearClip");
        transfer.Transfer(m_FarClip, "farClip");
        transfer.Transfer(m_FieldOfView, "fov");
        transfer.Transfer(m_Aspect, "aspect");
        transfer.Transfer(m_Orthographic, "is ortho graphic");
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "orthgraphic size");
    }
};
