/*
 * Formats each benchmark row in fixed-width printf columns under the header that printIntroduction
 * prints. A row holds a 50-character name and the block count, then median, 99.9th percentile and
 * worst, each as microseconds and as a share of the block's real time, then allocations and MIDI
 * per block. Every row and note flushes stdout, so each line appears as soon as its measurement
 * ends.
 */
#include "ReportTable.h"
#include "BenchSettings.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr double microseconds = 1.0e6;
}

void ReportTable::printIntroduction() const
{
    std::printf ("tonalyx-bench: %.0f Hz, %d-sample blocks (%.0f us of real time each), %.0f bpm, host playing.\n"
                 "Times are the CPU time of the thread that runs the block (wall-clock rows say so);\n"
                 "\"of RT\" is the share of the block's real-time duration. Rows record %d blocks after\n"
                 "%d warm-up blocks unless the blocks column says otherwise.\n\n",
                 bench::sampleRate, bench::blockSize, bench::blockSeconds * microseconds, bench::bpm,
                 bench::measuredBlocks, bench::warmUpBlocks);

    // Column widths here match the formats in printSpreadRow and printRatio, so headings sit over
    // their figures.
    std::printf ("%-50s %6s  %-18s %-18s %-18s %7s %7s\n", "", "", "      median", "    99.9th pct", "       worst",
                 "allocs", "MIDI");
    std::printf ("%-50s %6s  %9s %8s %9s %8s %9s %8s %7s %7s\n", "", "blocks", "us", "of RT", "us", "of RT", "us", "of RT",
                 "/block", "/block");
}

void ReportTable::printSection (const char* title) const
{
    std::printf ("\n%s\n", title);
}

void ReportTable::printSpreadRow (const char* name, int count, const BlockTimer::Spread& spread,
                                  double allocationsPerBlock, double midiPerBlock) const
{
    std::printf ("%-50s %6d ", name, count);

    // Each time prints as microseconds and as a share of a block, so a time equal to
    // bench::blockSeconds prints 1.00000. In the allocations column after it, a negative value
    // leaves the column blank, zero or at least 0.01 prints two decimals, and anything smaller
    // prints in exponent form, so 0.002 shows as 2.0e-03.
    for (double seconds : { spread.median, spread.p999, spread.worst })
        std::printf (" %9.1f %8.5f", seconds * microseconds, seconds / bench::blockSeconds);

    // A rare allocation must not vanish in the rounding.
    if (allocationsPerBlock < 0.0)
        std::printf (" %7s", "");
    else if (allocationsPerBlock == 0.0 || allocationsPerBlock >= 0.01)
        std::printf (" %7.2f", allocationsPerBlock);
    else
        std::printf (" %7.1e", allocationsPerBlock);

    // A negative value prints no MIDI column, as for wall rows and for rows printed without a
    // count.
    if (midiPerBlock >= 0.0)
        std::printf (" %7.1f", midiPerBlock);

    std::printf ("\n");
    std::fflush (stdout);
}

void ReportTable::printRow (const char* name, const BlockTimer::Figures& figures, double midiPerBlock) const
{
    printSpreadRow (name, figures.blocks, figures.cpu, figures.allocationsPerBlock, midiPerBlock);
}

void ReportTable::printWallRow (const char* name, const BlockTimer::Figures& figures) const
{
    // Passes -1 for allocations and MIDI so that both columns stay empty.
    printSpreadRow (name, figures.blocks, figures.wall, -1.0, -1.0);
}

void ReportTable::printRatio (const char* name, const BlockTimer::Figures& row, const BlockTimer::Figures& floor) const
{
    // Blank name and blocks columns keep the ratios under the median, 99.9th and worst columns.
    std::printf ("%-50s %6s ", name, "");

    const double rows[] = { row.cpu.median, row.cpu.p999, row.cpu.worst };
    const double floors[] = { floor.cpu.median, floor.cpu.p999, floor.cpu.worst };

    for (int i = 0; i < 3; ++i)
    {
        // A floor time of zero or less prints a dash instead of dividing; 30 us over a 10 us floor
        // prints 3.0x.
        if (floors[i] > 0.0)
            std::printf (" %8.1fx %8s", rows[i] / floors[i], "");
        else
            std::printf (" %9s %8s", "-", "");
    }

    std::printf ("\n");
    std::fflush (stdout);
}

void ReportTable::printNote (const char* format, ...) const
{
    std::va_list args;
    va_start (args, format);
    std::vprintf (format, args);
    va_end (args);
    // The newline is added here, so callers give formats without one.
    std::printf ("\n");
    std::fflush (stdout);
}
