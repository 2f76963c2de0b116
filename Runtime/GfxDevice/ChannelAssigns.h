#pragma once

#include <cstdint>
#include <string>

// Mesh data channels. The numbering is shared by vertex buffers and shader
// channel bindings.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTangent,
    kShaderChannelCount
};

// Vertex inputs of the pipeline, numbered as the shader language's channel
// words give them. Only vertex, colour, normal and the first two texture
// coordinate sets can be fed on OpenGL ES 1.1.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29
};

// The channel names as shader texts write them ("Bind "texcoord", texcoord0").
extern const char* const kShaderChannelName[kShaderChannelCount];

// The channel whose name equals `name` in capitals, or kShaderChannelNone.
ShaderChannel GetShaderChannelFromName(const std::string& name);

// Any channel may feed a generic attribute; otherwise a channel feeds only its
// own kind of input, and texture coordinates and tangents any coordinate set.
bool IsValidChannelBinding(ShaderChannel channel, int component);

// The validity test; an invalid pair is reported as
// "Invalid channel binding (NAME to N)".
bool CheckChannelBinding(ShaderChannel channel, int component);

// Where CheckChannelBinding reports, a service (Runtime/Utilities/Service.h).
// The shader language installs its parse error report, so that a bad binding
// in a shader text fails the parse; without it the message is logged as a
// plain error.
class ChannelBindingReport
{
public:
    virtual ~ChannelBindingReport() = default;
    virtual void ReportInvalidBinding(const std::string& message);
};

// Which mesh channel feeds which vertex input: written by shader texts, passes
// and GPU programs, read by the vertex input set-up of the device.
class ChannelAssigns
{
public:
    ChannelAssigns();

    // Records the pair when it is valid; otherwise reports it and changes nothing.
    void Bind(ShaderChannel source, int target);
    // The source map keeps the channel's bit: other inputs may still read it.
    void Unbind(int target);
    // Copies every bound valid pair of `other` over this one.
    void MergeWith(const ChannelAssigns& other);

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    // kShaderChannelNone for an unbound or out-of-range input.
    ShaderChannel GetSourceForTarget(int target) const;
    bool IsEmpty() const { return m_TargetMap == 0; }

    bool operator==(const ChannelAssigns& other) const;
    bool operator!=(const ChannelAssigns& other) const { return !(*this == other); }

private:
    int8_t m_Channels[kVertexCompCount];
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
};
