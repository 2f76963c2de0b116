#pragma once

#include "Runtime/Graphics/Texture2D.h"

// A rectangle texture: sampled with texel coordinates on devices that have
// them, which this one does not.
class TextureRect : public Texture2D
{
    REGISTER_DERIVED_CLASS(TextureRect, Texture2D)
    // Texture2D's fields, stored under this class's own type name.
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TextureRect(ObjectCreationMode mode);
    virtual ~TextureRect();

    virtual TextureDimension GetDimension() const override { return kTexDimRect; }
    // Width and height must be powers of two. A refused size leaves the
    // texture as it was.
    virtual bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1) override;
    // Wraps with clamp, whether or not the device takes the pixels.
    virtual void UploadTexture(int image, bool unused) override;
};
