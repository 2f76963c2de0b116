#pragma once

#include <memory>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"

struct TextureDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Texture2D, TextureDeleter> TextureHolder;

inline TextureHolder MakeTexture2D()
{
    return TextureHolder(static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D))));
}

// A texture of the given size and format whose pixels are all `color`.
inline TextureHolder MakeFilledTexture(int width, int height, int format, bool mipMaps, const ColorRGBAf& color)
{
    TextureHolder texture = MakeTexture2D();
    texture->InitTexture(width, height, format, mipMaps ? Texture2D::kMipmapMask : 0, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->SetPixel(0, x, y, color);
    return texture;
}

// A texture whose outer ring of `border` texels is `edge` and whose inside
// is `middle`; nearest filtering.
inline TextureHolder MakeRingTexture(int width, int height, int border, const ColorRGBAf& edge,
                                     const ColorRGBAf& middle)
{
    TextureHolder texture = MakeFilledTexture(width, height, kTexFormatRGB24, false, edge);
    for (int y = border; y < height - border; y++)
        for (int x = border; x < width - border; x++)
            texture->SetPixel(0, x, y, middle);
    texture->SetFilterMode(kTexFilterNearest);
    texture->UpdateImageData();
    return texture;
}
