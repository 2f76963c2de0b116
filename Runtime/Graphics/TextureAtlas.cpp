/*
 * Packs a list of texture sizes into one atlas rectangle by splitting a tree of free rectangles.
 * The input pass shrinks oversized textures and settles whether blocks can be copied, which also
 * decides whether splits are aligned. Textures are then inserted largest first into a fresh tree;
 * a failed round enlarges the atlas or, at the maximum size, halves the textures and tries again.
 * The leaves of the round that fits give the positions and texture coordinates.
 */
#include "Runtime/Graphics/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
enum AtlasMode
{
    kAtlasDXT1,
    kAtlasDXT5,
    kAtlasUncompressed,
};

// Every packing round that ends at the maximum size halves the inputs; a
// list that still does not fit after this many is given up on.
const int kMaxShrinkRounds = 99;

int NextPowerOfTwo(int64_t value)
{
    // Gives 1 for values of 1 or less and 8 for 5; stops at 1 << 30, the largest power of two an
    // int holds.
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

int RoundUpToMultipleOf4(int value)
{
    return (value + 3) & ~3;
}
} // namespace

void Node::Reset()
{
    child[0].reset();
    child[1].reset();
    taken = false;
}

Node* Node::Insert(int width, int height, int padding, bool align)
{
    // A split node holds nothing itself; the first child is tried before the second, so space near
    // the origin fills first.
    if (child[0])
    {
        if (Node* placed = child[0]->Insert(width, height, padding, align))
            return placed;
        return child[1]->Insert(width, height, padding, align);
    }
    if (taken || rect.width < width || rect.height < height)
        return nullptr;

    const float dw = rect.width - width;
    const float dh = rect.height - height;
    // Slack of up to twice the padding is accepted, since cutting it off would leave only slivers.
    // Aligned leaves may also waste up to 3 texels each way.
    if ((dw <= 2 * padding && dh <= 2 * padding) || (align && dw < 4 && dh < 4))
    {
        taken = true;
        return this;
    }

    child[0].reset(new Node);
    child[1].reset(new Node);
    // Cutting across the side with more slack leaves the larger remainder whole. That slack
    // exceeds twice the padding here, and is at least 4 when aligned, so the second child never
    // gets a negative size.
    if (dw > dh)
    {
        // Only the second child's start is rounded: a width of 10 with padding 1 gives a first
        // child 11 wide and a second starting at 12.
        int step = static_cast<int>(width + padding);
        if (align)
            step = RoundUpToMultipleOf4(step);
        child[0]->rect = Rectf(rect.x, rect.y, static_cast<float>(width + padding), rect.height);
        child[1]->rect = Rectf(rect.x + step, rect.y, rect.x + rect.width - (rect.x + step), rect.height);
    }
    else
    {
        int step = static_cast<int>(height + padding);
        if (align)
            step = RoundUpToMultipleOf4(step);
        child[0]->rect = Rectf(rect.x, rect.y, rect.width, static_cast<float>(height + padding));
        child[1]->rect = Rectf(rect.x, rect.y + step, rect.width, rect.y + rect.height - (rect.y + step));
    }
    return child[0]->Insert(width, height, padding, align);
}

bool IndexSorter::operator()(int a, int b) const
{
    // The product is taken in 64 bits, as two large sides can overflow an int. The strict
    // comparison is what the sort requires for equal areas.
    const TextureAtlasPlacement& pa = (*placements)[static_cast<size_t>(a)];
    const TextureAtlasPlacement& pb = (*placements)[static_cast<size_t>(b)];
    return static_cast<int64_t>(pa.width) * pa.height > static_cast<int64_t>(pb.width) * pb.height;
}

bool CalculateTextureAtlasLayout(const std::vector<TextureAtlasInput>& inputs, int maximumSize, int padding,
                                 TextureAtlasLayout& layout)
{
    maximumSize = std::max(maximumSize, 8);
    const int count = static_cast<int>(inputs.size());
    std::vector<TextureAtlasPlacement> placements(inputs.size());

    AtlasMode mode = kAtlasDXT1;
    int withMipMaps = 0;
    for (int i = 0; i < count; ++i)
    {
        const TextureAtlasInput& input = inputs[static_cast<size_t>(i)];
        // No area gives no atlas size to start from.
        if (input.width < 1 || input.height < 1)
            return false;
        int width = input.width;
        int height = input.height;
        // Each side is halved on its own, so proportions can change: 3000 x 100 with a maximum of
        // 1024 becomes 750 x 100. A resized texture cannot be copied block by block.
        while (width > maximumSize && width > 4)
        {
            width /= 2;
            mode = kAtlasUncompressed;
        }
        while (height > maximumSize && height > 4)
        {
            height /= 2;
            mode = kAtlasUncompressed;
        }
        placements[static_cast<size_t>(i)].width = width;
        placements[static_cast<size_t>(i)].height = height;

        if (input.format == kTexFormatDXT5 && mode == kAtlasDXT1)
            mode = kAtlasDXT5;
        else if (input.format == kTexFormatDXT3 || !IsCompressedTextureFormat(input.format))
            mode = kAtlasUncompressed;
        if (input.hasMipMap)
            ++withMipMaps;
    }
    // Compressed levels are copied level by level, so they must all have the same chain.
    if (withMipMaps != 0 && withMipMaps != count)
        mode = kAtlasUncompressed;

    // Equal areas keep their input order, so the same list always packs the same way.
    std::vector<int> order(inputs.size());
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), IndexSorter{&placements});

    int64_t area = 0;
    for (const TextureAtlasPlacement& p : placements)
        area += static_cast<int64_t>(p.width) * p.height;
    // Three 100 x 100 textures have an area of 30000, whose root 173 gives a width of 256; 30000 /
    // 256 = 117 then gives a height of 128.
    int width = std::min(maximumSize, NextPowerOfTwo(static_cast<int64_t>(std::sqrt(static_cast<double>(area)))));
    int height = std::min(maximumSize, NextPowerOfTwo(area / width));

    Node root;
    std::vector<Node*> leaves(inputs.size());
    int shrinkRounds = 0;
    for (;;)
    {
        // Frees the last round's nodes, so the pointers in leaves dangle until they are set again.
        // They are read only after a round that has set every one.
        root.Reset();
        root.rect = Rectf(0.0F, 0.0F, static_cast<float>(width), static_cast<float>(height));
        bool fits = true;
        for (int index : order)
        {
            TextureAtlasPlacement& p = placements[static_cast<size_t>(index)];
            leaves[static_cast<size_t>(index)] = root.Insert(p.width, p.height, padding, mode != kAtlasUncompressed);
            if (leaves[static_cast<size_t>(index)] == nullptr)
            {
                fits = false;
                break;
            }
        }
        if (fits)
            break;

        if (width == maximumSize && height == maximumSize)
        {
            if (++shrinkRounds > kMaxShrinkRounds)
                return false;
            for (TextureAtlasPlacement& p : placements)
            {
                // Both sides must exceed 4, so a 64 x 4 texture keeps its size in every round.
                if (p.width > 4 && p.height > 4)
                {
                    p.width /= 2;
                    p.height /= 2;
                }
            }
            mode = kAtlasUncompressed;
        }
        else if (width == maximumSize)
            height = std::min(height * 2, maximumSize);
        else if (height == maximumSize || width < height)
            width = std::min(width * 2, maximumSize);
        else
            height = std::min(height * 2, maximumSize);
    }

    for (int i = 0; i < count; ++i)
    {
        TextureAtlasPlacement& p = placements[static_cast<size_t>(i)];
        const Node* leaf = leaves[static_cast<size_t>(i)];
        p.x = static_cast<int>(leaf->rect.x);
        p.y = static_cast<int>(leaf->rect.y);
        p.leafWidth = leaf->rect.width;
        p.leafHeight = leaf->rect.height;
        const float x0 = leaf->rect.x / width;
        const float y0 = leaf->rect.y / height;
        p.uv = Rectf(x0, y0, (leaf->rect.x + p.width) / width - x0, (leaf->rect.y + p.height) / height - y0);
    }

    // The layout is written only on success; a false return leaves the caller's as it was.
    layout.width = width;
    layout.height = height;
    layout.format = mode == kAtlasDXT1 ? kTexFormatDXT1 : mode == kAtlasDXT5 ? kTexFormatDXT5 : kTexFormatARGB32;
    layout.mipMap = withMipMaps != 0;
    layout.order = order;
    layout.placements = placements;
    return true;
}
