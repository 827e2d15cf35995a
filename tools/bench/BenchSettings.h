#pragma once

// The conditions every figure of the benchmark is measured under.
namespace bench
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr double bpm = 120.0;
constexpr double blockSeconds = blockSize / sampleRate;

// Blocks run before measuring (sequencers started, caches and voices warm) and measured
// per row: enough that the 99.9th percentile is the 20th worst block.
constexpr int warmUpBlocks = 1000;
constexpr int measuredBlocks = 20000;
}
