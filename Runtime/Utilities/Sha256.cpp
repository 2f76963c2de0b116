/*
 * Computes SHA-256 digests piece by piece. Update passes whole 64-byte blocks to ProcessBlocks and
 * holds any remainder in m_Buffer until later bytes complete it; Finish pads through the same
 * Update and then writes out the state. ProcessBlocks picks the processor's SHA instructions or
 * the portable code on each call. Both read and leave m_State in the same layout, so they can
 * alternate within one message.
 */
#include "Runtime/Utilities/Sha256.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define TORVU_SHA256_X86 1
#endif

namespace
{
// Indexed by round. The SHA path loads four neighbours at a time, starting at 4 * g, so both paths
// depend on this order.
const uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t RotateRight(uint32_t value, int bits)
{
    // bits must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
    // value.
    return (value >> bits) | (value << (32 - bits));
}

void ProcessBlockPortable(uint32_t state[8], const uint8_t block[64])
{
    uint32_t w[64];
    // Words are read high byte first whatever the host's byte order: bytes 01 02 03 04 give
    // 0x01020304.
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) | (uint32_t(block[4 * i + 2]) << 8) |
               uint32_t(block[4 * i + 3]);
    // Each new word is built from words up to 16 places back, so the schedule has to be filled in
    // ascending order.
    for (int i = 16; i < 64; i++)
    {
        const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; i++)
    {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        // The variables move along by one, last first, so that each is read before it is
        // overwritten; e needs the old d, and a comes last because b needs the old a.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, not replacing it, is what chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#if TORVU_SHA256_X86
// The processor's SHA extension: each SHA256RNDS2 does two rounds on the
// state held as ABEF and CDGH; SHA256MSG1 and SHA256MSG2 extend the message
// schedule four words at a time. The data files' digests are checked as they
// are opened, so this is on the start-up's and every level load's path.
__attribute__((target("sha,sse4.1,ssse3"))) void ProcessBlocksSha(uint32_t state[8], const uint8_t* data, size_t count)
{
    // Reverses the bytes inside each 32-bit lane, as message words are big-endian and x86 loads
    // are little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // The letters in the remarks below name the lanes from highest to lowest; the plain load gave
    // DCBA.
    tmp = _mm_shuffle_epi32(tmp, 0xB1);               // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B);         // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);      // CDGH

    for (; count > 0; count--, data += 64)
    {
        const __m128i savedAbef = state0;
        const __m128i savedCdgh = state1;
        __m128i words[4];
        for (int i = 0; i < 4; i++)
            words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);

        // Sixteen groups of four rounds; group g uses words[g % 4], finishes
        // the schedule of group g + 1 (from group 3 on) and starts that of
        // group g + 3 (up to group 12).
        for (int g = 0; g < 16; g++)
        {
            __m128i& current = words[g & 3];
            __m128i& previous = words[(g + 3) & 3];
            __m128i& next = words[(g + 1) & 3];
            __m128i message =
                _mm_add_epi32(current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * g])));
            // Does the first two rounds with the two low lanes of message. The result is the new
            // ABEF, while the old ABEF in state0 now serves as CDGH, so the two variables swap
            // roles until the second call swaps them back.
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            if (g >= 3 && g <= 14)
            {
                // Adds the words seven places back. In group 3, next is to become w[16] to w[19],
                // and the shifted pair supplies w[9] to w[12].
                next = _mm_add_epi32(next, _mm_alignr_epi8(current, previous, 4));
                next = _mm_sha256msg2_epu32(next, current);
            }
            // Brings the two high lanes down, where the next two rounds take their words from.
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
            // Must follow the step above, which still needs previous unchanged. In group 1 this
            // starts turning w[0] to w[3] into w[16] to w[19], which group 4 uses.
            if (g >= 1 && g <= 12)
                previous = _mm_sha256msg1_epu32(previous, current);
        }
        state0 = _mm_add_epi32(state0, savedAbef);
        state1 = _mm_add_epi32(state1, savedCdgh);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // ABEF
    // The halves go back as a to d and e to h, the order the portable code expects.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

// Asked of the processor itself: not every compiler's feature query knows
// the SHA extensions (clang 14's does not).
bool ProcessorHasSha()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Fails when the processor does not offer the requested leaf, which counts as having no SHA
    // support.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool ssse3 = (ecx & (1U << 9)) != 0;
    const bool sse41 = (ecx & (1U << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool sha = (ebx & (1U << 29)) != 0;
    // All three are required, because ProcessBlocksSha also uses SSSE3 and SSE4.1 shuffles and
    // blends.
    return sha && sse41 && ssse3;
}
#else
bool ProcessorHasSha()
{
    return false;
}
#endif

bool HasSha()
{
    // The processor is asked once; later calls reuse the answer.
    static const bool has = ProcessorHasSha();
    return has;
}
// Shared by all hash objects. Relaxed reads suffice in ProcessBlocks, since no other data is
// published through the flag.
std::atomic<bool> gShaAllowed{true};
} // namespace

bool Sha256::AllowProcessorInstructions(bool allowed)
{
    // Allowing the instructions does not force them: ProcessBlocks also checks HasSha.
    gShaAllowed = allowed;
    return HasSha();
}

Sha256::Sha256()
    : m_State{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
    , m_Length(0)
    , m_Buffer()
    , m_Buffered(0)
{
}

void Sha256::ProcessBlocks(const uint8_t* blocks, size_t count)
{
#if TORVU_SHA256_X86
    if (HasSha() && gShaAllowed.load(std::memory_order_relaxed))
    {
        ProcessBlocksSha(m_State, blocks, count);
        return;
    }
#endif
    for (size_t i = 0; i < count; i++)
        ProcessBlockPortable(m_State, blocks + 64 * i);
}

void Sha256::Update(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Counts bytes, including the padding that Finish feeds through here.
    m_Length += size;
    while (size > 0)
    {
        // Whole blocks straight from the caller's bytes.
        if (m_Buffered == 0 && size >= sizeof(m_Buffer))
        {
            // With 10 bytes buffered, an update of 150 first takes 54 to fill the buffer, then
            // hashes one block from here and buffers the last 32.
            const size_t blocks = size / sizeof(m_Buffer);
            ProcessBlocks(bytes, blocks);
            bytes += blocks * sizeof(m_Buffer);
            size -= blocks * sizeof(m_Buffer);
            continue;
        }
        const size_t take = std::min(size, sizeof(m_Buffer) - m_Buffered);
        std::memcpy(m_Buffer + m_Buffered, bytes, take);
        m_Buffered += take;
        bytes += take;
        size -= take;
        if (m_Buffered == sizeof(m_Buffer))
        {
            ProcessBlocks(m_Buffer, 1);
            // The buffer is emptied as soon as it is full, so m_Buffered stays below 64 between
            // calls and the next take is at least 1.
            m_Buffered = 0;
        }
    }
}

void Sha256::Finish(uint8_t digest[32])
{
    // Taken before padding, because each Update below adds to m_Length.
    const uint64_t bitLength = m_Length * 8;
    const uint8_t padding = 0x80;
    Update(&padding, 1);
    const uint8_t zero = 0;
    // Leaves exactly 8 bytes for the length. A 3-byte message gets 52 zeros after the 0x80; a
    // 60-byte one fills its block with 3 zeros and needs 56 more in the next.
    while (m_Buffered != 56)
        Update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; i++)
        length[i] = static_cast<uint8_t>(bitLength >> (56 - 8 * i));
    // Completes the block, so the last block is hashed within this call and m_State is final
    // afterwards.
    Update(length, 8);
    for (int i = 0; i < 8; i++)
    {
        digest[4 * i] = static_cast<uint8_t>(m_State[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(m_State[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(m_State[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(m_State[i]);
    }
}

std::string Sha256::HexDigest(const std::string& text)
{
    Sha256 hash;
    hash.Update(text);
    uint8_t digest[32];
    hash.Finish(digest);
    return ToHex(digest);
}

std::string Sha256::ToHex(const uint8_t digest[32])
{
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 32; i++)
    {
        const uint8_t byte = digest[i];
        // High half first: 0xa5 becomes "a5".
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}
