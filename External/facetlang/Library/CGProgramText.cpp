/*
 * Derives a script class name from the stored program text.
 */
#include "External/facetlang/Library/CGProgramText.h"

#include "Runtime/Utilities/PathNameUtility.h"

std::string CGProgramText::GetScriptClassName() const
{
    return GetLastPathNameComponent(m_Text);
}
