#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "BlockTimer.h"

// Runs blocks on a thread of its own, as a host's audio thread does, timing each with a
// BlockTimer: first warm-up blocks, which are not recorded, then blocks until enough are
// recorded or stop() is called. The thread that starts it is the message thread meanwhile.
class BlockThread
{
public:
    // Runs block number `block` (counted from the first warm-up block); timed.
    using ProcessFn = std::function<void (int block)>;
    // Runs after each block, untimed; recorded tells whether the block went into the figures.
    using AfterFn = std::function<void (int block, bool recorded)>;

    BlockThread (ProcessFn process, int warmUpBlocks, int maxRecordedBlocks);
    ~BlockThread();

    void setAfterBlock (AfterFn fn) { after = std::move (fn); }

    // Records only the blocks that overlap work on another thread; the work increments the
    // counter as it starts and again as it ends (odd: under way).
    void recordOnlyDuring (const std::atomic<int>& workCounter) { work = &workCounter; }

    void start();
    bool hasWarmedUp() const noexcept { return warmedUp.load(); }
    bool isRunning() const noexcept { return ! done.load(); }
    void stop() noexcept { stopRequested = true; }

    // Delivers messages on this thread until the blocks are done, then returns their figures.
    BlockTimer::Figures finish();
    // start() and finish().
    BlockTimer::Figures run();

    // Delivers messages on this thread for about the given time.
    static void serveMessages (int milliseconds);

private:
    void runBlocks();

    ProcessFn process;
    AfterFn after;
    const int warmUpBlocks;
    BlockTimer timer;
    const std::atomic<int>* work = nullptr;
    std::atomic<bool> warmedUp { false }, done { false }, stopRequested { false };
    std::thread thread;
};
