#pragma once

#include <atomic>
#include <cstddef>

// Counts the heap allocations that the calling thread makes while counting is on
// (operator new and the C allocation functions are replaced for the whole program).
// Not in a build with a sanitizer, which brings allocation functions of its own: there
// isAvailable() is false and nothing is counted.
namespace allocations
{
bool isAvailable() noexcept;
void startCounting();
std::size_t stopCounting();
}
