/*
 * Joins, splits and compares paths purely as strings, without looking at the file system. The
 * functions that split search backwards for the last separator and handle its absence apart, since
 * npos is no usable position.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/Word.h"

static const char kPathNameSeparator = '/';

std::string AppendPathName(const std::string& pathName, const std::string& append)
{
    if (pathName.empty())
        return append;
    if (append.empty())
        return pathName;

    const bool pathEndsWithSeparator = pathName.back() == kPathNameSeparator;
    const bool appendBeginsWithSeparator = append.front() == kPathNameSeparator;
    // Both sides bring a separator, so one is dropped: "a/" and "/b" give "a/b".
    if (pathEndsWithSeparator && appendBeginsWithSeparator)
        return pathName + append.substr(1);
    if (pathEndsWithSeparator || appendBeginsWithSeparator)
        return pathName + append;

    std::string result;
    result.reserve(pathName.size() + 1 + append.size());
    result += pathName;
    result += kPathNameSeparator;
    result += append;
    return result;
}

std::string GetLastPathNameComponent(const std::string& pathName)
{
    const std::string::size_type slash = pathName.rfind(kPathNameSeparator);
    if (slash == std::string::npos)
        return pathName;
    // A path that ends in a separator yields an empty string, as slash + 1 may equal the size.
    return pathName.substr(slash + 1);
}

std::string DeleteLastPathNameComponent(const std::string& pathName)
{
    const std::string::size_type slash = pathName.rfind(kPathNameSeparator);
    if (slash == std::string::npos)
        return std::string();
    return pathName.substr(0, slash);
}

std::string DeletePathNameExtension(const std::string& pathName)
{
    const std::string::size_type dot = pathName.rfind('.');
    if (dot == std::string::npos)
        return pathName;
    const std::string::size_type slash = pathName.rfind(kPathNameSeparator);
    // The last dot belongs to a folder name here, so the last component has no extension.
    if (slash != std::string::npos && dot < slash)
        return pathName;
    return pathName.substr(0, dot);
}

bool StartsWithPath(const std::string& path, const std::string& prefix)
{
    // Also keeps path[i] in range in the loop below.
    if (path.size() < prefix.size())
        return false;
    for (std::string::size_type i = 0; i < prefix.size(); ++i)
    {
        if (ToLower(path[i]) != ToLower(prefix[i]))
            return false;
    }
    // Reading path[prefix.size()] is in range, because equal sizes were accepted first. An empty
    // prefix matches every path.
    return path.size() == prefix.size() || prefix.empty() || path[prefix.size()] == kPathNameSeparator;
}
