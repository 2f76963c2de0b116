/*
 * Packs separate vertex channels into one interleaved buffer. The channels present are gathered in
 * index order, their element sizes are looked up in a table of layouts, and the copy routine
 * generated for that exact size list does the work. The caller provides the destination, which
 * needs the bytes CalculateVertexBufferSize reports. gGraphicsCaps.needsColorSwap is read on each
 * copy, so the caps have to be filled in beforehand.
 */
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"

#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"

#include <cstring>
#include <utility>

namespace
{
// Bytes per element, indexed by shader channel. Buffer sizes, strides and the layout lookup all
// rest on these numbers; changing one without matching rows in kCopyLayouts makes the lookup fail.
const int kChannelVertexSize[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};

struct ChannelSource
{
    // A stride of 0 means the elements are tightly packed.
    const uint8_t* data;
    int stride;
};

template<int kSize, bool kSwapColor>
inline void CopyElement(uint8_t* destination, const uint8_t* source)
{
    std::memcpy(destination, source, kSize);
    // Only colours are 4 bytes long.
    if (kSwapColor && kSize == 4)
    {
        // Both bytes are read from the source, so the swap needs no temporary.
        destination[0] = source[2];
        destination[2] = source[0];
    }
}

template<bool kSwapColor, int... kSizes>
struct CopyToStridedFormat
{
    static void Copy(const ChannelSource* sources, int vertexCount, uint8_t* destination)
    {
        constexpr int kCount = sizeof...(kSizes);
        constexpr int kStride = (kSizes + ...);
        const uint8_t* source[kCount];
        int sourceStride[kCount];
        int i = 0;
        for (int size : {kSizes...})
        {
            source[i] = sources[i].data;
            // Stride 0 is replaced by the element's own size, so the vertex loop can simply add
            // it.
            sourceStride[i] = sources[i].stride != 0 ? sources[i].stride : size;
            ++i;
        }
        for (int v = 0; v < vertexCount; ++v, destination += kStride)
            CopyVertex(source, sourceStride, destination, std::make_integer_sequence<int, kCount>());
    }

    // The fold runs left to right over the channels, copying one element and then moving that
    // channel's source pointer on by its own stride. The pointers live in Copy's local array and
    // carry over to the next vertex.
    template<int... kIndices>
    static void CopyVertex(const uint8_t** source, const int* sourceStride, uint8_t* destination,
                           std::integer_sequence<int, kIndices...>)
    {
        constexpr int kSizeList[] = {kSizes...};
        constexpr int kOffsets[] = {OffsetOf(kIndices)...};
        ((CopyElement<kSizeList[kIndices], kSwapColor>(destination + kOffsets[kIndices], source[kIndices]),
          source[kIndices] += sourceStride[kIndices]),
         ...);
    }

    // Sums the sizes in front of an element: for 12, 4, 8 the offsets are 0, 12 and 16, and the
    // whole vertex takes 24 bytes.
    static constexpr int OffsetOf(int index)
    {
        constexpr int kSizeList[] = {kSizes...};
        int offset = 0;
        for (int i = 0; i < index; ++i)
            offset += kSizeList[i];
        return offset;
    }
};

typedef void (*CopyFunction)(const ChannelSource* sources, int vertexCount, uint8_t* destination);

struct CopyLayout
{
    // Sizes a row does not list are zero-initialised, and FindCopyLayout takes the first zero as
    // the end of the row.
    int sizes[kShaderChannelCount];
    CopyFunction copy;
    CopyFunction copySwappingColor;
};

#define TORVU_COPY_LAYOUT(...)                                                                                         \
    {                                                                                                                  \
        {__VA_ARGS__}, &CopyToStridedFormat<false, __VA_ARGS__>::Copy, &CopyToStridedFormat<true, __VA_ARGS__>::Copy   \
    }

// Layouts are told apart by element sizes alone: a single texture coordinate
// set is the same layout whether it is the first or the second set.
const CopyLayout kCopyLayouts[] = {
    TORVU_COPY_LAYOUT(12),
    TORVU_COPY_LAYOUT(12, 12),
    TORVU_COPY_LAYOUT(12, 4),
    TORVU_COPY_LAYOUT(12, 8),
    TORVU_COPY_LAYOUT(12, 16),
    TORVU_COPY_LAYOUT(12, 12, 4),
    TORVU_COPY_LAYOUT(12, 12, 8),
    TORVU_COPY_LAYOUT(12, 12, 16),
    TORVU_COPY_LAYOUT(12, 4, 8),
    TORVU_COPY_LAYOUT(12, 4, 16),
    TORVU_COPY_LAYOUT(12, 8, 8),
    TORVU_COPY_LAYOUT(12, 8, 16),
    TORVU_COPY_LAYOUT(12, 12, 4, 8),
    TORVU_COPY_LAYOUT(12, 12, 4, 16),
    TORVU_COPY_LAYOUT(12, 12, 8, 8),
    TORVU_COPY_LAYOUT(12, 12, 8, 16),
    TORVU_COPY_LAYOUT(12, 4, 8, 8),
    TORVU_COPY_LAYOUT(12, 4, 8, 16),
    TORVU_COPY_LAYOUT(12, 12, 4, 8, 8),
    TORVU_COPY_LAYOUT(12, 12, 4, 8, 16),
    TORVU_COPY_LAYOUT(12, 12, 8, 8, 16),
    TORVU_COPY_LAYOUT(12, 12, 4, 8, 8, 16),
};

#undef TORVU_COPY_LAYOUT

const CopyLayout* FindCopyLayout(const int* sizes, int count)
{
    for (const CopyLayout& layout : kCopyLayouts)
    {
        int length = 0;
        while (length < kShaderChannelCount && layout.sizes[length] != 0)
            ++length;
        // The lengths have to agree as well: without that test, 12, 12 would also match the row
        // 12, 12, 4.
        if (length == count && std::memcmp(layout.sizes, sizes, sizeof(int) * count) == 0)
            return &layout;
    }
    return nullptr;
}
} // namespace

VertexBufferData::VertexBufferData()
    : indices(nullptr)
    , indexFormat(0)
    , vertexCount(0)
    , indexCount(0)
{
    // A null pointer marks a channel as absent.
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        channel[i] = nullptr;
        channelStrides[i] = 0;
    }
}

int VBO::GetChannelByteSize(int channel)
{
    if (channel < 0 || channel >= kShaderChannelCount)
        return 0;
    return kChannelVertexSize[channel];
}

// Counts only the channels present, not the indices: channels of 12, 12 and 8 bytes with 100
// vertices need 3200 bytes.
int CalculateVertexBufferSize(const VertexBufferData& buffer)
{
    int size = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (buffer.channel[i] != nullptr)
            size += kChannelVertexSize[i] * buffer.vertexCount;
    }
    return size;
}

// Returns the bytes per vertex, or 0 when nothing could be copied. With a vertex count of 0 it
// writes nothing but still returns the stride.
int CopyVertexDataIntoStridedBuffer(const VertexBufferData& buffer, unsigned char* destination)
{
    ChannelSource sources[kShaderChannelCount];
    int sizes[kShaderChannelCount];
    int count = 0;
    int stride = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        // Absent channels leave no gap: channels 0, 2 and 3 give the sizes 12, 4, 8 and a stride
        // of 24.
        if (buffer.channel[i] == nullptr)
            continue;
        sources[count].data = static_cast<const uint8_t*>(buffer.channel[i]);
        sources[count].stride = buffer.channelStrides[i];
        sizes[count] = kChannelVertexSize[i];
        stride += kChannelVertexSize[i];
        ++count;
    }
    // The vertex channel is checked by itself because the lookup sees only sizes: another 12-byte
    // channel alone would match the single-element row.
    if (count == 0 || buffer.channel[kShaderChannelVertex] == nullptr)
        return 0;

    const CopyLayout* layout = FindCopyLayout(sizes, count);
    // A combination without a row leaves the destination untouched.
    if (layout == nullptr)
        return 0;
    const CopyFunction copy = gGraphicsCaps.needsColorSwap ? layout->copySwappingColor : layout->copy;
    copy(sources, buffer.vertexCount, destination);
    return stride;
}
