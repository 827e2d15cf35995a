#pragma once

// processBlock with all thirty patterns of a page playing a held four-note chord,
// against a pass-through plug-in as the floor, and heap allocations per block.
void runProcessBlockBenchmarks();
