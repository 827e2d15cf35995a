/*
 * Checks CityHash::cityHash64 against fixed expected hashes. The input is a deterministic
 * one-megabyte buffer, hashed in slices of many lengths and as a whole.
 */
#include <gtest/gtest.h>

#include "tools/CityHash64.h"

#include <cstdint>
#include <vector>

namespace
{
// The pseudo-random buffer the published 1.0.3 reference vectors were made from.
const std::vector<char>& referenceData()
{
    // Built on the first call and then kept, so both tests read the same buffer.
    static const std::vector<char> data = []
    {
        constexpr std::uint64_t k0 = 0xc3a5c85c97cb3127ULL;
        // 1 << 20 = 1,048,576 bytes.
        std::vector<char> d (1 << 20);
        std::uint64_t a = 9, b = 777;

        for (std::size_t i = 0; i < d.size(); ++i)
        {
            a = (a ^ (a >> 41)) * k0 + b;
            b = (b ^ (b >> 41)) * k0 + i;
            // Each byte is bits 37 to 44 of b after its update, cut to eight bits by the cast to
            // uint8_t.
            d[i] = static_cast<char> (static_cast<std::uint8_t> (b >> 37));
        }

        return d;
    }();
    return data;
}

struct Vector
{
    // Because of length * length, each length reads its own slice. For example, 298 starts at
    // 88,804 and ends at 89,102, well inside the megabyte.
    std::size_t length;   // hashed from offset length * length
    std::uint64_t hash;
};

// Boundaries of every path: empty, 1-3, 4-8, 9-16, 17-32, 33-64, and the long loop
// with one to five 64-byte rounds.
const Vector referenceVectors[] = {
    { 0, 0x9ae16a3b2f90404fULL },   { 1, 0x75e9dee28ded761dULL },   { 2, 0x75de892fdc5ba914ULL },
    { 3, 0x69cfe9fca1cc683aULL },   { 4, 0x675b04c582a34966ULL },   { 5, 0x46fa817397ea8b68ULL },
    { 7, 0x46663908b4169b95ULL },   { 8, 0xf214b86cffeab596ULL },   { 9, 0xeba670441d1a4f7dULL },
    { 12, 0x8f42b1fbb2fc0302ULL },  { 16, 0x2994f9245194a7e2ULL },  { 17, 0x32e2ed6fa03e5b22ULL },
    { 24, 0xc0a86ed83908560bULL },  { 31, 0x061d95225bc2293eULL },  { 32, 0x81247c01ab6a9cc1ULL },
    { 33, 0xc17f3ebd3257cb8bULL },  { 40, 0x05cc268bac4bd55fULL },  { 48, 0x33c0128e62122440ULL },
    { 63, 0x91c89971b3c20a8aULL },  { 64, 0x16468c55a1b3f2b4ULL },  { 65, 0x1a2bd6641870b0e4ULL },
    { 96, 0x01ac8b67c1c82132ULL },  { 127, 0xe07edbe7325c718cULL }, { 128, 0xf4b56421eae4c4e7ULL },
    { 129, 0xc07fcb8ae7b4e480ULL }, { 192, 0x2c5c1c9fa0ecfde0ULL }, { 193, 0x7a0ac8dd441c9a9dULL },
    { 256, 0x0d58438d62089243ULL }, { 257, 0x7ea73b6b74c8cd0bULL }, { 298, 0x91288884ebfcf145ULL },
};
}

TEST (CityHash64, MatchesTheReferenceVectorsOfEveryLengthClass)
{
    const auto& data = referenceData();

    // The failure message names the length, so a mismatch points at one length class.
    for (const auto& v : referenceVectors)
        EXPECT_EQ (CityHash::cityHash64 (data.data() + v.length * v.length, v.length), v.hash)
            << "length " << v.length;
}

TEST (CityHash64, MatchesTheReferenceVectorOfTheWholeMegabyte)
{
    const auto& data = referenceData();
    EXPECT_EQ (CityHash::cityHash64 (data.data(), data.size()), 0x754c7e98ae3495eaULL);
}
