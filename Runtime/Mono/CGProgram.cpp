#include "Runtime/Mono/CGProgram.h"

static_assert(CGProgramText::kClassID == ClassID_CGProgram,
              "the shader language and the class table disagree on CGProgram");
static_assert(CGProgramText::kBaseClassID == ClassID_TextAsset, "CGProgram derives from TextAsset");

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
