/*
 * Times offline renders of the built-in chords page through one RenderContext, and the restore of
 * over-long generator states. progression and denseChords build MIDI sequences at 384 ticks per
 * 4/4 bar and 48 per eighth note. timeRenders wraps each sequence in a fresh preset and render
 * settings, runs untimed warm-ups, times every further render and counts the note-ons of the last
 * result. stateWithChords writes the same kind of notes straight into a data string inside XML for
 * setModelFromXml. run prints every timing as table rows and ratios.
 */
#include "PresetRenderBench.h"
#include "BlockTimer.h"
#include "ReportTable.h"

#include "core/PluginModel.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderContext.h"
#include "tools/MidiTools.h"
#include "tools/RecordingUserInteraction.h"

namespace presetrenderbench
{
namespace
{
// Four triads, one bar each, repeated over the bars.
juce::MidiMessageSequence progression (int bars)
{
    // Each row is a triad in MIDI note numbers, and bar b plays row b % 4; for example, bar 5
    // plays { 45, 48, 52 }.
    const int chords[4][3] = { { 48, 52, 55 }, { 45, 48, 52 }, { 53, 57, 60 }, { 55, 59, 62 } };
    juce::MidiMessageSequence sequence;

    for (int bar = 0; bar < bars; ++bar)
        for (int note : chords[bar % 4])
        {
            // Each note lasts the whole bar: 384 ticks is four quarters at the 96 ticks per
            // quarter that chordFile is given below.
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), bar * 384.0);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), (bar + 1) * 384.0);
        }

    sequence = MidiTools::withMatchedPairs (std::move (sequence));
    return sequence;
}

// count chords of four notes, one on every eighth note (the most a progression holds).
juce::MidiMessageSequence denseChords (int count)
{
    juce::MidiMessageSequence sequence;

    for (int i = 0; i < count; ++i)
        for (int note : { 36, 48 + i % 5, 52 + i % 3, 55 + i % 4 })
        {
            // Chord i spans ticks 48*i to 48*(i+1), so 4000 chords cover 192000 ticks, which is
            // 500 bars.
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 48.0 * i);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), 48.0 * (i + 1));
        }

    sequence = MidiTools::withMatchedPairs (std::move (sequence));
    return sequence;
}

// The state of a generator whose progression has count chords of three notes, one on
// every eighth note: beyond 8192 of them, past the longest progression.
std::unique_ptr<juce::XmlElement> stateWithChords (int count)
{
    juce::MemoryOutputStream text;
    text << "bpm:120;mt:4;mb:4;tpq:96;data:";

    for (int i = 0; i < count; ++i)
        for (int note : { 48, 52, 55 })
            text << "N" << note << ",100:" << 48 * i << "|n" << note << ":" << 48 * (i + 1) << "|";

    text << ";";
    auto state = std::make_unique<juce::XmlElement> ("Generator");
    auto* chords = state->createNewChildElement ("chordProgression");
    chords->setAttribute ("midiFile", text.toString());
    chords->setAttribute ("originalMidiFile", text.toString());
    return state;
}

struct Timed
{
    BlockTimer::Figures figures;
    // The number of note-ons in track 0 of the last render only.
    int notes = 0;
};

Timed timeRenders (PluginModel& owner, RenderContext& context, const juce::MidiMessageSequence& chords, int renders,
                   int warmUps = 20)
{
    PatchModel preset (&owner.getRenderModel(), owner.generatorModel.get());
    preset.setName ("Chords");
    preset.setModelFromScript ("simple: " + BuiltInPages::chords());

    auto settings = owner.generatorModel->makeRenderSettings();
    settings.chords = chords;
    settings.chordFile = juce::MidiFile();
    settings.chordFile.setTicksPerQuarterNote (96);
    settings.chordFile.addTrack (settings.chords);
    settings.inputTransformation = "0,0,20,0,0,0,0_";

    BlockTimer timer (renders, false);
    const CancellationToken never;
    // One result object is reused by every render, so after the loops it holds only the last one.
    RenderResult result;

    // Untimed warm-up renders: 20 by default, and 1 for the dense cases.
    for (int i = 0; i < warmUps; ++i)
        context.render (preset, settings, never, result);

    for (int i = 0; i < renders; ++i)
    {
        timer.begin();
        context.render (preset, settings, never, result);
        timer.end();
    }

    Timed timed { timer.figures(), 0 };

    // A render that left no track leaves notes at 0.
    if (result.midiFile.getNumTracks() > 0)
        for (const auto* holder : *result.midiFile.getTrack (0))
            timed.notes += holder->message.isNoteOn() ? 1 : 0;

    return timed;
}
}

void run (const ReportTable& table)
{
    PluginModel owner (BuildConfig { "Tonalyx", "2" });
    RenderContext context (owner.getRenderOwner());

    const auto eight = timeRenders (owner, context, progression (8), 2000);
    const auto sixtyFour = timeRenders (owner, context, progression (64), 300);

    table.printRow ("render, 8 bars", eight.figures);
    table.printRow ("render, 64 bars", sixtyFour.figures);
    table.printRatio ("64 bars / 8 bars (aim: at most 10x)", sixtyFour.figures, eight.figures);
    // Renders per second is 1 over the median CPU seconds, so 0.5 ms gives 2000; a zero median
    // prints 0 instead of dividing.
    table.printNote ("   %d and %d notes rendered; 8 bars: %.0f renders per second on one thread (CPU median)",
                     eight.notes, sixtyFour.notes, eight.figures.cpu.median > 0.0 ? 1.0 / eight.figures.cpu.median : 0.0);

    // The chord editor's "Chords" preset over a MIDI file of thousands of chords.
    const auto dense4k = timeRenders (owner, context, denseChords (4000), 3, 1);
    const auto dense8k = timeRenders (owner, context, denseChords (8000), 3, 1);
    table.printRow ("render, 4000 chords on eighth notes", dense4k.figures);
    table.printRow ("render, 8000 chords on eighth notes", dense8k.figures);
    table.printRatio ("8000 / 4000 chords (linear: 2x)", dense8k.figures, dense4k.figures);

    // A saved state whose progression runs past the longest one: refused before it is
    // read (its box goes to a recording, not to the screen).
    RecordingUserInteraction boxes;

    // Each size is restored three times from the same XML; 50000 chords already make 150000 note
    // pairs in the string.
    for (const int chords : { 50000, 500000 })
    {
        const auto state = stateWithChords (chords);
        BlockTimer restore (3, false);

        for (int i = 0; i < 3; ++i)
        {
            restore.begin();
            owner.generatorModel->setModelFromXml (*state);
            restore.end();
        }

        table.printRow ((juce::String ("state restore, ") + juce::String (chords) + " chords (refused)").toRawUTF8(), restore.figures());
    }
}
}
