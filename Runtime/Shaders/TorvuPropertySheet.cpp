/*
 * Moves shader and material values between the saved sheet and the shader language's own sheets.
 * Declared defaults flow in through AddProperties, which only fills gaps, and saved values flow
 * out through AssignDefinedPropertiesTo, which goes by the names the target already holds.
 * CullUnusedProperties and Validate remove texture bindings, or just their texture references,
 * that do not fit what the shader declares. All of this works on the same three maps, keyed by
 * property name.
 */
#include "Runtime/Shaders/TorvuPropertySheet.h"

#include <vector>

#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/Graphics/Texture.h"

void TorvuPropertySheet::AddProperties(const Facetlang::PropertySheet& source)
{
    // insert leaves an existing key alone: a saved 0.5 survives a declared default of 1.
    for (const Facetlang::PropertySheet::Floats::value_type& entry : source.GetFloatsMap())
        m_Floats.insert(FloatMap::value_type(entry.first, entry.second));

    for (const Facetlang::PropertySheet::Vectors::value_type& entry : source.GetVectorsMap())
    {
        const Vector4f& v = entry.second;
        m_Colors.insert(ColorMap::value_type(entry.first, ColorRGBAf(v.x, v.y, v.z, v.w)));
    }

    for (const Facetlang::PropertySheet::TexEnvs::value_type& entry : source.GetTexEnvsMap())
    {
        if (m_TexEnvs.find(entry.first) != m_TexEnvs.end())
            continue;
        const Facetlang::TexEnv& env = *entry.second.texEnv;
        const Matrix4x4f& matrix = env.GetMatrix();
        TorvuTexEnv saved;
        saved.m_Texture.SetInstanceID(env.GetTextureID());
        // The placement sits in the texture matrix: elements 0 and 5 are the x and y scale, 12 and
        // 13 the translation. A matrix that scales x by 2 and shifts it by 0.25 is saved as scale
        // (2, 1) and offset (0.25, 0).
        saved.m_Scale = Vector2f(matrix[0], matrix[5]);
        saved.m_Offset = Vector2f(matrix[12], matrix[13]);
        m_TexEnvs.insert(TexEnvMap::value_type(entry.first, saved));
    }
}

void TorvuPropertySheet::AddProperties(const TorvuPropertySheet& source)
{
    // When several sources are merged in turn, the first one to bring a name decides its value.
    for (const FloatMap::value_type& entry : source.m_Floats)
        m_Floats.insert(entry);
    for (const ColorMap::value_type& entry : source.m_Colors)
        m_Colors.insert(entry);
    for (const TexEnvMap::value_type& entry : source.m_TexEnvs)
        m_TexEnvs.insert(entry);
}

void TorvuPropertySheet::CullUnusedProperties(const Facetlang::PropertySheet& source)
{
    const Facetlang::PropertySheet::TexEnvs& declared = source.GetTexEnvsMap();
    for (TexEnvMap::iterator i = m_TexEnvs.begin(); i != m_TexEnvs.end();)
    {
        // erase returns the iterator after the removed entry. Stepping the erased one would be
        // undefined, so the increment belongs to the other branch alone.
        if (declared.find(i->first) == declared.end())
            i = m_TexEnvs.erase(i);
        else
            ++i;
    }
}

bool TorvuPropertySheet::Validate(const Facetlang::PropertySheet& source)
{
    bool cleared = false;
    for (const Facetlang::PropertySheet::TexEnvs::value_type& entry : source.GetTexEnvsMap())
    {
        const int dimension = entry.second.texEnv->GetDimension();
        if (dimension == Facetlang::kTexDimAny)
            continue;
        TexEnvMap::iterator saved = m_TexEnvs.find(entry.first);
        if (saved == m_TexEnvs.end())
            continue;
        Texture* texture = saved->second.m_Texture;
        if (texture != nullptr && static_cast<int>(texture->GetDimension()) != dimension)
        {
            // Only the reference goes. Scale and offset stay in the entry, and
            // AssignDefinedPropertiesTo still applies them.
            saved->second.m_Texture.SetInstanceID(0);
            cleared = true;
        }
    }
    return cleared;
}

void TorvuPropertySheet::AssignDefinedPropertiesTo(Facetlang::PropertySheet& target)
{
    for (const Facetlang::PropertySheet::Floats::value_type& entry : target.GetFloatsMap())
    {
        // Writing through the pointer adds no entry, so this map can be walked directly, and the
        // name looked up comes from that same map.
        FloatMap::const_iterator saved = m_Floats.find(entry.first);
        if (saved != m_Floats.end())
            *target.FindFloat(entry.first) = saved->second;
    }

    // The names are taken first: assigning a rectangle texture adds its
    // "_TexelSize" vector to the map being walked.
    std::vector<Facetlang::FastPropertyName> names;
    for (const Facetlang::PropertySheet::Vectors::value_type& entry : target.GetVectorsMap())
        names.push_back(entry.first);
    for (const Facetlang::FastPropertyName& name : names)
    {
        ColorMap::const_iterator saved = m_Colors.find(name);
        if (saved != m_Colors.end())
            target.SetVector(name, saved->second.r, saved->second.g, saved->second.b, saved->second.a);
    }

    names.clear();
    for (const Facetlang::PropertySheet::TexEnvs::value_type& entry : target.GetTexEnvsMap())
        names.push_back(entry.first);
    for (const Facetlang::FastPropertyName& name : names)
    {
        TexEnvMap::const_iterator saved = m_TexEnvs.find(name);
        if (saved == m_TexEnvs.end())
            continue;
        const TorvuTexEnv& env = saved->second;
        Texture* texture = env.m_Texture;
        if (texture != nullptr)
        {
            target.SetTextureWithPlacement(name, texture, env.m_Scale.x, env.m_Scale.y, env.m_Offset.x, env.m_Offset.y);
            continue;
        }
        // A saved texture that is gone binds nothing, but its placement still
        // applies to whatever the stage falls back to.
        target.SetTexture(name, nullptr);
        target.SetTextureOffset(name, env.m_Offset.x, env.m_Offset.y);
        target.SetTextureScale(name, env.m_Scale.x, env.m_Scale.y);
    }
}
