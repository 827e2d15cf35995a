#pragma once

class ReportTable;

// Loading the generator's shipped preset library on the message thread: the collection
// script read into presets, their tags prepared and the package list built.
namespace libraryloadbench
{
void run (const ReportTable& table);
}
