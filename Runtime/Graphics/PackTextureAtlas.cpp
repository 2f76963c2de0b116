/*
 * Combines several textures into one atlas and reports where each one went. PackTextureAtlasSimple
 * takes the caller's raw list, drops null entries and repeats, and passes the rest to
 * PackTextureAtlas. That function has the layout calculated from the sizes and formats,
 * initialises the atlas to match, then fills it by one of two routes: block copies for a
 * compressed atlas, scaled pixel blits otherwise. Placements are indexed by input position, while
 * the layout's order list says in which sequence they are filled. Only PackTextureAtlasSimple
 * finishes by having the atlas take its new image data.
 */
#include "Runtime/Graphics/PackTextureAtlas.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool FillUncompressedAtlas(Texture2D& atlas, const std::vector<Texture2D*>& textures, const TextureAtlasLayout& layout)
{
    ImageReference atlasImage;
    if (!atlas.GetWriteImageReference(&atlasImage, 0, 0))
        return false;
    // Space that no texture covers stays transparent black instead of holding leftover memory.
    atlasImage.ClearImage(ColorRGBA32(0, 0, 0, 0), ImageReference::CLEAR_COLOR_ALPHA);

    for (int index : layout.order)
    {
        Texture2D& texture = *textures[static_cast<size_t>(index)];
        const TextureAtlasPlacement& p = layout.placements[static_cast<size_t>(index)];
        // A view into the atlas's own pixels, so blitting to it writes the atlas directly.
        ImageReference destination = atlasImage.ClipImage(p.x, p.y, p.width, p.height);
        ImageReference source;
        if (texture.GetWriteImageReference(&source, 0, 0))
        {
            // The layout may have shrunk the texture, so its placement can be smaller than the
            // source.
            destination.BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
        }
        else
        {
            // Compressed inputs have no pixel view; extraction decodes them.
            Image extracted(p.width, p.height, kTexFormatRGBA32);
            // Extraction already scales to the placement's size, which is why a plain copy is
            // enough afterwards.
            texture.ExtractImage(&extracted, 0);
            destination.BlitImage(extracted, ImageReference::BLIT_COPY);
        }
    }
    return true;
}

// Copies the DXT blocks of every input level by level, so compressed inputs
// keep their own mip levels instead of being decoded and rebuilt.
void FillCompressedAtlas(Texture2D& atlas, const std::vector<Texture2D*>& textures, const TextureAtlasLayout& layout)
{
    uint8_t* const atlasData = atlas.GetRawImageData(0);
    if (atlasData == nullptr)
        return;
    std::memset(atlasData, 0, static_cast<size_t>(atlas.GetCompleteImageSize()));

    const int atlasFormat = atlas.GetTextureFormat();
    // A DXT block covers 4 x 4 pixels and takes 8 bytes in DXT1 and 16 in DXT5.
    const int blockSize = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int atlasLevels = atlas.CountDataMipmaps();

    for (int index : layout.order)
    {
        Texture2D& texture = *textures[static_cast<size_t>(index)];
        const TextureAtlasPlacement& p = layout.placements[static_cast<size_t>(index)];
        const uint8_t* source = texture.GetRawImageData(0);
        if (source == nullptr)
            continue;
        const int sourceFormat = texture.GetTextureFormat();
        // Neither mip chain may be read or written past its last level.
        const int levels = std::min(texture.CountDataMipmaps(), atlasLevels);

        // The levels of a texture lie one after another, largest first, so this pointer and
        // `source` each walk down their own chain in step.
        uint8_t* atlasLevel = atlasData;
        int atlasWidth = layout.width;
        int atlasHeight = layout.height;
        int sourceWidth = texture.GetDataWidth();
        int sourceHeight = texture.GetDataHeight();
        int x = p.x;
        int y = p.y;
        // Kept as floats so that repeated halving does not round the texture's share of the atlas.
        float leafWidth = p.leafWidth;
        float leafHeight = p.leafHeight;

        for (int level = 0; level < levels; ++level)
        {
            // The layout keeps every copied level inside the atlas level; a
            // block run that would leave it is not copied.
            const int atlasBlocksX = (atlasWidth + 3) / 4;
            const int atlasBlocksY = (atlasHeight + 3) / 4;
            if (x / 4 + (sourceWidth + 3) / 4 > atlasBlocksX || y / 4 + (sourceHeight + 3) / 4 > atlasBlocksY)
                break;

            // Whole block rows above the target, plus the blocks to its left. In a DXT5 atlas 256
            // wide, x = 64 and y = 32 give 256 * 8 / 4 + 16 = 528 blocks, so the offset is 528 *
            // 16 = 8448 bytes.
            uint8_t* destination = atlasLevel + static_cast<size_t>(blockSize) * ((atlasWidth * (y / 4)) / 4 + x / 4);
            // Equal formats copy block for block. DXT1 blocks going into a DXT5 atlas need
            // converting, as the two block sizes differ.
            if (sourceFormat == atlasFormat)
                BlitCopyCompressedImage(atlasFormat, source, sourceWidth, sourceHeight, destination, atlasWidth,
                                        atlasHeight, false);
            else if (sourceFormat == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5)
                BlitCopyCompressedDXT1ToDXT5(source, sourceWidth, sourceHeight, destination, atlasWidth, atlasHeight);

            // Both pointers must advance by the size of the level just handled, so this comes
            // before the dimensions are halved.
            source += CalculateImageSize(sourceWidth, sourceHeight, sourceFormat);
            atlasLevel += CalculateImageSize(atlasWidth, atlasHeight, atlasFormat);
            // A texture at x = 24 is copied at 24 and then at 12; the next halving gives 6, which
            // is inside a block, so its copying ends after two levels.
            x /= 2;
            y /= 2;
            leafWidth /= 2.0F;
            leafHeight /= 2.0F;
            // A level never takes less than one block, so the sizes stop shrinking at 4.
            atlasWidth = std::max(atlasWidth / 2, 4);
            atlasHeight = std::max(atlasHeight / 2, 4);
            sourceWidth = std::max(sourceWidth / 2, 4);
            sourceHeight = std::max(sourceHeight / 2, 4);
            // Smaller levels no longer start on a block boundary, or the
            // texture's share of them is less than a block.
            if (x % 4 != 0 || y % 4 != 0 || leafWidth <= 3.0F || leafHeight <= 3.0F)
                break;
        }
    }
}
} // namespace

bool PackTextureAtlas(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rectangles,
                      int padding)
{
    if (atlas == nullptr || count < 0 || (count > 0 && (textures == nullptr || rectangles == nullptr)))
        return false;

    std::vector<Texture2D*> list(textures, textures + count);
    std::vector<TextureAtlasInput> inputs;
    inputs.reserve(list.size());
    // Entry i of `inputs` describes texture i, and the placements are read back by that same
    // index, so an unusable entry fails the call instead of being skipped.
    for (Texture2D* texture : list)
    {
        if (texture == nullptr)
            return false;
        // The atlas is re-initialised before the inputs are read.
        if (texture == atlas)
        {
            ErrorStringObject("PackTextures: the atlas cannot be one of the packed textures", atlas);
            return false;
        }
        TextureAtlasInput input = {texture->GetDataWidth(), texture->GetDataHeight(), texture->GetTextureFormat(),
                                   texture->HasMipMap()};
        inputs.push_back(input);
    }

    TextureAtlasLayout layout;
    // Runs before the atlas or the rectangles are touched, so inputs that cannot be packed leave
    // both as they were.
    if (!CalculateTextureAtlasLayout(inputs, maximumSize, padding, layout))
        return false;

    if (!atlas->InitTexture(layout.width, layout.height, layout.format, layout.mipMap ? Texture2D::kMipmapMask : 0, 1))
        return false;
    // Rectangles follow the order of the caller's list, not the order of filling.
    for (int i = 0; i < count; ++i)
        rectangles[i] = layout.placements[static_cast<size_t>(i)].uv;

    if (IsCompressedTextureFormat(layout.format))
    {
        FillCompressedAtlas(*atlas, list, layout);
        return true;
    }
    return FillUncompressedAtlas(*atlas, list, layout);
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* rectangles,
                            int padding)
{
    if (atlas == nullptr || count < 0 || (count > 0 && (textures == nullptr || rectangles == nullptr)))
        return false;

    // Before the device is set up its largest size is not known yet (0).
    if (gGraphicsCaps.maxTextureSize > 0)
        maximumSize = std::min(maximumSize, gGraphicsCaps.maxTextureSize);

    // For the list A, null, B, A this ends up holding A, B, and `positions` holds 0, -1, 1, 0; the
    // -1 marks a null entry.
    std::vector<Texture2D*> distinct;
    std::vector<int> positions(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = textures[i];
        if (texture == nullptr)
        {
            rectangles[i] = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
            continue;
        }
        std::vector<Texture2D*>::iterator found = std::find(distinct.begin(), distinct.end(), texture);
        // For a new texture `found` is the end, so the difference is the index it is about to get.
        // It must be taken before push_back, which invalidates the iterator.
        positions[static_cast<size_t>(i)] = static_cast<int>(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(texture);
    }

    // With nothing but null entries the atlas is not repacked, yet the call still succeeds.
    if (!distinct.empty())
    {
        std::vector<Rectf> packed(distinct.size());
        if (!PackTextureAtlas(atlas, maximumSize, static_cast<int>(distinct.size()), distinct.data(), packed.data(),
                              padding))
            return false;
        // Spreads the packed rectangles back over the caller's list, giving repeats the same one
        // and leaving the zero rectangles of null entries alone.
        for (int i = 0; i < count; ++i)
            if (positions[static_cast<size_t>(i)] >= 0)
                rectangles[i] = packed[static_cast<size_t>(positions[static_cast<size_t>(i)])];
    }

    // DXT levels were copied block by block; rebuilding them would need decoding.
    if (IsCompressedTextureFormat(atlas->GetTextureFormat()))
        atlas->UpdateImageDataDontTouchMipmap();
    else
        atlas->UpdateImageData();
    return true;
}
