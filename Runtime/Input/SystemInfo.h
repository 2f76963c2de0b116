#pragma once

#include <string>

// Facts about the machine for scripts.
namespace systeminfo
{
int GetProcessorCount();
// Physical memory in megabytes.
int GetPhysicalMemoryMB();
// The processor's model name, or its architecture when the system won't say.
std::string GetProcessorType();
// The system's name and release, such as "Linux 6.1.0-18-amd64".
std::string GetOperatingSystem();
} // namespace systeminfo
