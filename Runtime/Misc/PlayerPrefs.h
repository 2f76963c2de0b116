#pragma once

#include <string>

// A flat store of named integers, floats and strings that survives restarts.
//
// Any value reads as any type through its text: a number reads as its decimal
// text (floats in the shortest form that reads back exactly), GetInt takes the
// leading decimal integer of the text (0 when there is none; clamped to the
// 32-bit range), GetFloat the leading decimal number. Only a missing key gives
// the caller's default.
//
// The store lives in memory and is read from its file on first use; Sync
// writes the file (a temporary file renamed over the old one, so a crash never
// leaves half a file). The file is
//     <config folder>/<product name>/playerprefs
// where the config folder is $XDG_CONFIG_HOME, or ~/.config when that is not
// set; $TORVU_PREFS_DIR (absolute), when set, is the file's folder instead, so
// that test and benchmark runs never touch the user's own file. It is text: the line "TorvuPlayerPrefs 1", then one line per key,
//     <type>\t<key>\t<value>
// with type i (32-bit integer), f (float) or s (string), in key order, and
// backslash, tab, newline, carriage return and NUL in keys and strings written
// as \\ \t \n \r \0.
class PlayerPrefs
{
public:
    // Always true; the store has no limits of its own.
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0F);
    static std::string GetString(const std::string& key, const std::string& defaultValue = std::string());

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the store to its file now; false (with an error logged) when that
    // failed, in which case the old file is untouched.
    static bool Sync();

    // The folder of the store's file. Start-up names it after the product;
    // tests point it at a temporary folder. Changing it drops what was read
    // or set and not synced, and the next access reads the new file.
    static void SetProductName(const std::string& productName);
    static void SetStoreFolder(const std::string& folder);
    static const std::string& GetStoreFolder();
    static std::string GetStorePath();
    // $TORVU_PREFS_DIR when set; else $XDG_CONFIG_HOME (or ~/.config) joined
    // with the product name, made safe to use as one folder name.
    static std::string GetDefaultStoreFolder(const std::string& productName);

    // Forgets the memory copy, as a restart would; the next access reads the file.
    static void Reload();
};

// Preference keys the engine itself stores.
extern const char* const kGraphicsQuality;
extern const char* const kResolutionWidth;
extern const char* const kResolutionHeight;
extern const char* const kIsFullScreen;
