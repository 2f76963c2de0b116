/*
 * Translates between numeric key codes and key names through two maps. SetupKeyNameMapping fills
 * the code-to-name map range by range and then inverts it into the name-to-code map. Both lookups
 * run it first, so callers need no setup of their own.
 */
#include "Runtime/Input/KeyNames.h"

#include <cstdio>
#include <map>

namespace
{
typedef std::map<int, std::string> KeyToName;
typedef std::map<std::string, int> NameToKey;

// A function-local static is built on first use, so a lookup made during static initialisation
// elsewhere still finds a constructed map.
KeyToName& GetKeyToName()
{
    static KeyToName table;
    return table;
}

NameToKey& GetNameToKey()
{
    static NameToKey table;
    return table;
}

bool gKeyNamesSetUp = false;

// names[i] belongs to firstCode + i, so the order of each array is the order of the codes, and
// count must not exceed the array's length.
void AddNames(int firstCode, const char* const* names, int count)
{
    for (int i = 0; i < count; i++)
        GetKeyToName()[firstCode + i] = names[i];
}

// snprintf cuts the text at 63 characters; the longest name built here, "joystick 9 button 19",
// has 20.
std::string FormatNumbered(const char* format, int a)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, a);
    return buffer;
}

std::string FormatNumbered(const char* format, int a, int b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}
} // namespace

void SetupKeyNameMapping()
{
    if (gKeyNamesSetUp)
        return;
    gKeyNamesSetUp = true;

    KeyToName& keyToName = GetKeyToName();

    // These codes are scattered, so names and codes are paired by index and both arrays must keep
    // seven entries in the same order.
    static const char* const kControl[] = {"backspace", "tab", "clear", "return", "pause", "escape", "space"};
    static const int kControlCodes[] = {8, 9, 12, 13, 19, 27, 32};
    for (int i = 0; i < 7; i++)
        keyToName[kControlCodes[i]] = kControl[i];

    // This covers 33 to 36 and the next block starts at 38, so code 37 has no name.
    static const char* const kPunctuation1[] = {"!", "\"", "#", "$"};
    AddNames(33, kPunctuation1, 4);
    static const char* const kPunctuation2[] = {"&", "'", "(", ")", "*", "+", ",", "-", ".", "/"};
    AddNames(38, kPunctuation2, 10);
    for (int digit = 0; digit <= 9; digit++)
        keyToName[48 + digit] = std::string(1, static_cast<char>('0' + digit));
    // The block ends at 64. Codes 65 to 90 stay unnamed, so StringToKey("A") gives 0 while "a"
    // gives 97.
    static const char* const kPunctuation3[] = {":", ";", "<", "=", ">", "?", "@"};
    AddNames(58, kPunctuation3, 7);
    static const char* const kPunctuation4[] = {"[", "\\", "]", "^", "_", "`"};
    AddNames(91, kPunctuation4, 6);
    for (int letter = 0; letter < 26; letter++)
        keyToName[97 + letter] = std::string(1, static_cast<char>('a' + letter));
    keyToName[127] = "delete";

    for (int n = 0; n <= 95; n++)
        keyToName[160 + n] = FormatNumbered("world %d", n);

    // The brackets keep keypad names apart from the digit row: "5" is code 53, "[5]" is 261.
    for (int digit = 0; digit <= 9; digit++)
        keyToName[256 + digit] = FormatNumbered("[%d]", digit);
    static const char* const kKeypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
    AddNames(266, kKeypad, 7);

    static const char* const kNavigation[] = {"up",   "down", "right",   "left",     "insert",
                                              "home", "end",  "page up", "page down"};
    AddNames(273, kNavigation, 9);
    // Starting at n = 1 puts f1 at 282, right after "page down" at 281, and f15 at 296.
    for (int n = 1; n <= 15; n++)
        keyToName[281 + n] = FormatNumbered("f%d", n);

    // The 23 names fill 300 to 322, just below the first mouse button.
    static const char* const kModifiers[] = {"numlock",    "caps lock",    "scroll lock", "right shift", "left shift",
                                             "right ctrl", "left ctrl",    "right alt",   "left alt",    "right cmd",
                                             "left cmd",   "left super",   "right super", "alt gr",      "compose",
                                             "help",       "print screen", "sys req",     "break",       "menu",
                                             "power",      "euro",         "undo"};
    AddNames(300, kModifiers, 23);

    for (int button = 0; button <= 6; button++)
        keyToName[kMouseButtonKeyCode + button] = FormatNumbered("mouse %d", button);

    for (int button = 0; button < 20; button++)
        keyToName[kJoystickButtonKeyCode + button] = FormatNumbered("joystick button %d", button);
    // Each joystick takes 20 codes after the block without a joystick number: joystick 1 starts at
    // 350, and joystick 9 button 19 is 330 + 180 + 19 = 529, the last key code.
    for (int joystick = 1; joystick <= 9; joystick++)
    {
        for (int button = 0; button < 20; button++)
            keyToName[kJoystickButtonKeyCode + 20 * joystick + button] =
                FormatNumbered("joystick %d button %d", joystick, button);
    }

    NameToKey& nameToKey = GetNameToKey();
    nameToKey.clear();
    // The names above are all different, so each one maps back to its own code. With a duplicate,
    // the higher code would win, because the map is walked in ascending order.
    for (KeyToName::const_iterator i = keyToName.begin(); i != keyToName.end(); ++i)
        nameToKey[i->second] = i->first;
}

int StringToKey(const std::string& name)
{
    SetupKeyNameMapping();
    NameToKey::const_iterator found = GetNameToKey().find(name);
    return found != GetNameToKey().end() ? found->second : 0;
}

std::string KeyToString(int code)
{
    SetupKeyNameMapping();
    // find is used rather than operator[], which would add an empty entry for an unknown code.
    KeyToName::const_iterator found = GetKeyToName().find(code);
    return found != GetKeyToName().end() ? found->second : std::string();
}
