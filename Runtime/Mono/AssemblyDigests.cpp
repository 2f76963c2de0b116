/*
 * Binds the general digest list to the assemblies' file name and forwards line formatting to
 * DigestLine.
 */
#include "Runtime/Mono/AssemblyDigests.h"

const char* const kAssemblyDigestsFileName = "AssemblyDigests.txt";

std::string AssemblyDigestLine(const std::string& fileName, const std::string& bytes)
{
    return DigestLine(fileName, bytes);
}

AssemblyDigests::AssemblyDigests()
    : DigestList(kAssemblyDigestsFileName)
{
}
