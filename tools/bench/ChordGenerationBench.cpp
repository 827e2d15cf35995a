/*
 * Generates 2000 progressions with each listed shipped algorithm, using seeds 1000 to 2999 and a
 * fresh MIDI file and sequence each time. Only the generate call is timed by thread CPU, while the
 * whole loop is timed by wall clock. It then prints the rate, the count written and the notes per
 * progression, and finally the slowest rate.
 */
#include "ChordGenerationBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "chords/ChordProgressionGenerator.h"
#include "harmony/ScaleModel.h"
#include "tonalyx/ShippedChordAlgorithms.h"

namespace chordgenerationbench
{
namespace
{
constexpr int generations = 2000;
}

void run (const ReportTable& table)
{
    ChordProgressionGenerator generator;
    ShippedChordAlgorithms::registerAll (generator);
    ScaleModel scale;
    double slowest = 0.0;

    for (const auto& name : ShippedChordAlgorithms::listedNames (generator))
    {
        BlockTimer timer (generations, false);
        int written = 0;
        double chords = 0.0;
        const auto wallStart = BlockTimer::wallSeconds();

        for (int i = 0; i < generations; ++i)
        {
            // The scale is reset every time, so each generation starts from C major whatever the
            // previous one left in it.
            scale.setFromScaleString ("C Major");
            juce::MidiFile file;
            file.setTicksPerQuarterNote (96);
            juce::MidiMessageSequence sequence;

            timer.begin();
            generator.generateChordProgression (name, &file, &sequence, &scale, false, 1000 + i);
            timer.end();

            if (file.getNumTracks() == 1)
            {
                ++written;
                // Each note is taken to be an on/off event pair, so a track of 8 events counts as
                // 4 notes.
                chords += file.getTrack (0)->getNumEvents() / 2.0;
            }
        }

        const auto wall = BlockTimer::wallSeconds() - wallStart;
        const auto figures = timer.figures();
        const auto perSecond = figures.cpu.median > 0.0 ? 1.0 / figures.cpu.median : 0.0;
        // A slowest value of 0 means not yet set: the first algorithm sets it and later ones keep
        // the minimum.
        slowest = slowest == 0.0 ? perSecond : juce::jmin (slowest, perSecond);

        table.printNote ("   %-28s %9.0f per second (CPU median %6.1f us, worst %7.1f us; %5.0f per second wall clock"
                         " in all), %d of %d written, %.1f notes each",
                         name.toRawUTF8(), perSecond, figures.cpu.median * 1.0e6, figures.cpu.worst * 1.0e6,
                         generations / wall, written, generations, written > 0 ? chords / written : 0.0);
    }

    table.printNote ("   slowest algorithm: %.0f progressions per second (must stay in the thousands)", slowest);
}
}
