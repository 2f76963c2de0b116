#pragma once

#include <string>

class ChannelAssigns;

namespace Facetlang
{
class GpuProgramParameters;

// Implementation types of device programs.
enum GpuProgramImplType
{
    kGpuProgramARBVertex = 0,
    kGpuProgramARBFragment = 1,
    kGpuProgramATIFragment = 2,
    kGpuProgramGLSL = 3,
    kGpuProgramNVVertex = 4,
    kGpuProgramNVFragment = 5
};

// A device program shared by every sub-program with the same text, counted by
// references. This device runs no programs, so CreateGpuProgram never makes
// one; a device that can derives from this class.
class GpuProgram
{
public:
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    void AddRef() { ++m_RefCount; }
    // Destroys the program, and forgets its cache entry, at the last reference.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    bool IsSupported() const { return !m_NotSupported; }
    int GetImplType() const { return m_ImplType; }
    // Program name for GfxDevice::SetShaders.
    virtual unsigned int GetProgramID() const { return 0; }
    // 1 vertex, 2 fragment, 3 both, 0 for an unknown type.
    int GetShaderTypesMask() const { return GetShaderTypesMask(m_ImplType); }
    static int GetShaderTypesMask(int implType);

    virtual void ApplyGpuProgram(const GpuProgramParameters& params) = 0;

protected:
    // One reference, held by whoever created it.
    GpuProgram(int implType, bool notSupported);
    virtual ~GpuProgram();

private:
    friend GpuProgram* CreateGpuProgram(const std::string&, GpuProgramParameters&, ChannelAssigns&);

    int m_RefCount;
    int m_ImplType;
    bool m_NotSupported;
    bool m_InCache;
    std::string m_CacheKey;
};

// The device program for `text`, shared through a cache keyed by the text:
// a cached text answers its program (with one more reference) or null again
// without being examined, so its errors are reported once per process.
// Always null on this device.
GpuProgram* CreateGpuProgram(const std::string& text, GpuProgramParameters& params, ChannelAssigns& channels);

// Whether `text` has a cache entry (with or without a program).
bool IsGpuProgramTextCached(const std::string& text);
} // namespace Facetlang
