#pragma once

class ReportTable;

// tonalyx-host playing a one-bar loop of many notes at its start for more and more passes:
// the peak memory of each run beside that of a single pass (the loop is held once, so it
// stays about the same), and its wall-clock time.
namespace hostloopbench
{
void run (const ReportTable& table);
}
