#pragma once

#include <string>

namespace iphone
{
// The device strings scripts may read, each read once and kept.
//
// The unique identifier never gives away the machine's own identifier: it is
// the SHA-256 (lower-case hex) of kDeviceIdentifierSalt followed by the
// contents of /etc/machine-id (or /var/lib/dbus/machine-id) with surrounding
// blanks removed. The same machine always gives the same identifier, and it
// can't be traced back or matched with what other programs report. Empty when
// the machine has no identifier.
const char* GetDeviceUniqueIdentifier();
// The host name, the machine's architecture, the kernel's name and release.
const char* GetDeviceName();
const char* GetDeviceModel();
const char* GetDeviceSystemName();
const char* GetDeviceSystemVersion();

// Whether the screen may dim and lock while the game is idle; the shell keeps
// the screen saver off while this is false.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// Where the machine identifier is read from (tests use a file of their own);
// empty restores the system files. Forgets the cached identifier.
void SetMachineIDPath(const std::string& path);
} // namespace iphone

extern const char* const kDeviceIdentifierSalt;
