/*
 * Checks file contents against SHA-256 digests recorded in a list file, one line per file name.
 * Load reads the list and leaves one of three states for the checks: without a list every file
 * passes, with a damaged one every file fails, and with a good one a file passes only if its name
 * is recorded with the same digest. DigestLine builds a line in the form Load parses.
 */
#include "Runtime/Utilities/DigestList.h"

#include <cerrno>
#include <cstring>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Sha256.h"

namespace
{
// A line per file of a data folder; anything much larger is not such a list.
const std::int64_t kMaxDigestFileSize = 64 * 1024;
const size_t kHexDigestLength = 64;

bool IsLowerHex(const std::string& text)
{
    for (char c : text)
    {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}
} // namespace

std::string DigestLine(const std::string& fileName, const std::string& bytes)
{
    return Sha256::HexDigest(bytes) + "  " + fileName + "\n";
}

DigestList::DigestList(const std::string& listName)
    : m_ListName(listName)
{
}

void DigestList::Clear()
{
    m_Present = false;
    m_Damaged = false;
    m_Digests.clear();
}

bool DigestList::Load(const std::string& folder, std::string& error)
{
    Clear();
    const std::string path = AppendPathName(folder, m_ListName);
    const FileReadCheck check = CheckFileReadable(path);
    if (check.problem == kFileMissing)
        return true;

    m_Present = true;
    // Damage is assumed until the last line has parsed, so each failing return below leaves a list
    // that refuses every file instead of one that counts as absent.
    m_Damaged = true;
    std::string text;
    switch (check.problem)
    {
    case kFileReadable:
        if (check.size > kMaxDigestFileSize)
        {
            error = path + " is larger than " + std::to_string(kMaxDigestFileSize) + " bytes";
            return false;
        }
        if (!ReadStringFromFile(&text, path))
        {
            error = path + " could not be read";
            return false;
        }
        break;
    case kFileIsDirectory: error = path + " is a directory"; return false;
    case kFileNotRegular: error = path + " is not a regular file"; return false;
    default: error = path + " could not be read: " + strerror(check.error); return false;
    }

    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size())
    {
        lineNumber++;
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // Without a final line feed, end is the text's size and start lands one past it, which
        // ends the loop. A blank line is not skipped; it fails the length test below.
        start = end + 1;
        // "<digest>  <name>", the name without a folder.
        const std::string digest = line.substr(0, kHexDigestLength);
        const std::string name = line.size() > kHexDigestLength + 2 ? line.substr(kHexDigestLength + 2) : "";
        // A line needs at least 67 characters: 64 of digest, two spaces and one of name. The
        // length is tested first because compare throws when its position lies past the line's
        // end.
        if (line.size() <= kHexDigestLength + 2 || !IsLowerHex(digest) ||
            line.compare(kHexDigestLength, 2, "  ") != 0 || name.find('/') != std::string::npos ||
            m_Digests.count(name) != 0)
        {
            error = path + " line " + std::to_string(lineNumber) + " is not a digest and a file name";
            m_Digests.clear();
            return false;
        }
        m_Digests[name] = digest;
    }
    m_Damaged = false;
    return true;
}

bool DigestList::Check(const std::string& fileName, const std::string& bytes, std::string& reason) const
{
    // Saves hashing the contents when there is no list to compare with.
    if (!m_Present)
        return true;
    return CheckDigest(fileName, Sha256::HexDigest(bytes), reason);
}

bool DigestList::CheckDigest(const std::string& fileName, const std::string& hexDigest, std::string& reason) const
{
    if (!m_Present)
        return true;
    if (m_Damaged)
    {
        reason = m_ListName + " could not be read";
        return false;
    }
    std::map<std::string, std::string>::const_iterator recorded = m_Digests.find(fileName);
    if (recorded == m_Digests.end())
    {
        reason = "no digest recorded in " + m_ListName;
        return false;
    }
    // Compared as text: Load accepts only lower-case digests, so one with upper-case letters never
    // matches.
    if (hexDigest != recorded->second)
    {
        reason = "its contents do not match the digest recorded in " + m_ListName;
        return false;
    }
    return true;
}
