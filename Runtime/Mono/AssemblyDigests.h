#pragma once

#include <map>
#include <string>

// The SHA-256 digests of the assemblies of a data folder, which the data
// builder records beside them so that the player hands the runtime only the
// bytes that were built: the runtime's metadata decoder trusts what it reads,
// and a damaged assembly crashes it.
//
// The file is in the format of `sha256sum`: one line per assembly, 64
// lower-case hexadecimal digits, two spaces and the file name (no folder), so
// `sha256sum -c AssemblyDigests.txt` in the data folder checks it too. A data
// folder without the file is not checked (folders made by hand or by tests);
// with the file, an assembly of the folder that it does not list is refused.
extern const char* const kAssemblyDigestsFileName; // "AssemblyDigests.txt"

// The file's line for one assembly.
std::string AssemblyDigestLine(const std::string& fileName, const std::string& bytes);

class AssemblyDigests
{
public:
    // Reads the digest file of `folder`. Without the file the digests are
    // absent and the result is true; a file that cannot be read or is not in
    // the format above gives false with the reason, and the digests refuse
    // every assembly.
    bool Load(const std::string& folder, std::string& error);
    void Clear();

    bool IsPresent() const { return m_Present; }
    // The file was there but could not be used.
    bool IsDamaged() const { return m_Damaged; }

    // Whether `bytes`, read from the data folder's `fileName`, may go to the
    // runtime; otherwise false with the reason.
    bool Check(const std::string& fileName, const std::string& bytes, std::string& reason) const;

private:
    bool m_Present = false;
    bool m_Damaged = false;
    std::map<std::string, std::string> m_Digests;
};
