#pragma once

#include "sound/RegionsCopies.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace soundtest
{
// Two copies of OneThreadRegions, each on a thread of its own, bind, ask, give the binding
// back and bind again, round after round, as two bundles' synthesisers are made and a
// comparison runs. Each thread runs a number of rounds, or, when the environment sets
// TONALYX_REGIONS_RACE_SECONDS (a run by hand), as many as that many seconds hold.
class BindingRace
{
public:
    BindingRace (const RegionsCopy& first, const RegionsCopy& second, int roundsPerThread);
    ~BindingRace();

    bool isRunning() const { return threadsRunning.load() > 0; }
    void join();

    // Binds that did not end in place, and the rounds run, by both threads.
    int failedBinds() const { return failures.load(); }
    long long roundsRun() const { return rounds.load(); }

private:
    void run (RegionsCopy copy);
    bool keepsGoing (long long round) const;

    const int roundsPerThread;
    double seconds = 0.0;
    std::chrono::steady_clock::time_point start;
    std::atomic<int> threadsRunning { 2 }, failures { 0 };
    std::atomic<long long> rounds { 0 };
    std::thread threads[2];
};
}
