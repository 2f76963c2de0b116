/*
 * Implements a text asset: replacing its script marks it dirty, and serialization covers the base
 * class, the text and the path.
 */
#include "Runtime/Mono/TextAsset.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"

TextAsset::TextAsset(ObjectCreationMode mode)
    : NamedObject(mode)
{
}

TextAsset::~TextAsset()
{
}

bool TextAsset::SetScript(const std::string& text)
{
    m_Script = text;
    SetDirty();
    return true;
}

std::string TextAsset::GetScriptClassName() const
{
    return std::string();
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the field order in serialized data, independent of the members'
    // declaration order.
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

IMPLEMENT_CLASS(TextAsset, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
