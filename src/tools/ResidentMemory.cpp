#include "tools/ResidentMemory.h"
#include <unistd.h>

void ResidentMemory::touch (void* start, std::size_t numBytes) noexcept
{
    if (start == nullptr || numBytes == 0)
        return;

    static const auto pageSize = (std::size_t) juce::jmax (4096L, sysconf (_SC_PAGESIZE));
    auto* bytes = static_cast<volatile unsigned char*> (start);

    // One byte per page, written back unchanged; the first and last byte cover the pages
    // the block only begins or ends in.
    for (std::size_t i = 0; i < numBytes; i += pageSize)
        bytes[i] = bytes[i];

    bytes[numBytes - 1] = bytes[numBytes - 1];
}
