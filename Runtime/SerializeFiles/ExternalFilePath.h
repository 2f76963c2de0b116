#pragma once

#include <string>

// Paths of external files come out of serialized files and are untrusted.
// They may only name files of the data folder: relative, and never climbing
// out of it with "..". The persistent manager applies its one redirection
// ("library/torvu default resources" to the built-in resource file) before
// calling this, so the redirected path, which the engine itself chose, is not
// subject to these rules.

// True for a relative path, separated by "/", without ".." components; empty
// and absolute paths, drive letters and backslashes are false.
bool IsSafeDataFolderRelativePath(const std::string& pathName);

// dataFolder joined with pathName (its "." and empty components dropped) when
// pathName is safe; false, with resolved left as it was, otherwise.
bool ResolvePathInDataFolder(const std::string& pathName, const std::string& dataFolder, std::string& resolved);
