#pragma once

class Texture2D;
struct Rectf;

// Copies `count` textures into `atlas` and gives each its rectangle in the
// atlas's texture coordinates. Null entries get (0, 0, 0, 0); a texture
// listed twice is packed once and both entries share its rectangle. The
// atlas is no larger than `maximumSize` nor the device's largest texture.
// When every input is DXT1 or DXT5 with the same mip-map setting and nothing
// had to shrink, the atlas is DXT too and keeps the inputs' mip levels;
// otherwise it is ARGB32 with rebuilt mip maps. False (atlas unchanged) when
// the inputs cannot be packed.
bool PackTextureAtlasSimple(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rectangles,
                            int padding);

// The same for a list without null entries or duplicates; the atlas is left
// without uploading its new pixels (PackTextureAtlasSimple does that).
bool PackTextureAtlas(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rectangles,
                      int padding);
