#pragma once

#include "BlockTimer.h"

class ReportTable;

// processBlock of the generator (flavour "2") while both previews play through the preview
// synthesiser's sine voice: the host-synced player looping a four-bar file like a render's
// and the tile preview on the generator's own tempo. Against the pass-through floor.
namespace generatorpreviewbench
{
void run (const ReportTable& table, const BlockTimer::Figures& floor);
}
