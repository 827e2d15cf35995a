#pragma once

#include <cstddef>
#include <vector>

// Times blocks one by one on the thread that runs them, by that thread's CPU time (what
// the block itself cost, whatever else the machine does) and by the wall clock, counts
// the page faults the thread takes in them and, when asked to, their heap allocations
// and frees.
// Summarises them afterwards.
//
// Recording allocates nothing as long as no more blocks are recorded than reserved.
class BlockTimer
{
public:
    // Seconds.
    struct Spread
    {
        double median = 0.0, p999 = 0.0, worst = 0.0;
    };

    struct Figures
    {
        int blocks = 0;
        Spread cpu, wall;
        double allocationsPerBlock = -1.0; // negative: not counted
        long long pageFaults = 0;          // minor and major, in all recorded blocks
        std::size_t allocations = 0;       // in all recorded blocks, when counted
        std::size_t frees = 0;             // in all recorded blocks, when counted
    };

    // Only one thread at a time may count allocations (the counter is shared).
    BlockTimer (int maxBlocks, bool countAllocations);

    void begin();
    // Ends the block begun last; record false leaves it out of the figures.
    void end (bool record = true);

    int size() const noexcept { return (int) cpuTimes.size(); }
    bool isFull() const noexcept { return cpuTimes.size() >= (std::size_t) maxBlocks; }
    Figures figures() const;

    static double threadCpuSeconds() noexcept;
    static double wallSeconds() noexcept;
    // Page faults (minor and major) the calling thread has taken so far.
    static long long threadPageFaults() noexcept;

    // Nearest-rank percentile (0 < fraction <= 1) of the values.
    static double percentile (std::vector<double> values, double fraction);

private:
    const int maxBlocks;
    const bool countAllocations;
    double cpuStart = 0.0, wallStart = 0.0;
    long long faultsStart = 0, pageFaults = 0;
    std::vector<double> cpuTimes, wallTimes;
    std::size_t allocations = 0, frees = 0;
};
