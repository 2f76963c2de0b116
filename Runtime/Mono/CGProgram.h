#pragma once

#include <string>

#include "External/facetlang/Library/CGProgramText.h"
#include "Runtime/Mono/TextAsset.h"

// A GPU program's source as an asset. What it adds to a text asset, its text
// (CGProgramText), is held in memory only: the asset stores and loads exactly
// the fields of a text asset, under the text asset's transfer.
class CGProgram : public TextAsset
{
    REGISTER_DERIVED_CLASS(CGProgram, TextAsset)
public:
    explicit CGProgram(ObjectCreationMode mode);
    virtual ~CGProgram();

    // The last path component of the in-memory text; empty until it is set.
    virtual std::string GetScriptClassName() const override;

    void SetCGProgram(const std::string& text) { m_CGProgram.SetText(text); }
    const std::string& GetCGProgram() const { return m_CGProgram.GetText(); }

private:
    CGProgramText m_CGProgram;
};
