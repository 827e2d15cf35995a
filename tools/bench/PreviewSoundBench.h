#pragma once

class ReportTable;

// processBlock with all patterns playing through the preview synthesiser's factory piano,
// against FluidSynth rendering the same notes on its own as the floor.
namespace previewsoundbench
{
void run (const ReportTable& table);
}
