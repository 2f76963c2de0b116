/*
 * Reads the machine's identifier and names and hands them out as C strings. Everything lives in
 * one record, gDeviceSettings, filled on first request: the identifier as a hash, the names
 * together through ReadNames. The returned pointers lead into that record, so an identifier
 * pointer must not be kept across SetMachineIDPath, after which the next request replaces the
 * string.
 */
#include "Runtime/Input/DeviceSettings.h"

#include <sys/utsname.h>
#include <unistd.h>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Sha256.h"

// The trailing newline is hashed too; changing any byte here changes the identifiers that machines
// report.
const char* const kDeviceIdentifierSalt = "TorvuPlayer device identifier 1\n";

namespace
{
struct DeviceSettings
{
    std::string uniqueIdentifier;
    std::string name;
    std::string model;
    std::string systemName;
    std::string systemVersion;
    bool haveIdentifier = false;
    bool haveNames = false;
    bool idleTimerEnabled = true;
    std::string machineIDPath;
};

DeviceSettings gDeviceSettings;

// For " ab\n" first is 1 and last is 2, so substr(1, 2) gives "ab"; text of blanks alone gives an
// empty string.
std::string Trim(const std::string& text)
{
    const char* const kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string ReadMachineID()
{
    const char* const kSystemPaths[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    std::string text;
    // A path that was set is the only one tried: a missing or blank file there means no
    // identifier, without falling back to the system files.
    if (!gDeviceSettings.machineIDPath.empty())
        return ReadStringFromFile(&text, gDeviceSettings.machineIDPath) ? Trim(text) : std::string();
    for (const char* path : kSystemPaths)
    {
        if (ReadStringFromFile(&text, path) && !Trim(text).empty())
            return Trim(text);
    }
    return std::string();
}

void ReadNames()
{
    if (gDeviceSettings.haveNames)
        return;
    gDeviceSettings.haveNames = true;
    char host[256] = {};
    // One byte is held back because gethostname may leave a shortened name unterminated; the
    // zeroed last byte then ends it.
    if (gethostname(host, sizeof(host) - 1) == 0)
        gDeviceSettings.name = host;
    struct utsname system;
    if (uname(&system) == 0)
    {
        gDeviceSettings.model = system.machine;
        gDeviceSettings.systemName = system.sysname;
        gDeviceSettings.systemVersion = system.release;
    }
}
} // namespace

namespace iphone
{
const char* GetDeviceUniqueIdentifier()
{
    if (!gDeviceSettings.haveIdentifier)
    {
        // Set before reading, so that an empty result is kept as well and not looked up on each
        // call.
        gDeviceSettings.haveIdentifier = true;
        const std::string machineID = ReadMachineID();
        gDeviceSettings.uniqueIdentifier =
            machineID.empty() ? std::string() : Sha256::HexDigest(kDeviceIdentifierSalt + machineID);
    }
    return gDeviceSettings.uniqueIdentifier.c_str();
}

const char* GetDeviceName()
{
    ReadNames();
    return gDeviceSettings.name.c_str();
}

const char* GetDeviceModel()
{
    ReadNames();
    return gDeviceSettings.model.c_str();
}

const char* GetDeviceSystemName()
{
    ReadNames();
    return gDeviceSettings.systemName.c_str();
}

const char* GetDeviceSystemVersion()
{
    ReadNames();
    return gDeviceSettings.systemVersion.c_str();
}

bool IsIdleTimerEnabled()
{
    return gDeviceSettings.idleTimerEnabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    gDeviceSettings.idleTimerEnabled = enabled;
}

void SetMachineIDPath(const std::string& path)
{
    gDeviceSettings.machineIDPath = path;
    gDeviceSettings.haveIdentifier = false;
}
} // namespace iphone
