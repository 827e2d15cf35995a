#pragma once

class ReportTable;

// The generator's render runs: a library of about 200 presets rendered over an 8-bar
// progression on 1 and on 4 render threads (presets per second and the speed-up), and the
// export of both runs compared byte for byte.
namespace presetrunsbench
{
void run (const ReportTable& table);
}
