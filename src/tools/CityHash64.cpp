#include "tools/CityHash64.h"

namespace CityHash
{
std::uint64_t cityHash64 (const char*, std::size_t) { return 0; }
}
