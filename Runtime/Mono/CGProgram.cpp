/*
 * Implements a text asset whose script class name comes from the separate in-memory program text.
 */
#include "Runtime/Mono/CGProgram.h"

// Checked at compile time, so mismatched class IDs stop the build.
static_assert(static_cast<int>(CGProgramText::kClassID) == static_cast<int>(ClassID_CGProgram),
              "the shader language and the class table disagree on CGProgram");
static_assert(static_cast<int>(CGProgramText::kBaseClassID) == static_cast<int>(ClassID_TextAsset),
              "CGProgram derives from TextAsset");

CGProgram::CGProgram(ObjectCreationMode mode)
    : TextAsset(mode)
{
}

CGProgram::~CGProgram()
{
}

std::string CGProgram::GetScriptClassName() const
{
    return m_CGProgram.GetScriptClassName();
}

IMPLEMENT_CLASS(CGProgram, nullptr, nullptr)
