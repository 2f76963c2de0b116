/*
 * Keeps a mesh's vertices as one interleaved copy in client memory and points GL's fixed-function
 * arrays at it for each draw. UpdateVertexData makes the copy and records where each channel
 * starts, UpdateIndexData keeps the caller's index pointer, and Draw cuts the index range to what
 * exists before GL reads it. SetupVertexInput does the binding from plain arrays of pointers and
 * strides, so it does not depend on GLESVBO. Array state persists in GL between draws, so the
 * binding goes through the vertex components one by one, setting or clearing them.
 */
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"

#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <time.h>

namespace
{
struct ChannelFormat
{
    GLint components;
    GLenum type;
};

// Indexed by source channel, not by the component it feeds, so a component fed from another
// channel takes that channel's format.
const ChannelFormat kChannelFormats[kShaderChannelCount] = {
    {3, GL_FLOAT}, {3, GL_FLOAT}, {4, GL_UNSIGNED_BYTE}, {2, GL_FLOAT}, {2, GL_FLOAT}, {4, GL_FLOAT},
};

GLsizei ChannelStride(const int16_t* strides, int channel)
{
    return strides[channel] != 0 ? strides[channel] : VBO::GetChannelByteSize(channel);
}

// The unit stays selected afterwards, and glTexCoordPointer acts on the selected unit, so this has
// to be called first.
void SetTexCoordArray(int unit, bool enable)
{
    gGL.glClientActiveTexture(GL_TEXTURE0 + unit);
    if (enable)
        gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
        gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void DisableComponent(int component)
{
    switch (component)
    {
    case kVertexCompVertex: gGL.glDisableClientState(GL_VERTEX_ARRAY); break;
    case kVertexCompColor: gGL.glDisableClientState(GL_COLOR_ARRAY); break;
    case kVertexCompNormal: gGL.glDisableClientState(GL_NORMAL_ARRAY); break;
    case kVertexCompTexCoord0:
    case kVertexCompTexCoord1: SetTexCoordArray(component - kVertexCompTexCoord0, false); break;
    default: break;
    }
}

bool IsValidChannel(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount;
}
} // namespace

// The monotonic clock ignores changes to the wall clock, so two readings can be subtracted. The
// unit is nanoseconds: 2 s and 5 ns give 2000000005.
uint64_t GetDrawClockTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

void SetupVertexInput(const ChannelAssigns& channels, void* const* channelData, const int16_t* channelStrides,
                      uint32_t disabledComponents)
{
    const uint32_t activeMask = channels.GetTargetMap() & ~disabledComponents;
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        // An array left enabled by an earlier draw would still be read through that draw's
        // pointer, so an unused component is switched off rather than skipped.
        if ((activeMask & (1u << component)) == 0)
        {
            DisableComponent(component);
            continue;
        }
        const int channel = channels.GetSourceForTarget(VertexComponent(component));
        // A shader may ask for a channel the mesh does not have; GL must not be
        // pointed at nothing, so that input is simply not fed.
        if (!IsValidChannel(channel) || channelData[channel] == nullptr)
        {
            DisableComponent(component);
            continue;
        }
        const ChannelFormat& format = kChannelFormats[channel];
        const GLsizei stride = ChannelStride(channelStrides, channel);
        const void* data = channelData[channel];
        switch (component)
        {
        case kVertexCompVertex:
            gGL.glVertexPointer(format.components, format.type, stride, data);
            gGL.glEnableClientState(GL_VERTEX_ARRAY);
            break;
        case kVertexCompColor:
            gGL.glColorPointer(format.components, format.type, stride, data);
            gGL.glEnableClientState(GL_COLOR_ARRAY);
            break;
        case kVertexCompNormal:
            gGL.glNormalPointer(format.type, stride, data);
            gGL.glEnableClientState(GL_NORMAL_ARRAY);
            break;
        case kVertexCompTexCoord0:
        case kVertexCompTexCoord1:
            SetTexCoordArray(component - kVertexCompTexCoord0, true);
            gGL.glTexCoordPointer(format.components, format.type, stride, data);
            break;
        default: printf_console("Unsupported vertex component\n"); break;
        }
    }

    // Texture coordinate generation is emulated: the device's texture matrix
    // turns object-space positions or normals, fed as 3-component texture
    // coordinates, into the generated coordinates.
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    const int units = std::min<int>(gGraphicsCaps.maxTextureUnits, kMaxSupportedTextureUnits);
    struct TexGenSource
    {
        int component;
        bool (GfxDevice::*isRequired)(int) const;
    };
    const TexGenSource sources[2] = {
        {kVertexCompVertex, &GfxDevice::IsPositionRequiredForTexGen},
        {kVertexCompNormal, &GfxDevice::IsNormalRequiredForTexGen},
    };
    // This runs after the main loop, so a generated unit loses the texture coordinates it was
    // given there. Normals come second and win if a unit asks for both.
    for (const TexGenSource& source : sources)
    {
        if ((activeMask & (1u << source.component)) == 0)
            continue;
        const int channel = channels.GetSourceForTarget(VertexComponent(source.component));
        if (!IsValidChannel(channel) || channelData[channel] == nullptr)
            continue;
        for (int unit = 0; unit < units; ++unit)
        {
            if (!(device->*source.isRequired)(unit))
                continue;
            SetTexCoordArray(unit, true);
            gGL.glTexCoordPointer(3, GL_FLOAT, ChannelStride(channelStrides, channel), channelData[channel]);
        }
    }
}

GLESVBO::GLESVBO()
    : m_Mapped(false)
    , m_VertexMemory(nullptr)
    , m_VertexMemorySize(0)
{
}

GLESVBO::~GLESVBO()
{
    std::free(m_VertexMemory);
}

void GLESVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // Tangents are dropped from a copy of the description before the size is computed, so size,
    // stride and offsets all leave them out.
    VertexBufferData data = buffer;
    data.channel[kShaderChannelTangent] = nullptr;
    data.channelStrides[kShaderChannelTangent] = 0;

    const int size = CalculateVertexBufferSize(data);
    // The block is reused while the size stays the same. A failed allocation records size 0, so
    // the next update with vertices tries again.
    if (size != m_VertexMemorySize)
    {
        std::free(m_VertexMemory);
        m_VertexMemory = size > 0 ? static_cast<unsigned char*>(std::malloc(size)) : nullptr;
        m_VertexMemorySize = m_VertexMemory != nullptr ? size : 0;
    }

    // This takes the index pointer and counts from `buffer` too, so indices set earlier by
    // UpdateIndexData are replaced.
    m_Data = data;
    int stride = 0;
    if (m_VertexMemory != nullptr)
    {
        stride = CopyVertexDataIntoStridedBuffer(data, m_VertexMemory);
        // A layout that cannot be interleaved leaves the block unwritten;
        // clear it so that drawing it shows nothing worse than zeros.
        if (stride == 0)
            std::memset(m_VertexMemory, 0, m_VertexMemorySize);
    }

    // Offsets follow the channel order used by the copy. If the copy was refused, the stride is 0
    // and each channel is read as tightly packed from its offset, which stays inside the block
    // because the block holds the sum of the channel sizes times the vertex count.
    int offset = 0;
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (data.channel[i] != nullptr && m_VertexMemory != nullptr)
        {
            m_Data.channel[i] = m_VertexMemory + offset;
            m_Data.channelStrides[i] = int16_t(stride);
            offset += GetChannelByteSize(i);
        }
        else
        {
            m_Data.channel[i] = nullptr;
            m_Data.channelStrides[i] = 0;
        }
    }
}

// Only the pointer is kept, so the caller's index array must outlive the draws that use it.
void GLESVBO::UpdateIndexData(const VertexBufferData& buffer)
{
    m_Data.indices = buffer.indices;
    m_Data.indexFormat = buffer.indexFormat;
    m_Data.indexCount = buffer.indexCount;
}

// The caller gets pointers into the block itself, so what it writes is what the next draw reads.
// m_Mapped is just a flag, and Draw does not look at it.
bool GLESVBO::MapVertexBuffer(VertexBufferData* buffer)
{
    m_Mapped = true;
    *buffer = m_Data;
    return true;
}

void GLESVBO::UnmapVertexBuffer()
{
    m_Mapped = false;
}

void GLESVBO::Draw(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, bool strip,
                   uint32_t triangleCount, uint32_t vertexCount, uint32_t disabledComponents)
{
    if (m_Data.indices == nullptr || GetGfxDevice().IsDrawingDiscarded())
        return;
    // Sub-mesh ranges come from files: never let GL read past the indices.
    const uint32_t firstIndex = firstIndexByte / 2;
    // A negative count is taken as 0 rather than as a huge unsigned number.
    const uint32_t available = m_Data.indexCount > 0 ? uint32_t(m_Data.indexCount) : 0;
    if (firstIndex >= available)
        return;
    // With 100 indices and a firstIndexByte of 180, drawing starts at index 90, and a request for
    // 30 is cut to 10.
    indexCount = std::min(indexCount, available - firstIndex);

    SetupVertexInput(channels, m_Data.channel, m_Data.channelStrides, disabledComponents);
    GfxDevice& device = GetGfxDevice();
    device.BeforeDrawCall();
    const uint64_t start = GetDrawClockTicks();
    gGL.glDrawElements(strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                       m_Data.indices + firstIndex);
    device.GetFrameStats().AddDrawCall(triangleCount, vertexCount, GetDrawClockTicks() - start);
}

VBO* GfxDevice::CreateVBO()
{
    return new GLESVBO();
}

// Null is allowed, since delete ignores it.
void GfxDevice::DeleteVBO(VBO* vbo)
{
    delete vbo;
}
