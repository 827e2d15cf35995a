/*
 * Times blocks one at a time. begin() takes a page-fault count, starts the shared allocation
 * counter and reads the wall and thread-CPU clocks. end() reads them back in reverse order and,
 * for recorded blocks while room remains, appends the times and adds the counts. figures() then
 * gives the median, 99.9th percentile and worst of the stored times, plus the totals.
 */
#include "BlockTimer.h"
#include "AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sys/resource.h>

namespace
{
double secondsOf (clockid_t clock) noexcept
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

BlockTimer::Spread spreadOf (const std::vector<double>& values)
{
    BlockTimer::Spread s;
    if (values.empty())
        return s;

    s.median = BlockTimer::percentile (values, 0.5);
    s.p999 = BlockTimer::percentile (values, 0.999);
    s.worst = *std::max_element (values.begin(), values.end());
    return s;
}
}

BlockTimer::BlockTimer (int maximum, bool count)
    : maxBlocks (maximum), countAllocations (count)
{
    cpuTimes.reserve ((size_t) maxBlocks);
    wallTimes.reserve ((size_t) maxBlocks);
}

double BlockTimer::threadCpuSeconds() noexcept { return secondsOf (CLOCK_THREAD_CPUTIME_ID); }
double BlockTimer::wallSeconds() noexcept { return secondsOf (CLOCK_MONOTONIC); }

long long BlockTimer::threadPageFaults() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return (long long) usage.ru_minflt + (long long) usage.ru_majflt;
}

void BlockTimer::begin()
{
    // Read outside the timed span: the call itself is not the block's.
    faultsStart = threadPageFaults();

    if (countAllocations)
        allocations::startCounting();

    // The CPU clock is read last here and first in end(), so the CPU span holds as little of the
    // timer's own calls as possible.
    wallStart = wallSeconds();
    cpuStart = threadCpuSeconds();
}

void BlockTimer::end (bool record)
{
    const double cpu = threadCpuSeconds() - cpuStart;
    const double wall = wallSeconds() - wallStart;
    // The counter is stopped and the faults are read even for blocks that are not recorded, so
    // counting never stays on past this block.
    const std::size_t allocated = countAllocations ? allocations::stopCounting() : 0;
    const std::size_t freed = countAllocations ? allocations::countedFrees() : 0;
    const long long faults = threadPageFaults() - faultsStart;

    if (! record || isFull())
        return;

    cpuTimes.push_back (cpu);
    wallTimes.push_back (wall);
    allocations += allocated;
    frees += freed;
    pageFaults += faults;
}

double BlockTimer::percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;

    // For example, 20000 values at 0.999 give rank 19980 and index 19979. A fraction of 0 gives
    // rank 0, which is clamped to index 0.
    const auto rank = (std::size_t) std::ceil (fraction * (double) values.size());
    const auto index = std::min (values.size() - 1, rank > 0 ? rank - 1 : 0);
    // nth_element reorders only the copy taken by value, so the caller's vector is left untouched.
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) index, values.end());
    return values[index];
}

BlockTimer::Figures BlockTimer::figures() const
{
    Figures f;
    f.blocks = size();
    f.cpu = spreadOf (cpuTimes);
    f.wall = spreadOf (wallTimes);
    f.pageFaults = pageFaults;
    if (countAllocations)
    {
        f.allocationsPerBlock = f.blocks > 0 ? (double) allocations / (double) f.blocks : 0.0;
        f.allocations = allocations;
        f.frees = frees;
    }
    return f;
}
