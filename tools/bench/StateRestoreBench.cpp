/*
 * Runs the driven processor on a BlockThread while the message thread restores one saved state
 * over and over for up to three seconds, and times both sides. Only blocks that overlap a restore
 * are recorded. After each recorded block the driver's lock wait is kept, so the report can split
 * the blocks' wall time into waiting for the callback lock and the rest. The restores have a
 * BlockTimer of their own and are printed as wall-clock and CPU rows.
 */
#include "StateRestoreBench.h"
#include "BenchProcessor.h"
#include "BenchSettings.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/PluginProcessor.h"

namespace staterestorebench
{
namespace
{
constexpr double restoreSeconds = 3.0;
constexpr int maxRestores = 100000;
constexpr int maxRecordedBlocks = 200000;
}

void run (const ReportTable& table, const BlockTimer::Figures& floor)
{
    auto processor = benchprocessor::create();
    juce::MemoryBlock state;
    // Taken once from the new instance; the same bytes are restored every time.
    processor->getStateInformation (state);

    ProcessorDriver driver (*processor, benchprocessor::addChordStruckAgain);
    std::atomic<int> restoring { 0 };
    // maxRecordedBlocks caps the recorded blocks; the loop below stops the thread itself.
    BlockThread thread ([&] (int block) { driver.processBlock (block); }, bench::warmUpBlocks, maxRecordedBlocks);
    thread.recordOnlyDuring (restoring);
    std::vector<double> lockWaits;
    lockWaits.reserve (maxRecordedBlocks);
    thread.setAfterBlock ([&] (int, bool recorded)
    {
        driver.countOutput (recorded);

        // Capacity was reserved up front and pushes stop at it, so the vector never grows on the
        // block thread.
        if (recorded && lockWaits.size() < lockWaits.capacity())
            lockWaits.push_back (driver.lastLockWait());
    });
    thread.start();

    // Restores start only after warm-up, so no warm-up block overlaps one.
    while (! thread.hasWarmedUp() && thread.isRunning())
        BlockThread::serveMessages (5);

    // The restores run here, on the message thread, as a host's would; in between, the
    // messages they sent are delivered.
    BlockTimer restores (maxRestores, false);
    const double begin = BlockTimer::wallSeconds();
    const double end = begin + restoreSeconds;

    // Stops after three seconds, at 100,000 restores, or as soon as the block thread has stopped.
    while (BlockTimer::wallSeconds() < end && ! restores.isFull() && thread.isRunning())
    {
        // Incremented before and after each restore, the counter is odd exactly while
        // setStateInformation runs; this counter is what recordOnlyDuring was given.
        ++restoring;
        restores.begin();
        processor->setStateInformation (state.getData(), (int) state.getSize());
        restores.end();
        ++restoring;
        BlockThread::serveMessages (1);
    }

    const double elapsed = BlockTimer::wallSeconds() - begin;
    thread.stop();
    const auto blocks = thread.finish();
    const auto restoreFigures = restores.figures();

    table.printRow ("4. blocks overlapping state restores", blocks, driver.midiOutPerBlock());
    table.printRatio ("   ratio to pass-through floor", blocks, floor);
    table.printWallRow ("   the same blocks, wall clock (with lock waits)", blocks);

    // What of that the restores made the blocks wait: the rest is the machine's doing.
    BlockTimer::Figures waits;
    // Only the wall spread is filled in, since waits is printed as a wall row.
    waits.blocks = (int) lockWaits.size();

    if (! lockWaits.empty())
        waits.wall = { BlockTimer::percentile (lockWaits, 0.5), BlockTimer::percentile (lockWaits, 0.999),
                       *std::max_element (lockWaits.begin(), lockWaits.end()) };

    table.printWallRow ("   of which waiting for the callback lock", waits);
    table.printWallRow ("   the restores themselves, wall clock", restoreFigures);
    table.printRow ("   the restores themselves, message thread CPU", restoreFigures);
    table.printNote ("   %d restores of a %d-byte state in %.1f s; the chord struck again every 86 blocks (a restore\n"
                     "   releases held notes); blocks run back to back, not paced to real time; page faults on the\n"
                     "   block thread: %lld",
                     restoreFigures.blocks, (int) state.getSize(), elapsed, blocks.pageFaults);
}
}
