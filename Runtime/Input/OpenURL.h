#pragma once

#include <string>

// Hands an address to the desktop, which opens it in the user's own browser or
// mail program. Only http, https and mailto addresses go out, and the opener
// program is started directly with the address as its one argument: no shell
// ever sees the text, so nothing in it can run as a command. Anything else is
// refused with a warning and opens nothing. True when the opener was started.
bool OpenURL(const std::string& url);

// http://host..., https://host... or mailto:..., without blanks or control
// characters, at most 8192 bytes.
bool IsOpenableURL(const std::string& url);

// The program that opens addresses, looked up on PATH unless it holds a slash
// ("xdg-open" by default; empty restores it).
void SetURLOpenerProgram(const std::string& program);
const std::string& GetURLOpenerProgram();

// Replaces starting a program altogether while installed
// (Runtime/Utilities/Hooks.h): gets every address that passed the checks.
typedef bool URLOpenerFunction(const std::string& url);
struct URLOpenerHooks
{
    URLOpenerFunction* openURL;
};

// Collects opener processes that have finished; `wait` waits for all of them.
// Returns how many are still running.
int ReapURLOpeners(bool wait);
