#pragma once

class ReportTable;

// The chord-progression generator: progressions generated per second for every shipped
// algorithm, each generation a fresh file, sequence and seed, written in full.
namespace chordgenerationbench
{
void run (const ReportTable& table);
}
