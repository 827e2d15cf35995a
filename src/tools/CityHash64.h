#pragma once

#include <cstddef>
#include <cstdint>

// CityHash64 as of version 1.0.3 (its short-input paths differ from later versions).
namespace CityHash
{
std::uint64_t cityHash64 (const char* data, std::size_t length);
}
