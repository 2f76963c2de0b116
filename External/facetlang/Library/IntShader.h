#pragma once

#include <string>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace Facetlang
{
class PropertyInfoSheet;
class PropertySheet;
class Program;
class TexEnv;

// Render queues a "Queue" tag can name.
enum RenderQueue
{
    kQueueBackground = 1000,
    kQueueGeometry = 2000,
    kQueueTransparent = 3000,
    kQueueOverlay = 4000
};

// Reads a "Queue" tag value ("Geometry", "Transparent-10", "overlay+1"): a
// queue name, without regard to case, optionally followed by a signed offset.
// False when the text starts with no queue name.
bool ParseQueueAndOffset(const std::string& text, int& queue);

// A parsed shader: its property declarations and the property sheets made
// from them, its subshaders (alternatives, the first preferred), its fallback
// and the GPU programs its states use.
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

    // Creates the information lists on first use, merges the given
    // declarations into them and makes the default and static sheets again.
    void MergeProperties(const PropertyInfoSheet* properties, const PropertyInfoSheet* staticProperties);

    // A new sheet holding the declared defaults; the caller owns it.
    PropertySheet* MakeProperties() const;
    // Null until properties were merged or the shader was linked.
    PropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    PropertySheet* GetStaticProperties() const { return m_StaticProperties; }
    // The sheet property references resolve against: the default sheet after
    // Link, or a material's sheet the shader asset points it at. Not owned.
    PropertySheet* GetCurrentProperties() const { return m_CurrentProperties; }
    void SetCurrentProperties(PropertySheet* sheet) { m_CurrentProperties = sheet; }

    // Looked up in the current sheet, then global sheets 1 and 0. Missing:
    // 0, (0, 0, 0, 0), identity, a shared default environment.
    float GetFloat(FastPropertyName name) const;
    Vector4f GetVector(FastPropertyName name) const;
    void GetVector(FastPropertyName name, float out[4]) const;
    const Matrix4x4f& GetMatrix(FastPropertyName name) const;
    // An environment of the current sheet without a texture gives way to
    // global sheet 0's environment under its default texture name.
    TexEnv* GetTexEnv(FastPropertyName name) const;
    // Dimension and texgen mode of the environment; false (-1, -1) when no
    // sheet has it.
    bool GetTexEnvInfo(FastPropertyName name, int& dimension, int& texGen) const;

    // Chooses the subshader again when the limit changes.
    void SetMaximumShaderLOD(int lod);
    // Null until a "Properties" block was merged.
    const PropertyInfoSheet* GetPropertyInfo() const { return m_PropInfo; }
    const PropertyInfoSheet* GetStaticPropertyInfo() const { return m_StaticPropInfo; }

    // With firstOnly, subshader 0's tag; otherwise the first subshader that
    // has it. `defaultValue` when none does.
    std::string GetTag(const std::string& name, bool firstOnly, const std::string& defaultValue) const;

    // After parsing: appends the fallback's subshaders, resolves pass
    // references, makes the property sheets, drops the subshaders the device
    // cannot run and collects channels.
    bool Link();
    // Chooses the subshader by LOD and reads its queue and pass options.
    void PostLoad();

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
    void RebuildSheets();

    PropertySheet* m_DefaultProperties;
    PropertySheet* m_StaticProperties;
    PropertySheet* m_CurrentProperties;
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

// Parsed shaders by name belong to the shader assets above this layer; the
// fallback step of Link and pass references reach them through this service
// (Runtime/Utilities/Service.h). Without the shader assets no shader is found.
class FacetlangShaderLookup
{
public:
    virtual ~FacetlangShaderLookup() = default;
    virtual IntShader* FindShader(const std::string& /*name*/) { return nullptr; }
};
// Null when no shader of that name exists (or no lookup is installed).
IntShader* FindFacetlangShader(const std::string& name);
} // namespace Facetlang
