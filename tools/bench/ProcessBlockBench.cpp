#include "ProcessBlockBench.h"
#include "BenchProcessor.h"
#include "BenchSettings.h"
#include "PassThroughProcessor.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include "core/PluginProcessor.h"

namespace processblockbench
{
BlockTimer::Figures runPassThroughFloor (const ReportTable& table)
{
    PassThroughProcessor floor;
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

void runPageSwitchEveryBlock (const ReportTable& table, const BlockTimer::Figures& floor)
{
    auto processor = benchprocessor::create();
    const auto result = ProcessorDriver (*processor, benchprocessor::addHeldChordAndPageSwitch).run (bench::measuredBlocks);
    table.printRow ("3. as 1, page switch by note in every block", result.figures, result.midiOutPerBlock);
    table.printRatio ("   ratio to pass-through floor", result.figures, floor);
}
}
