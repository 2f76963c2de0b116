#pragma once

#include "Runtime/Graphics/Texture2D.h"

// Six square faces, stored as the six images of a Texture2D in the order
// +X, -X, +Y, -Y, +Z, -Z.
class Cubemap : public Texture2D
{
    REGISTER_DERIVED_CLASS(Cubemap, Texture2D)
    // Texture2D's fields, stored under this class's own type name.
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Cubemap(ObjectCreationMode mode);
    virtual ~Cubemap();

    virtual TextureDimension GetDimension() const override { return kTexDimCUBE; }
    // Sides must be equal powers of two; always makes 6 images, whatever
    // `imageCount` says. A refused size leaves the texture as it was.
    virtual bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1) override;
    // Only on a device with cube maps; wraps with clamp.
    virtual void UploadTexture(int image, bool unused) override;
};
