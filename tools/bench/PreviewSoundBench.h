#pragma once

class ReportTable;

// processBlock with all patterns playing through the preview synthesiser's factory piano,
// against FluidSynth rendering the same notes on its own as the floor.
namespace previewsoundbench
{
void run (const ReportTable& table);

// The piano preview in flavours "1" and "2", 1,000 blocks on a new thread from its first
// block: the heap calls with FluidSynth's one-thread regions through the OpenMP runtime
// (as before they ran in place) and in place.
void runHeapCalls (const ReportTable& table);
}
