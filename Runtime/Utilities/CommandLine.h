#pragma once

#include <string>

// "--option=value" means "--option value" to every program of the project.
// Splits an argument of that form: the option stays in `argument`, the text
// after the first '=' goes to `value`. Returns whether there was one.
inline bool SplitAttachedOptionValue(std::string& argument, std::string& value)
{
    const size_t equals = argument.find('=');
    if (argument.compare(0, 2, "--") != 0 || equals == std::string::npos)
        return false;
    value = argument.substr(equals + 1);
    argument.erase(equals);
    return true;
}
