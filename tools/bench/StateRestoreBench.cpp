#include "StateRestoreBench.h"
#include "BenchProcessor.h"
#include "BenchSettings.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include <atomic>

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
    processor->getStateInformation (state);

    ProcessorDriver driver (*processor, benchprocessor::addChordStruckAgain);
    std::atomic<int> restoring { 0 };
    BlockThread thread ([&] (int block) { driver.processBlock (block); }, bench::warmUpBlocks, maxRecordedBlocks);
    thread.recordOnlyDuring (restoring);
    thread.setAfterBlock ([&] (int, bool recorded) { driver.countOutput (recorded); });
    thread.start();

    while (! thread.hasWarmedUp() && thread.isRunning())
        BlockThread::serveMessages (5);

    // The restores run here, on the message thread, as a host's would; in between, the
    // messages they sent are delivered.
    BlockTimer restores (maxRestores, false);
    const double begin = BlockTimer::wallSeconds();
    const double end = begin + restoreSeconds;

    while (BlockTimer::wallSeconds() < end && ! restores.isFull() && thread.isRunning())
    {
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
    table.printWallRow ("   the restores themselves, wall clock", restoreFigures);
    table.printRow ("   the restores themselves, message thread CPU", restoreFigures);
    table.printNote ("   %d restores of a %d-byte state in %.1f s; the chord struck again every 86 blocks (a restore\n"
                     "   releases held notes); blocks run back to back, not paced to real time",
                     restoreFigures.blocks, (int) state.getSize(), elapsed);
}
}
