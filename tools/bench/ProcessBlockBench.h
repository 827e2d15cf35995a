#pragma once

#include "BlockTimer.h"

class ReportTable;

// processBlock of the plug-in playing MIDI only (preview sound off), against a pass-through
// plug-in as the floor.
namespace processblockbench
{
// Prints the floor's row and returns its figures.
BlockTimer::Figures runPassThroughFloor (const ReportTable& table);
// All thirty patterns of the page over a held four-note chord.
void runHeldChord (const ReportTable& table, const BlockTimer::Figures& floor);
// As the held chord, on a newly made instance from its first block, without warm-up: the
// page faults its blocks take, beside the pass-through plug-in's from its first block.
void runFreshInstance (const ReportTable& table);
// Flavours "0" and "3", each a new instance over the demo's progression from its first
// block, with no note array known yet: the heap calls on the block thread.
void runDemoProgressionHeapCalls (const ReportTable& table);
// The same with a page switch by note in every block.
void runPageSwitchEveryBlock (const ReportTable& table, const BlockTimer::Figures& floor);
}
