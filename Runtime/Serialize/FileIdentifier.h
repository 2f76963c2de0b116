#pragma once

#include <cstdint>
#include <string>

// One entry of a serialized file's table of external files: references with
// local file index n point into external entry n (counting from 1). Only the
// path name takes part in resolving a reference; the rest is carried along so
// that a file written back keeps what it was given.
struct FileIdentifier
{
    FileIdentifier()
        : type(0)
    {
        guid[0] = guid[1] = guid[2] = guid[3] = 0;
    }
    explicit FileIdentifier(const std::string& path)
        : pathName(path)
        , type(0)
    {
        guid[0] = guid[1] = guid[2] = guid[3] = 0;
    }

    std::string pathName;
    std::int32_t type;
    std::uint32_t guid[4];
    std::string extraName;
};
