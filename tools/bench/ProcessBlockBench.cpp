/*
 * Rows of processBlock timing for the plug-in with MIDI only, each driven by ProcessorDriver with
 * an input function from benchprocessor, set against a pass-through processor given the same
 * input. runPassThroughFloor returns its figures so that the held-chord and page-switch rows can
 * print their ratios to it. The fresh-instance and demo-progression rows run with no warm-up, so
 * their figures show what the first blocks cost in page faults and heap calls.
 */
#include "ProcessBlockBench.h"
#include "BenchProcessor.h"
#include "BenchSettings.h"
#include "PassThroughProcessor.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include "core/PluginProcessor.h"
#include "harmony/NoteArray.h"

#include <malloc.h>

namespace processblockbench
{
BlockTimer::Figures runPassThroughFloor (const ReportTable& table)
{
    PassThroughProcessor floor;
    // Default warm-up here, unlike the floor that runFreshInstance measures for itself.
    const auto result = ProcessorDriver (floor, benchprocessor::addHeldChord).run (bench::measuredBlocks);
    table.printRow ("floor: pass-through plug-in, same input", result.figures, result.midiOutPerBlock);
    return result.figures;
}

void runHeldChord (const ReportTable& table, const BlockTimer::Figures& floor)
{
    auto processor = benchprocessor::create();
    const auto result = ProcessorDriver (*processor, benchprocessor::addHeldChord).run (bench::measuredBlocks);
    table.printRow ("1. 30 patterns over a held 4-note chord", result.figures, result.midiOutPerBlock);
    table.printRatio ("   ratio to pass-through floor", result.figures, floor);
}

void runFreshInstance (const ReportTable& table)
{
    PassThroughProcessor passThrough;
    // No warm-up blocks, as for the fresh instance below, so both rows start from the first block.
    const auto floor = ProcessorDriver (passThrough, benchprocessor::addHeldChord).run (bench::measuredBlocks, {}, 0);

    // The memory the rows before gave back goes back to the system, as in a host that
    // loads its first instance: nothing of the new instance is resident by chance.
    malloc_trim (0);
    auto processor = benchprocessor::create();
    // Prepared here, on the message thread; the blocks run on a thread of their own.
    ProcessorDriver driver (*processor, benchprocessor::addHeldChord);
    const auto result = driver.run (bench::measuredBlocks, {}, 0);

    table.printRow ("fresh instance: as 1 from its first block", result.figures, result.midiOutPerBlock);
    table.printRow ("   floor: pass-through plug-in from its first block", floor.figures, floor.midiOutPerBlock);
    table.printRatio ("   ratio to that floor", result.figures, floor.figures);
    table.printNote ("   page faults on the block thread in %d blocks: fresh instance %lld, pass-through floor %lld",
                     result.figures.blocks, result.figures.pageFaults, floor.figures.pageFaults);
}

void runDemoProgressionHeapCalls (const ReportTable& table)
{
    constexpr int numBlocks = 1000;

    for (const char* flavour : { "0", "3" })
    {
        auto processor = benchprocessor::create (flavour);
        ProcessorDriver driver (*processor, benchprocessor::addDemoProgression);
        // Every chord's notes are first needed in the blocks measured.
        NoteArray::noteArrays.clear();
        // The clear comes after the driver's constructor ran prepareToPlay, so any array made
        // while preparing is dropped too and the count printed below is of arrays made during
        // these blocks.
        const auto result = driver.run (numBlocks, {}, 0);
        const auto& f = result.figures;

        const auto row = juce::String ("flavour \"") + flavour + "\": demo progression from the first block";
        table.printRow (row.toRawUTF8(), f, result.midiOutPerBlock);
        // Scales the count to numBlocks: 12 calls in 1,000 blocks print 12, in 500 blocks 24; jmax
        // keeps a run with no blocks from dividing by zero.
        table.printNote ("   heap calls on the block thread per %d blocks: %zu (%zu allocations, %zu frees); "
                         "%d note arrays made",
                         numBlocks, (f.allocations + f.frees) * (std::size_t) numBlocks / (std::size_t) juce::jmax (1, f.blocks),
                         f.allocations, f.frees, NoteArray::noteArrays.size());
    }
}

void runPageSwitchEveryBlock (const ReportTable& table, const BlockTimer::Figures& floor)
{
    auto processor = benchprocessor::create();
    const auto result = ProcessorDriver (*processor, benchprocessor::addHeldChordAndPageSwitch).run (bench::measuredBlocks);
    table.printRow ("3. as 1, page switch by note in every block", result.figures, result.midiOutPerBlock);
    table.printRatio ("   ratio to pass-through floor", result.figures, floor);
    table.printNote ("   page faults on the block thread: %lld", result.figures.pageFaults);
}
}
