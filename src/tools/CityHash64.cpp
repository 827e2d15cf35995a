/*
 * Computes a 64-bit hash of a byte buffer by choosing one of four paths by length: up to 16, 17 to
 * 32, 33 to 64, and longer. Every path reads words little-endian through read64 and read32, so
 * results match across byte orders. Each path folds its words with rotations, multiplications by
 * the k constants and mix2. The long path seeds its state from the last 64 bytes, then takes the
 * input in 64-byte chunks, feeding two weakPair results back into itself each time.
 */
#include "tools/CityHash64.h"

#include <cstring>
#include <utility>

namespace CityHash
{
namespace
{
using u64 = std::uint64_t;
using u32 = std::uint32_t;

constexpr u64 k0 = 0xc3a5c85c97cb3127ULL;
constexpr u64 k1 = 0xb492b66fbe98f273ULL;
constexpr u64 k2 = 0x9ae16a3b2f90404fULL;
constexpr u64 k3 = 0xc949d7c7509e6557ULL;

// Little-endian reads, whatever the machine's byte order.
u64 read64 (const unsigned char* p)
{
    u64 v = 0;
    // Starts at the highest-address byte and shifts it up, so p[0] ends in the lowest 8 bits.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

u64 read32 (const unsigned char* p)
{
    // Accumulated in 32 bits and widened on return, so the upper half of the result is always
    // zero.
    u32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

u64 rotateRight (u64 v, unsigned shift)
{
    // Masking keeps the shift in 0..63; zero is split off because v << 64 would be undefined.
    shift &= 63u;
    return shift == 0 ? v : (v >> shift) | (v << (64 - shift));
}

u64 shiftMix (u64 v) { return v ^ (v >> 47); }

// Folds two words into one (the 128-to-64 reduction).
u64 mix2 (u64 low, u64 high)
{
    constexpr u64 mul = 0x9ddfea08eb382d69ULL;
    // Each round multiplies and then xors in the top 17 bits, pulling high bits down into the low
    // ones.
    u64 a = (low ^ high) * mul;
    a ^= a >> 47;
    u64 b = (high ^ a) * mul;
    b ^= b >> 47;
    return b * mul;
}

u64 hashUpTo16 (const unsigned char* s, std::size_t len)
{
    if (len > 8)
    {
        // For len 9..16 the two 8-byte reads overlap; at len 12 they share bytes 4..7.
        const u64 first = read64 (s);
        const u64 last = read64 (s + len - 8);
        // len is 9..16 here, so the rotation is never by 0.
        return mix2 (first, rotateRight (last + len, (unsigned) len)) ^ last;
    }

    // Len 4..8 reads the first and last four bytes, which overlap unless len is 8; at len 4 both
    // reads cover the same bytes.
    if (len >= 4)
        return mix2 (len + (read32 (s) << 3), read32 (s + len - 4));

    if (len > 0)
    {
        // Len 1..3 samples the first, middle and last byte: at len 3 these are s[0], s[1], s[2];
        // at len 1 all three are s[0].
        const u32 lowBytes = (u32) s[0] + ((u32) s[len >> 1] << 8);
        const u32 lengthAndLast = (u32) len + ((u32) s[len - 1] << 2);
        return shiftMix (lowBytes * k2 ^ lengthAndLast * k3) * k2;
    }

    // Empty input returns k2 without reading anything, so no byte of data is touched at length 0.
    return k2;
}

u64 hash17To32 (const unsigned char* s, std::size_t len)
{
    // Reads the first 16 and last 16 bytes; at len 17 the last 16 start at byte 1, so 15 bytes are
    // read twice.
    const u64 a = read64 (s) * k1;
    const u64 b = read64 (s + 8);
    const u64 c = read64 (s + len - 8) * k2;
    const u64 d = read64 (s + len - 16) * k0;
    return mix2 (rotateRight (a - b, 43) + rotateRight (c, 30) + d,
                 a + rotateRight (b ^ k3, 20) - c + len);
}

// Two running words mixed with four input words; the pair the 33..64 and long paths use.
std::pair<u64, u64> weakPair (u64 w, u64 x, u64 y, u64 z, u64 a, u64 b)
{
    a += w;
    b = rotateRight (b + a + z, 21);
    // c keeps a after only w was added, so the second result mixes an earlier stage of a into b.
    const u64 c = a;
    a += x;
    a += y;
    b += rotateRight (a, 44);
    return { a + z, b + c };
}

std::pair<u64, u64> weakPair (const unsigned char* s, u64 a, u64 b)
{
    return weakPair (read64 (s), read64 (s + 8), read64 (s + 16), read64 (s + 24), a, b);
}

u64 hash33To64 (const unsigned char* s, std::size_t len)
{
    // The first and the last 32 bytes each give a pair of words.
    u64 z = read64 (s + 24);
    // The front pair comes from bytes 0..31 plus the word at len-16, the back pair from the last
    // 32 bytes, which overlap the front whenever len is under 64.
    u64 a = read64 (s) + (len + read64 (s + len - 16)) * k0;
    u64 b = rotateRight (a + z, 52);
    u64 c = rotateRight (a, 37);
    a += read64 (s + 8);
    c += rotateRight (a, 7);
    a += read64 (s + 16);
    const u64 frontFirst = a + z;
    const u64 frontSecond = b + rotateRight (a, 31) + c;

    a = read64 (s + 16) + read64 (s + len - 32);
    z = read64 (s + len - 8);
    b = rotateRight (a + z, 52);
    c = rotateRight (a, 37);
    a += read64 (s + len - 24);
    c += rotateRight (a, 7);
    a += read64 (s + len - 16);
    const u64 backFirst = a + z;
    const u64 backSecond = b + rotateRight (a, 31) + c;

    // The pairs are crossed, each first word added to the other's second, then folded by shiftMix
    // twice.
    const u64 r = shiftMix ((frontFirst + backSecond) * k2 + (backFirst + frontSecond) * k0);
    return shiftMix (r * k0 + frontSecond) * k2;
}

u64 hashLong (const unsigned char* s, std::size_t len)
{
    // The state starts from the last 64 bytes, then takes whole 64-byte chunks from the
    // front; the final chunk may overlap the tail already read.
    u64 x = read64 (s + len - 40);
    u64 y = read64 (s + len - 16) + read64 (s + len - 56);
    u64 z = mix2 (read64 (s + len - 48) + len, read64 (s + len - 24));
    auto v = weakPair (s + len - 64, len, z);
    auto w = weakPair (s + len - 32, y + k1, x);
    x = x * k1 + read64 (s);

    // len-1 rounded down to a multiple of 64: len 65..128 gives 64 (one pass), len 129 gives 128
    // (two passes); len exceeds 64 here, so it is never 0 and the do loop runs at least once.
    std::size_t remaining = (len - 1) & ~static_cast<std::size_t> (63);

    do
    {
        // Each pass reads the 64 bytes at s; with len 129 the passes cover bytes 0..127 and byte
        // 128 enters only through the tail seeds.
        x = rotateRight (x + y + v.first + read64 (s + 8), 37) * k1;
        y = rotateRight (y + v.second + read64 (s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + read64 (s + 40);
        z = rotateRight (z + w.first, 33) * k1;
        v = weakPair (s, v.second * k1, x + w.first);
        w = weakPair (s + 32, z + w.second, y + read64 (s + 16));
        std::swap (z, x);
        s += 64;
        remaining -= 64;
    } while (remaining != 0);

    return mix2 (mix2 (v.first, w.first) + shiftMix (y) * k1 + z,
                 mix2 (v.second, w.second) + x);
}
}

std::uint64_t cityHash64 (const char* data, std::size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*> (data);

    // Boundaries are inclusive: exactly 16 bytes take the shortest path, 17 the next.
    if (length <= 16)
        return hashUpTo16 (s, length);
    if (length <= 32)
        return hash17To32 (s, length);
    if (length <= 64)
        return hash33To64 (s, length);
    return hashLong (s, length);
}
}
