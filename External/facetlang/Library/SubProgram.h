#pragma once

#include "External/facetlang/Library/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <string>
#include <vector>

namespace Facetlang
{
class GpuProgram;

// One compiled variant of a program: its text's device program, the
// parameters and channel bindings it reads, and the keywords it was compiled
// for.
class SubProgram
{
public:
    SubProgram();
    // Releases the device program.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // The program text; true when a device program was made for it.
    bool SetString(const char* text);
    // Takes over one reference to `program` (a device that makes its own
    // programs, and tests); releases the previous one.
    void SetGpuProgram(GpuProgram* program);
    void SetKeywords(const std::vector<std::string>& names);
    // Binds through ChannelAssigns::Bind, which reports invalid pairs.
    void AddBinding(ShaderChannel channel, int component);
    void ApplySubProgram();
    // Texture-coordinate bindings for a fragment program drawn without a
    // vertex program, by the texgen mode of each texture parameter.
    void CollectFragmentChannels(ChannelAssigns& channels) const;

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // The device program's kind mask; 0 without one.
    int GetShaderTypesMask() const;
    GpuProgramParameters& GetParams() { return m_Params; }
    const GpuProgramParameters& GetParams() const { return m_Params; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    const std::vector<int>& GetKeywords() const { return m_Keywords; }

private:
    GpuProgramParameters m_Params;
    ChannelAssigns m_Channels;
    std::vector<int> m_Keywords;
    GpuProgram* m_GpuProgram;
};
} // namespace Facetlang
