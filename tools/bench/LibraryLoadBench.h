#pragma once

class ReportTable;

// Loading the generator's shipped preset library as its set-up does: the collection
// script read into presets, their tags prepared and the packages' descriptions updated.
namespace libraryloadbench
{
void run (const ReportTable& table);
}
