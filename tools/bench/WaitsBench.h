#pragma once

class ReportTable;

// Waits that the tests show by their structure (nothing waits for them), timed here: a
// render run cancelled by a new request, the generator's end in the middle of a run, a
// folder watcher's end while its thread waits, and the preview synthesiser's blocks
// while a sound font loads on the message thread.
namespace waitsbench
{
void run (const ReportTable& table);
}
