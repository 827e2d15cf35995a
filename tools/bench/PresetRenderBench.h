#pragma once

class ReportTable;

// The offline render of one preset: the "Chords" page voicing an 8-bar and a 64-bar
// progression in a render context, timed per render by the thread's CPU time.
namespace presetrenderbench
{
void run (const ReportTable& table);
}
