#pragma once

#include <string>

// What a CGProgram asset adds to a text asset: one text held in memory only
// (never serialized; the asset serializes exactly as a text asset). The
// engine object itself derives from TextAsset, which lives with the scripting
// runtime above this library, so it is declared there and holds one of these.
class CGProgramText
{
public:
    enum
    {
        kClassID = 109,
        kBaseClassID = 49
    };
    static const char* GetClassName() { return "CGProgram"; }

    void SetText(const std::string& text) { m_Text = text; }
    const std::string& GetText() const { return m_Text; }
    // The last path component of the text; empty until a text is set.
    std::string GetScriptClassName() const;

private:
    std::string m_Text;
};
