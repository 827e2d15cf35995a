#pragma once

class ReportTable;

// The generator's render runs: the command-line tool exporting the shipped library on 1
// and 4 render threads (medians of three runs and the speed-up), that export in this
// process, and a library of about 200 presets rendered over an 8-bar
// progression on 1 and on 4 render threads (presets per second and the speed-up), and the
// export of both runs compared byte for byte.
namespace presetrunsbench
{
void run (const ReportTable& table);
}
