/*
 * Collects the vector, matrix and texture parameters of a program in three lists, each kept in the
 * order of the calls. Names are interned as they are added, and duplicates are not merged.
 */
#include "External/facetlang/Library/GpuProgramParameters.h"

namespace Facetlang
{
void GpuProgramParameters::AddVectorParam(int index, int componentCount, const std::string& name, const vec4& value)
{
    VectorParam param;
    param.index = index;
    param.value = value;
    param.componentCount = componentCount;
    // "_MainTex_ST" carries _MainTex's scale and offset; "_ST" alone names no texture.
    static const std::string kScaleOffsetSuffix = "_ST";
    const size_t suffixLength = kScaleOffsetSuffix.size();
    // The strict length test rejects a bare suffix. For "_MainTex_ST", 11 - 3 leaves the first 8
    // characters, "_MainTex"; otherwise textureScaleOffset stays invalid.
    if (componentCount == 4 && name.size() > suffixLength &&
        name.compare(name.size() - suffixLength, suffixLength, kScaleOffsetSuffix) == 0)
        param.textureScaleOffset.SetName(name.substr(0, name.size() - suffixLength));
    m_VectorParams.push_back(param);
}

void GpuProgramParameters::AddMatrixParam(int index, FastPropertyName name)
{
    m_MatrixParams.push_back(MatrixParam{index, name});
}

void GpuProgramParameters::AddTextureParam(const char* name, int dimension, int unit)
{
    m_TextureParams.push_back(TextureParam{FastPropertyName(name), dimension, unit});
}
} // namespace Facetlang
