#pragma once

#include <string>

#include "Runtime/Utilities/DigestList.h"

// The SHA-256 digests of the assemblies of a data folder and of their debug
// symbols, which the data builder records beside them so that the player
// hands the runtime only the bytes that were built: the runtime's metadata
// decoder trusts what it reads, and a damaged assembly crashes it. The list's
// format and rules are DigestList's.
extern const char* const kAssemblyDigestsFileName; // "AssemblyDigests.txt"

// The file's line for one assembly.
std::string AssemblyDigestLine(const std::string& fileName, const std::string& bytes);

class AssemblyDigests : public DigestList
{
public:
    AssemblyDigests();
};
