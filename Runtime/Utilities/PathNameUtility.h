#pragma once

#include <string>

// Paths are byte strings separated by "/". Nothing here converts separators or
// folds case, except StartsWithPath.

// Joins with exactly one "/" at the joint; an empty side yields the other.
std::string AppendPathName(const std::string& pathName, const std::string& append);

// The text after the last "/", or the whole path when it has none.
std::string GetLastPathNameComponent(const std::string& pathName);

// The text before the last "/", or empty when it has none.
std::string DeleteLastPathNameComponent(const std::string& pathName);

// Strips the extension of the last component only: "dir.old/file" stays as it is.
std::string DeletePathNameExtension(const std::string& pathName);

// Case-insensitive, and only at component boundaries: "AssetsX" does not
// start with "Assets".
bool StartsWithPath(const std::string& path, const std::string& prefix);
