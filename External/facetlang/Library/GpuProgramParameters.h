#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/Vec4.h"

#include <string>
#include <vector>

namespace Facetlang
{
// What a sub-program's device program reads from the properties when applied.
class GpuProgramParameters
{
public:
    struct VectorParam
    {
        int index;
        vec4 value;
        int componentCount;
        // The texture whose scale and offset this parameter carries (a
        // "<texture>_ST" name); invalid for an ordinary vector.
        FastPropertyName textureScaleOffset;
    };
    struct MatrixParam
    {
        int index;
        FastPropertyName name;
    };
    struct TextureParam
    {
        FastPropertyName name;
        int dimension;
        int unit;
    };

    void AddVectorParam(int index, int componentCount, const std::string& name, const vec4& value);
    void AddMatrixParam(int index, FastPropertyName name);
    void AddTextureParam(const char* name, int dimension, int unit);

    const std::vector<VectorParam>& GetVectorParams() const { return m_VectorParams; }
    const std::vector<MatrixParam>& GetMatrixParams() const { return m_MatrixParams; }
    const std::vector<TextureParam>& GetTextureParams() const { return m_TextureParams; }

private:
    std::vector<VectorParam> m_VectorParams;
    std::vector<MatrixParam> m_MatrixParams;
    std::vector<TextureParam> m_TextureParams;
};
} // namespace Facetlang
