#pragma once

#include <cstdint>
#include <map>
#include <string>

// The values of the preference store and their file text (PlayerPrefs.h
// describes the format).
struct PlayerPrefValue
{
    enum Type
    {
        kInt,
        kFloat,
        kString
    };

    Type type = kString;
    int32_t intValue = 0;
    float floatValue = 0.0F;
    std::string stringValue;

    // What every read starts from: the string, or the number's decimal text.
    std::string ToText() const;
};

typedef std::map<std::string, PlayerPrefValue> PlayerPrefMap;

// Reads a store file. Lines that can't be read are skipped and counted; a
// file without the header reads as empty. False only for a wrong header.
bool ParsePlayerPrefs(const std::string& text, PlayerPrefMap& values, int& skippedLines);
std::string WritePlayerPrefs(const PlayerPrefMap& values);

// The text conversions of reads across types.
// Leading blanks, an optional sign and decimal digits, up to the first other
// character; 0 without digits; clamped to the 32-bit range.
int32_t PlayerPrefTextToInt(const std::string& text);
// Leading blanks and a decimal number (or inf, nan), up to the first other
// character; 0 without one.
float PlayerPrefTextToFloat(const std::string& text);
// The shortest decimal text that reads back as the same float.
std::string PlayerPrefFloatToText(float value);
