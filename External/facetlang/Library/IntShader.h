#pragma once

#include <string>
#include <vector>

#include "External/facetlang/Library/SubShader.h"

namespace Facetlang
{
class PropertyInfoSheet;
class Program;

// Render queues a "Queue" tag can name.
enum RenderQueue
{
    kQueueBackground = 1000,
    kQueueGeometry = 2000,
    kQueueTransparent = 3000,
    kQueueOverlay = 4000
};

// A parsed shader: its property declarations, its subshaders (alternatives,
// the first preferred), its fallback and the GPU programs its states use.
//
// The property sheets made from the declarations, linking (fallback, pass
// references, dropping what the device cannot run, channel collection) and
// post-load (subshader choice by LOD, queue, pass options) come with the
// materials, which install the link step as ShaderLinkHooks.
class IntShader
{
public:
    IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;
    // Clears currentShader when it points here.
    ~IntShader();

    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    void AddProgram(Program* program) { m_Programs.push_back(program); }

    // Creates the information lists on first use and merges the given
    // declarations into them.
    void MergeProperties(const PropertyInfoSheet* properties, const PropertyInfoSheet* staticProperties);
    // Null until a "Properties" block was merged.
    const PropertyInfoSheet* GetPropertyInfo() const { return m_PropInfo; }
    const PropertyInfoSheet* GetStaticPropertyInfo() const { return m_StaticPropInfo; }

    // With firstOnly, subshader 0's tag; otherwise the first subshader that
    // has it. `defaultValue` when none does.
    std::string GetTag(const std::string& name, bool firstOnly, const std::string& defaultValue) const;

    // Runs the installed link step. Without one the shader stays as the text
    // wrote it: no fallback merged, no pass reference resolved, no subshader
    // dropped, no property sheets made.
    bool Link();

    std::vector<SubShader*>& GetSubShaders() { return m_SubShaders; }
    const std::vector<SubShader*>& GetSubShaders() const { return m_SubShaders; }
    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[index]; }
    const std::vector<Program*>& GetPrograms() const { return m_Programs; }

    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackOff(bool off) { m_FallbackOff = off; }
    bool GetFallbackOff() const { return m_FallbackOff; }

    int GetMaximumLOD() const { return m_MaximumLOD; }
    int GetChosenSubShaderIndex() const { return m_ChosenSubShader; }
    int GetShadowSupport() const { return m_ShadowSupport; }
    int GetRenderQueue() const { return m_RenderQueue; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    bool GetHasPixelLitPasses() const { return m_HasPixelLitPasses; }
    bool GetWantsVisibilityEvents() const { return m_WantsVisibilityEvents; }

private:
    PropertyInfoSheet* m_PropInfo;
    PropertyInfoSheet* m_StaticPropInfo;
    std::vector<SubShader*> m_SubShaders;
    std::string m_Name;
    std::string m_FallbackName;
    std::vector<Program*> m_Programs;
    // -1: the global maximum applies.
    int m_MaximumLOD;
    int m_ChosenSubShader;
    int m_ShadowSupport;
    int m_RenderQueue;
    bool m_FallbackOff;
    bool m_ChannelCollection;
    bool m_IgnoreProjector;
    bool m_HasPixelLitPasses;
    bool m_WantsVisibilityEvents;
};

// Seam to linking (fallback lookup by name, pass references, property sheets,
// the device's support test, channel collection): ParseShader links every
// shader it parsed through this table. False fails the parse.
struct ShaderLinkHooks
{
    bool (*link)(IntShader& shader) = nullptr;
};
} // namespace Facetlang
