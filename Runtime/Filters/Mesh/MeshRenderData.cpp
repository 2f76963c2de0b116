// What a mesh hands to the graphics device and to the skinning.

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"

// Nothing is copied: out receives pointers into the mesh's arrays, so it has to be used before
// those arrays are resized or freed. A wanted channel the mesh lacks keeps its null pointer and
// sets its bit in unavailable; one that was not asked for stays null without a bit.
void Mesh::GetVertexBufferData(VertexBufferData& out, unsigned long wanted, unsigned long& unavailable)
{
    // Channels are pointers into the mesh's own arrays; normals and tangents
    // come straight out of the 28-byte tangent-space records.
    for (int i = 0; i < kShaderChannelCount; i++)
    {
        out.channel[i] = nullptr;
        out.channelStrides[i] = 0;
    }
    unavailable = 0;

    out.indices = reinterpret_cast<std::uint16_t*>(m_IndexBuffer.data());
    out.indexFormat = GetIndexSize();
    out.indexCount = GetTotalndexCount();

    // Positions set no unavailable bit, even for a mesh without vertices.
    if ((wanted & kVertexChannelPosition) != 0)
        out.channel[kShaderChannelVertex] = m_Vertices.data();

    if ((wanted & kVertexChannelTangent) != 0)
    {
        if (m_TangentSpace.empty())
            unavailable |= kVertexChannelTangent;
        else
        {
            out.channel[kShaderChannelTangent] = &m_TangentSpace[0].tangent;
            out.channelStrides[kShaderChannelTangent] = sizeof(Tangent);
        }
    }
    if ((wanted & kVertexChannelNormal) != 0)
    {
        if (m_TangentSpace.empty())
            unavailable |= kVertexChannelNormal;
        else
        {
            out.channel[kShaderChannelNormal] = &m_TangentSpace[0].normal;
            out.channelStrides[kShaderChannelNormal] = sizeof(Tangent);
        }
    }
    if ((wanted & kVertexChannelUV0) != 0)
    {
        if (m_UV.empty())
            unavailable |= kVertexChannelUV0;
        else
            out.channel[kShaderChannelTexCoord0] = m_UV.data();
    }
    if ((wanted & kVertexChannelUV1) != 0)
    {
        // A mesh with one set of coordinates serves it for both.
        if (!m_UV1.empty())
            out.channel[kShaderChannelTexCoord1] = m_UV1.data();
        else if (!m_UV.empty())
            out.channel[kShaderChannelTexCoord1] = m_UV.data();
        else
            unavailable |= kVertexChannelUV1;
    }
    if ((wanted & kVertexChannelColor) != 0)
    {
        // Shaders that read colours get opaque white from a mesh without any;
        // the mesh keeps them.
        if (m_Colors.empty())
            m_Colors.assign(m_Vertices.size(), ColorRGBA32(255, 255, 255, 255));
        // The fill above makes one colour per vertex, so the array is still empty here only when
        // the mesh has no vertices.
        if (m_Colors.empty())
            unavailable |= kVertexChannelColor;
        else
        {
            out.channel[kShaderChannelColor] = m_Colors.data();
            out.channelStrides[kShaderChannelColor] = sizeof(ColorRGBA32);
        }
    }
    out.vertexCount = GetVertexCount();
}

VBO* Mesh::GetSharedVBO(unsigned long wanted, unsigned long& unavailable)
{
    // Without indices, as without a device, the answer is null and unavailable is left unwritten.
    if (m_IndexBuffer.empty())
        return nullptr;
    if (m_VBO == nullptr)
    {
        GfxDevice* device = GetGfxDevicePtr();
        if (device == nullptr)
            return nullptr;
        m_VBO = device->CreateVBO();
    }

    // Once asked for, a channel stays in the buffer.
    const unsigned long needed = wanted | m_ChannelsInVBO;
    // With position and UV0 in the buffer (1 | 8 = 9), asking for normals (2) makes needed 11 and
    // uploads the vertices again; asking for position alone leaves needed at 9 and uploads
    // nothing.
    if (m_VerticesDirty || m_IndicesDirty || needed != m_ChannelsInVBO)
    {
        VertexBufferData data;
        unsigned long missing = 0;
        GetVertexBufferData(data, needed, missing);
        if (m_VerticesDirty || needed != m_ChannelsInVBO)
            m_VBO->UpdateVertexData(data);
        if (m_IndicesDirty)
            m_VBO->UpdateIndexData(data);
        m_VerticesDirty = false;
        m_IndicesDirty = false;
        // Channels the mesh lacks are recorded too, so asking for them again forces no new upload;
        // the missing mask is kept to answer later calls.
        m_ChannelsInVBO = needed;
        m_UnavailableChannels = missing;
    }
    unavailable = m_UnavailableChannels & wanted;
    return m_VBO;
}

// Fills the caller's buffer with vertices and indices on each call. The shared buffer's dirty
// flags and channel record stay as they are, so GetSharedVBO still does its own upload.
bool Mesh::CopyToVBO(unsigned long wanted, unsigned long& unavailable, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData data;
    GetVertexBufferData(data, wanted, unavailable);
    vbo.UpdateVertexData(data);
    vbo.UpdateIndexData(data);
    return true;
}

int Mesh::GetMaxBoneIndex()
{
    // -2 marks the value as not yet computed, while -1 is the answer for a mesh without
    // influences. A change to m_Skin shows here once the cache is back at -2.
    if (m_MaxBoneIndex != -2)
        return m_MaxBoneIndex;
    std::int32_t largest = -1;
    for (const BoneInfluence& influence : m_Skin)
    {
        for (int j = 0; j < 4; j++)
        {
            if (influence.boneIndex[j] > largest)
                largest = influence.boneIndex[j];
        }
    }
    m_MaxBoneIndex = largest;
    return largest;
}

// The argument decides the record behind the pointer: BoneInfluence for 4, BoneInfluence2 for 2,
// and a bare bone index per vertex for other values. The two smaller tables are built when found
// empty, so they must be emptied whenever m_Skin changes.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); i++)
            {
                const BoneInfluence& from = m_Skin[i];
                BoneInfluence2& to = m_CachedSkin2[i];
                // Slots 0 and 1 are taken as they stand, without sorting. Weights 0.5, 0.3, 0.2, 0
                // give a sum of 0.8 and become 0.625 and 0.375.
                const float sum = from.weight[0] + from.weight[1];
                // Weights that cancel out (or are both zero) cannot be
                // renormalised: the first bone takes the vertex.
                if (sum != 0.0f)
                {
                    const float scale = 1.0f / sum;
                    to.weight[0] = from.weight[0] * scale;
                    to.weight[1] = from.weight[1] * scale;
                }
                else
                {
                    to.weight[0] = 1.0f;
                    to.weight[1] = 0.0f;
                }
                to.boneIndex[0] = from.boneIndex[0];
                to.boneIndex[1] = from.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    }
    if (m_CachedSkin1.empty())
    {
        m_CachedSkin1.resize(m_Skin.size());
        for (size_t i = 0; i < m_Skin.size(); i++)
            m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
    }
    return m_CachedSkin1.data();
}
