#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-256 (FIPS 180-4), for identifiers that must not give away what they
// were made from.
class Sha256
{
public:
    Sha256();
    void Update(const void* data, size_t size);
    void Update(const std::string& text) { Update(text.data(), text.size()); }
    // The digest; the object must not be updated afterwards.
    void Finish(uint8_t digest[32]);

    // Lower-case hexadecimal digest of the text.
    static std::string HexDigest(const std::string& text);
    // Lower-case hexadecimal form of a finished digest.
    static std::string ToHex(const uint8_t digest[32]);

    // Whether blocks are hashed with the processor's SHA instructions, where
    // it has them (the default). Tests switch them off to compare the two
    // ways; returns whether the processor has them.
    static bool AllowProcessorInstructions(bool allowed);

private:
    void ProcessBlocks(const uint8_t* blocks, size_t count);

    uint32_t m_State[8];
    uint64_t m_Length;
    uint8_t m_Buffer[64];
    size_t m_Buffered;
};
