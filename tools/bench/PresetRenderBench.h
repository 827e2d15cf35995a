#pragma once

class ReportTable;

// The offline render of one preset: the "Chords" page voicing an 8-bar and a 64-bar
// progression, and 4000 and 8000 chords on eighth notes, in a render context, timed per
// render by the thread's CPU time; and the restore of states whose progressions run past
// the longest one.
namespace presetrenderbench
{
void run (const ReportTable& table);
}
