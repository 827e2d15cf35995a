#pragma once

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <malloc.h>
#include <utility>

// What work costs the thread that does it, by that thread's CPU time: other work on a
// busy machine stretches the wall clock, not this. Tests compare such costs with each
// other within one run, never with a fixed figure (those belong to tonalyx-bench).
namespace testenv
{
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// Memory that work frees stays with the process for the next call. Otherwise the allocator
// hands large blocks back to the system, and every call of the larger input faults its
// pages in afresh: a cost of the machine's memory system and of its load, growing faster
// than the work itself, that says nothing about how the code scales.
inline void keepFreedMemory()
{
    static const bool kept = [] { return mallopt (M_MMAP_THRESHOLD, 512 * 1024 * 1024) == 1
                                         && mallopt (M_TRIM_THRESHOLD, 1024 * 1024 * 1024) == 1; }();
    (void) kept;
}

// The least CPU time of `runs` calls of fn on this thread: the work's own cost, without
// the odd interruption of one call.
inline double leastThreadCpuSeconds (int runs, const std::function<void()>& fn)
{
    keepFreedMemory();
    double least = std::numeric_limits<double>::max();

    for (int i = 0; i < runs; ++i)
    {
        const auto start = threadCpuSeconds();
        fn();
        least = std::min (least, threadCpuSeconds() - start);
    }

    return least;
}

// The least CPU time of each of two pieces of work over `runs` turns, run one after the
// other in each turn: a busy spell of the machine then falls on both, not on one.
inline std::pair<double, double> leastThreadCpuSecondsByTurns (int runs, const std::function<void()>& first,
                                                               const std::function<void()>& second)
{
    std::pair<double, double> least { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };

    for (int i = 0; i < runs; ++i)
    {
        least.first = std::min (least.first, leastThreadCpuSeconds (1, first));
        least.second = std::min (least.second, leastThreadCpuSeconds (1, second));
    }

    return least;
}

// For an input ten times as large: a cost linear in the input grows about tenfold, a
// quadratic one a hundredfold.
constexpr double tenfoldGrowthLimit = 30.0;

// How many times the smaller input's cost the larger one's is. Costs below a millisecond
// count as one: below that, the clock's noise is all that is measured.
inline double costGrowth (double smallerSeconds, double largerSeconds)
{
    return std::max (largerSeconds, 1.0e-3) / std::max (smallerSeconds, 1.0e-3);
}
}
