#include "PresetRenderBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginModel.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderContext.h"
#include "tools/MidiTools.h"

namespace presetrenderbench
{
namespace
{
// Four triads, one bar each, repeated over the bars.
juce::MidiMessageSequence progression (int bars)
{
    const int chords[4][3] = { { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 55, 59, 62 } };
    juce::MidiMessageSequence sequence;

    for (int bar = 0; bar < bars; ++bar)
        for (int note : chords[bar % 4])
        {
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), bar * 384.0);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), (bar + 1) * 384.0);
        }

    sequence = MidiTools::withMatchedPairs (std::move (sequence));
    return sequence;
}

struct Timed
{
    BlockTimer::Figures figures;
    int notes = 0;
};

Timed timeRenders (PluginModel& owner, RenderContext& context, int bars, int renders)
{
    PatchModel preset (&owner, owner.generatorModel.get());
    preset.setName ("Chords");
    preset.setModelFromScript ("simple: " + BuiltInPages::chords());

    auto settings = owner.generatorModel->makeRenderSettings();
    settings.chords = progression (bars);
    settings.chordFile = juce::MidiFile();
    settings.chordFile.setTicksPerQuarterNote (96);
    settings.chordFile.addTrack (settings.chords);
    settings.inputTransformation = "0,0,20,0,0,0,0_";

    BlockTimer timer (renders, false);
    const CancellationToken never;
    RenderResult result;

    for (int i = 0; i < 20; ++i)   // warm up
        context.render (preset, settings, never, result);

    for (int i = 0; i < renders; ++i)
    {
        timer.begin();
        context.render (preset, settings, never, result);
        timer.end();
    }

    Timed timed { timer.figures(), 0 };

    if (result.midiFile.getNumTracks() > 0)
        for (const auto* holder : *result.midiFile.getTrack (0))
            timed.notes += holder->message.isNoteOn() ? 1 : 0;

    return timed;
}
}

void run (const ReportTable& table)
{
    PluginModel owner (BuildConfig { "Tonalyx", "2" });
    RenderContext context (owner);

    const auto eight = timeRenders (owner, context, 8, 2000);
    const auto sixtyFour = timeRenders (owner, context, 64, 300);

    table.printRow ("render, 8 bars", eight.figures);
    table.printRow ("render, 64 bars", sixtyFour.figures);
    table.printRatio ("64 bars / 8 bars (aim: at most 10x)", sixtyFour.figures, eight.figures);
    table.printNote ("   %d and %d notes rendered; 8 bars: %.0f renders per second on one thread (CPU median)",
                     eight.notes, sixtyFour.notes, eight.figures.cpu.median > 0.0 ? 1.0 / eight.figures.cpu.median : 0.0);
}
}
