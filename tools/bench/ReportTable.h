#pragma once

#include "BlockTimer.h"

// Prints the benchmark's figures as one table: per row the median, 99.9th percentile and
// worst time in microseconds and as a share of a block's real-time duration, heap
// allocations and MIDI events out per block; ratio rows compare a row with its floor.
class ReportTable
{
public:
    void printIntroduction() const;
    void printSection (const char* title) const;

    // The thread CPU times of the blocks; a negative midiPerBlock leaves its column empty.
    void printRow (const char* name, const BlockTimer::Figures& figures, double midiPerBlock = -1.0) const;
    // The wall-clock times of the same blocks (allocations were counted in the CPU row).
    void printWallRow (const char* name, const BlockTimer::Figures& figures) const;
    // row / floor for median, 99.9th percentile and worst, CPU times.
    void printRatio (const char* name, const BlockTimer::Figures& row, const BlockTimer::Figures& floor) const;
    // A line of text under the rows, printf style.
    void printNote (const char* format, ...) const __attribute__ ((format (printf, 2, 3)));

private:
    void printSpreadRow (const char* name, int count, const BlockTimer::Spread& spread,
                         double allocationsPerBlock, double midiPerBlock) const;
};
