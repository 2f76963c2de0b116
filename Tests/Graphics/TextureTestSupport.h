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
