#pragma once

class ReportTable;

// The preset database's scan of a presets folder of 1000 page files in a few package
// folders: the first scan (every file tagged) and a rescan with nothing changed; first
// scans of 1000 and 2000 files with the delivery of what they queued, on the message
// thread and as under the progress window.
namespace presetscanbench
{
void run (const ReportTable& table);
}
