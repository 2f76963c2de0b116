#pragma once

#include "Runtime/Graphics/Texture2D.h"

// A volume stored as one Texture2D image per slice.
class Texture3D : public Texture2D
{
    REGISTER_DERIVED_CLASS(Texture3D, Texture2D)
    // Texture2D's fields, stored under this class's own type name.
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture3D(ObjectCreationMode mode);
    virtual ~Texture3D();

    virtual TextureDimension GetDimension() const override { return kTexDim3D; }
    // Width, height and depth must be powers of two; the depth is the slice
    // (image) count. A refused size leaves the texture as it was.
    virtual bool InitTexture(int width, int height, int format, int flags = 0, int depth = 1) override;
    virtual void UploadTexture(int image, bool unused) override;

    int GetDepth() const { return m_ImageCount; }
};
