#pragma once

// The preview synthesiser per 512-sample block at 44.1 kHz: the sine sound with twelve
// voices and the sound font with twelve notes, beside FluidSynth rendering the same
// notes on its own as the floor.
void runSynthBenchmarks();
