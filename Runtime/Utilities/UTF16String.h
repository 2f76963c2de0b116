#pragma once

#include <cstdint>

// UTF-16 text on its way to or from the managed runtime. A borrowed view must
// not outlive the characters it points at; a copy always owns its own buffer.
// The text is not terminated.
class UTF16String
{
public:
    UTF16String();
    // Borrows: nothing is copied and nothing is freed. Null text or a length
    // of 0 or less gives an empty string.
    UTF16String(const uint16_t* borrowedText, int length);

    // MANAGED-STRING SEAM: the constructor from a managed string goes here once
    // the embedded runtime exists. It borrows the string's characters and
    // length (owns = false); a null or empty string gives text null, length 0.

    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    uint16_t* text;
    int length;
    bool owns;

private:
    void CopyFrom(const UTF16String& other);
    void Release();
};
