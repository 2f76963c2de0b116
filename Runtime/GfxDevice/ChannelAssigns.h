#pragma once

#include <cstdint>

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

// Vertex inputs of the pipeline, as the shader language names them. Only
// vertex, colour, normal and the first two texture coordinate sets can be fed
// on OpenGL ES 1.1.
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

// Which mesh channel feeds which vertex input. This is the record only: the
// shader language checks a pair before binding it and reports bad pairs.
class ChannelAssigns
{
public:
	ChannelAssigns()
		: m_TargetMap(0)
		, m_SourceMap(0)
	{
		for (int i = 0; i < kVertexCompCount; ++i)
			m_Channels[i] = kShaderChannelNone;
	}

	void Bind(ShaderChannel source, VertexComponent target)
	{
		m_Channels[target] = source;
		m_TargetMap |= 1u << target;
		m_SourceMap |= 1u << source;
	}

	// The channel keeps its bit in the source map.
	void Unbind(VertexComponent target)
	{
		m_Channels[target] = kShaderChannelNone;
		m_TargetMap &= ~(1u << target);
	}

	uint32_t GetTargetMap() const { return m_TargetMap; }
	uint32_t GetSourceMap() const { return m_SourceMap; }
	ShaderChannel GetSourceForTarget(VertexComponent target) const { return ShaderChannel(m_Channels[target]); }

private:
	int8_t m_Channels[kVertexCompCount];
	uint32_t m_TargetMap;
	uint32_t m_SourceMap;
};
