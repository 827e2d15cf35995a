#pragma once

class ReportTable;

// The preset database's scan of a presets folder of 1000 page files in a few package
// folders: the first scan (every file tagged) and a rescan with nothing changed.
namespace presetscanbench
{
void run (const ReportTable& table);
}
