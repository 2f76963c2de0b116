#pragma once

#include <map>

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Shaders/FastPropertyNameSerialize.h"

class Texture;
namespace Facetlang
{
class PropertySheet;
}

// The property values a shader or a material was saved with: floats, colours
// and texture bindings by property name, never matrices. The live sheet that
// passes read (Facetlang::PropertySheet) is built from these.
class TorvuPropertySheet
{
public:
    // A saved texture binding: the texture and its coordinate placement.
    struct TorvuTexEnv
    {
        DECLARE_SERIALIZE(TorvuTexEnv)

        TorvuTexEnv()
            : m_Scale(1.0F, 1.0F)
            , m_Offset(0.0F, 0.0F)
        {
        }

        Vector2f m_Scale;
        Vector2f m_Offset;
        PPtr<Texture> m_Texture;
    };

    typedef Facetlang::FastPropertyName Name;
    typedef std::map<Name, TorvuTexEnv> TexEnvMap;
    typedef std::map<Name, float> FloatMap;
    typedef std::map<Name, ColorRGBAf> ColorMap;

    DECLARE_SERIALIZE(TorvuPropertySheet)

    TorvuPropertySheet() = default;

    // Adds every float, vector and texture environment of the parsed sheet
    // whose name this sheet lacks; saved values are never changed.
    void AddProperties(const Facetlang::PropertySheet& source);
    // The same from another saved sheet, copying values whole.
    void AddProperties(const TorvuPropertySheet& source);
    // Drops texture bindings whose name the parsed sheet has no texture
    // environment for. Floats and colours stay.
    void CullUnusedProperties(const Facetlang::PropertySheet& source);
    // Clears saved textures whose dimension differs from the one the parsed
    // sheet declares (properties declared "any" are left alone); true when
    // any was cleared.
    bool Validate(const Facetlang::PropertySheet& source);
    // Copies the saved values into the live sheet for the names it holds.
    void AssignDefinedPropertiesTo(Facetlang::PropertySheet& target);

    void Clear()
    {
        m_TexEnvs.clear();
        m_Floats.clear();
        m_Colors.clear();
    }

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

template<class TransferFunction>
void TorvuPropertySheet::TorvuTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template<class TransferFunction>
void TorvuPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_TexEnvs, "m_TexEnvs");
    transfer.Transfer(m_Floats, "m_Floats");
    transfer.Transfer(m_Colors, "m_Colors");
}
