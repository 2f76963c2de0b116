#pragma once

#include <memory>
#include <vector>

#include "Runtime/Math/Rect.h"

// One rectangle of the atlas packing tree: a free leaf, a taken leaf, or a
// rectangle split in two.
struct Node
{
    std::unique_ptr<Node> child[2];
    Rectf rect;
    bool taken = false;

    void Reset();
    // The leaf that now holds a width x height rectangle, or null. With
    // `align` splits fall on multiples of 4 texels, so DXT blocks can be
    // copied into the leaf whole.
    Node* Insert(int width, int height, int padding, bool align);
};

// What the packer needs to know of each distinct texture.
struct TextureAtlasInput
{
    int width;
    int height;
    int format;
    bool hasMipMap;
};

struct TextureAtlasPlacement
{
    int x;
    int y;
    // The texture's size in the atlas: its own, or halved to fit.
    int width;
    int height;
    // The same rectangle in texture coordinates of the atlas.
    Rectf uv;
    // The packing-tree leaf that holds it, at least the texture's size: its
    // slack decides how many mip levels a block copy can fill.
    float leafWidth;
    float leafHeight;
};

struct TextureAtlasLayout
{
    int width = 0;
    int height = 0;
    // DXT1 or DXT5 when every block can be copied as it is, else ARGB32.
    int format = 0;
    bool mipMap = false;
    // Input indices, larger packed areas first: the order the atlas is filled in.
    std::vector<int> order;
    std::vector<TextureAtlasPlacement> placements; // one per input
};

// Orders input indices by packed area, larger first.
struct IndexSorter
{
    const std::vector<TextureAtlasPlacement>* placements;
    bool operator()(int a, int b) const;
};

// Places distinct textures into one atlas no larger than maximumSize (at
// least 8) on a side: an estimate from the total area that grows until all
// fit, halving every texture larger than 4 x 4 once the maximum is reached.
// False when the inputs still do not fit after 100 rounds of halving, or an
// input has no area.
bool CalculateTextureAtlasLayout(const std::vector<TextureAtlasInput>& inputs, int maximumSize, int padding,
                                 TextureAtlasLayout& layout);
