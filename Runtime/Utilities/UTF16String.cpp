/*
 * A UTF-16 string that either borrows the caller's text or holds its own array, with owns deciding
 * whether Release deletes it. Copying a non-empty string allocates a new array even when the
 * source only borrows, so the copy does not depend on the source's text staying alive.
 */
#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

UTF16String::UTF16String()
    : text(nullptr)
    , length(0)
    , owns(false)
{
}

UTF16String::UTF16String(const uint16_t* borrowedText, int borrowedLength)
    : text(nullptr)
    , length(0)
    , owns(false)
{
    if (borrowedText != nullptr && borrowedLength > 0)
    {
        // Borrowed text is never written through this object.
        text = const_cast<uint16_t*>(borrowedText);
        length = borrowedLength;
    }
}

UTF16String::UTF16String(const UTF16String& other)
    : text(nullptr)
    , length(0)
    , owns(false)
{
    CopyFrom(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // Without this test, self-assignment would release the text before copying it.
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    length = other.length;
    if (other.length > 0 && other.text != nullptr)
    {
        text = new uint16_t[other.length];
        // length counts 16-bit units, not bytes, and no terminator is added.
        std::memcpy(text, other.text, sizeof(uint16_t) * static_cast<size_t>(other.length));
        owns = true;
    }
    else
    {
        length = 0;
        text = nullptr;
        owns = false;
    }
}

void UTF16String::Release()
{
    if (owns)
        delete[] text;
    text = nullptr;
    length = 0;
    owns = false;
}
