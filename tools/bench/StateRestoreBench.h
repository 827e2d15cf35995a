#pragma once

#include "BlockTimer.h"

class ReportTable;

// processBlock while the message thread restores a saved state of the same processor over
// and over: the blocks that overlap a restore, against the pass-through floor, and the
// restores' own time.
namespace staterestorebench
{
void run (const ReportTable& table, const BlockTimer::Figures& floor);
}
