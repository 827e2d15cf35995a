#pragma once

class ReportTable;

// Runs that start and stop while the blocks go on: the host's transport, and notes after
// silence with the host stopped. Each row counts what the block thread allocates, frees
// and faults in the blocks that start and stop the runs.
namespace runstartstopbench
{
// The transport starts every 100 blocks (a chord struck with it) and stops 50 blocks later
// with the chord still held.
void runTransportStartStop (const ReportTable& table);
// The host stopped; every 100 blocks a chord after more than the free-running clock's
// silence starts a free-running run, and is lifted 50 blocks later; the run before has ended
// on the message thread, as the model's timer ends it.
void runFreeRunningStart (const ReportTable& table);
}
