#pragma once

#include <string>

// Linux has no application bundle: the application path is the folder that
// holds the executable (or whatever the shell was told on its command line),
// and the application folder is the one that holds that.

// The shell calls this once at start-up, before anything asks for the path.
void SetApplicationPath(const std::string& path);

// Falls back to the folder of /proc/self/exe when the shell set nothing. Fixed
// on the first call.
std::string GetApplicationPath();

// DeleteLastPathNameComponent (GetApplicationPath ()).
std::string GetApplicationFolder();
