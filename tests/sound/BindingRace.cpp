/*
 * Starts two threads that each run their own copy through a bind, an isBound call, a give-back,
 * another isBound call and a second bind, round after round, until keepsGoing says stop. Both
 * threads add to the shared atomic failure and round counts, and each lowers threadsRunning when
 * it finishes, which is what isRunning reads. The destructor joins both threads, so a race never
 * outlives them.
 */
#include "sound/BindingRace.h"

#include <cstdlib>

namespace soundtest
{
BindingRace::BindingRace (const RegionsCopy& first, const RegionsCopy& second, int roundsPerThread_)
    : roundsPerThread (roundsPerThread_), start (std::chrono::steady_clock::now())
{
    // A positive value switches keepsGoing from counting rounds to a time limit measured from
    // start. It is read before the threads exist, so run never sees it change.
    if (const char* s = std::getenv ("TONALYX_REGIONS_RACE_SECONDS"))
        seconds = std::atof (s);

    threads[0] = std::thread ([this, first] { run (first); });
    threads[1] = std::thread ([this, second] { run (second); });
}

BindingRace::~BindingRace()
{
    join();
}

void BindingRace::join()
{
    for (auto& t : threads)
        if (t.joinable())
            t.join();
}

bool BindingRace::keepsGoing (long long round) const
{
    if (seconds > 0.0)
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() < seconds;

    return round < roundsPerThread;
}

void BindingRace::run (RegionsCopy copy)
{
    for (long long round = 0; keepsGoing (round); ++round)
    {
        // One round can add up to two failures, one for the first bind and one for the bind after
        // the give-back. The isBound results are not checked.
        int failed = copy.bindInPlace() != OneThreadRegions::Binding::inPlace ? 1 : 0;
        copy.isBound();
        copy.useRuntime();
        copy.isBound();
        failed += copy.bindInPlace() != OneThreadRegions::Binding::inPlace ? 1 : 0;

        failures += failed;
        ++rounds;
    }

    --threadsRunning;
}
}
