#pragma once

#include <map>
#include <string>

// The SHA-256 digests of files of one folder, recorded beside them by the data
// builder so that the player takes only the bytes that were built: the file
// readers check what they read, but a flipped value inside an object is still
// valid data, and the runtime's assembly reader trusts what it reads.
//
// The list is in the format of `sha256sum`: one line per file, 64 lower-case
// hexadecimal digits, two spaces and the file name (no folder), so
// `sha256sum -c <list>` in the folder checks it too. A folder without the list
// is not checked (folders made by hand or by tests); with the list, a file of
// the folder that it does not list is refused.
class DigestList
{
public:
    // `listName` is the list's file name in the folder; it names the list in
    // the reasons given.
    explicit DigestList(const std::string& listName);

    // Reads the list from `folder`. Without the list the digests are absent
    // and the result is true; a list that cannot be read or is not in the
    // format above gives false with the reason, and then refuses every file.
    bool Load(const std::string& folder, std::string& error);
    void Clear();

    bool IsPresent() const { return m_Present; }
    // The list was there but could not be used.
    bool IsDamaged() const { return m_Damaged; }
    const std::string& GetListName() const { return m_ListName; }

    // Whether `bytes`, read from the folder's `fileName`, match the list;
    // otherwise false with the reason.
    bool Check(const std::string& fileName, const std::string& bytes, std::string& reason) const;
    // The same for bytes whose lower-case hexadecimal SHA-256 digest is
    // `hexDigest`, hashed by the caller.
    bool CheckDigest(const std::string& fileName, const std::string& hexDigest, std::string& reason) const;

private:
    std::string m_ListName;
    bool m_Present = false;
    bool m_Damaged = false;
    std::map<std::string, std::string> m_Digests;
};

// The list's line for one file.
std::string DigestLine(const std::string& fileName, const std::string& bytes);
