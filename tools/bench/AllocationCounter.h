#pragma once

#include <atomic>
#include <cstddef>

// Counts the heap allocations that the calling thread makes while counting is on
// (operator new and the C allocation functions are replaced for the whole program).
namespace allocations
{
void startCounting();
std::size_t stopCounting();
}
