#pragma once

#include <atomic>
#include <cstddef>

// Counts the heap allocations and frees that the calling thread makes while counting is
// on (operator new and delete, aligned or not, and every C allocation function, aligned_alloc,
// posix_memalign, memalign and valloc among them, are replaced for the whole program).
// Not in a build with a sanitizer, which brings allocation functions of its own: there
// isAvailable() is false and nothing is counted.
namespace allocations
{
bool isAvailable() noexcept;
void startCounting();
// Ends counting and returns the allocations counted since startCounting().
std::size_t stopCounting();
// The frees (of memory, not of null) counted between the last startCounting() and
// stopCounting().
std::size_t countedFrees();
}
