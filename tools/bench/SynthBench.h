#pragma once

class ReportTable;

// The preview synthesiser on its own: the sine sound with twelve voices and the factory
// piano with twelve notes, beside FluidSynth rendering the same notes as the floor.
namespace synthbench
{
void run (const ReportTable& table);
}
