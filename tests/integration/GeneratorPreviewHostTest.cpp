// The generator plug-in's chord preview heard through tonalyx-host.
#include <gtest/gtest.h>

#include "support/HostRunner.h"

#include <algorithm>
#include <string>

using namespace hosttest;

// A restored state on the chord page previews the progression in time with the host: the
// bundle's audio sounds while the host plays and falls silent once it has stopped.
TEST (GeneratorPreviewHost, ChordPreviewSoundsWhileTheHostPlaysAndStopsWithIt)
{
    const auto dir = workFolder();
    juce::XmlElement state ("Generator");
    state.createNewChildElement ("general")->setAttribute ("currentPageIndex", 1);
    state.createNewChildElement ("chordProgression")->setAttribute (
        "midiFile", "bpm:120;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:N48,100:0|N52,100:0|N55,100:0|n48:384|n52:384|n55:384|"
                    "N45,100:384|N57,100:384|N60,100:384|n45:768|n57:768|n60:768|;");
    const auto stateFile = dir.getChildFile ("S.xml");
    ASSERT_TRUE (state.writeTo (stateFile));
    const auto wav = dir.getChildFile ("W.wav");

    const auto run = runHost ({ "--plugin", bundle ("2").getFullPathName(), "--state-xml", stateFile.getFullPathName(),
                                "--bars", "4", "--out-wav", wav.getFullPathName(), "--tail-ms", "4000" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("warning")) << run.output;

    const auto audio = readWavAudio (wav);
    ASSERT_EQ (audio.getNumChannels(), 2);
    const int bar = 88200; // one 4/4 bar at 120 bpm and 44.1 kHz
    ASSERT_EQ (audio.getNumSamples(), 4 * bar + 176400);

    // The loop of two bars plays in every bar after the first tick.
    for (int b = 0; b < 4; ++b)
        EXPECT_GT (rms (audio, b * bar, bar), 0.005) << "bar " << b + 1 << " should sound";

    // The host stops after bar 4: the notes end and, after the release, all is silent.
    const int quietFrom = 4 * bar + 88200;
    EXPECT_LT (rms (audio, quietFrom, audio.getNumSamples() - quietFrom), 1.0e-4);
}

// A fresh generator has no chord progression: a run over some bars gives nothing, and the
// host says why on stderr while the run itself still succeeds. Another flavour that plays
// nothing without input is warned about without the generator's reason.
TEST (GeneratorPreviewHost, ABarsRunThatGivesNothingIsWarnedAbout)
{
    for (const auto& [flavour, isGenerator] : { std::pair { "2", true }, std::pair { "1", false } })
    {
        SCOPED_TRACE (flavour);
        const auto dir = workFolder();
        const auto wav = dir.getChildFile ("W.wav");
        const auto midi = dir.getChildFile ("M.mid");

        const auto run = runHost ({ "--plugin", bundle (flavour).getFullPathName(), "--bars", "2", "--tail-ms", "0",
                                    "--out-wav", wav.getFullPathName(), "--out-midi", midi.getFullPathName() }, 120);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.value ("midiEventsOut"), "0") << run.output;

        const auto warnings = run.linesStartingWith ("tonalyx-host: warning: ");
        ASSERT_EQ (warnings.size(), 1) << run.output;
        EXPECT_TRUE (warnings[0].contains ("no MIDI and no sound in 2 bars")) << warnings[0];
        EXPECT_EQ (warnings[0].contains ("a generator plays only once"), isGenerator) << warnings[0];
        EXPECT_TRUE (wav.existsAsFile());
    }
}

// A restored state whose preset page has an active preset: the plug-in's message thread shows
// the page (and hands the preview its file once more) at whatever moment it gets to it,
// before the transport starts or while it runs. The MIDI is the same in every run, at every
// sample rate and block size: the sixteenths of the preset from the transport's first tick
// after the start, none left out.
TEST (GeneratorPreviewHost, ActivePresetPlaysTheSameMidiInEveryRunAtEveryRateAndBlockSize)
{
    const auto dir = workFolder();
    const auto stateFile = activePresetState (dir);

    std::vector<int> sixteenths;
    for (int i = 0; i < 64; ++i)
        sixteenths.push_back (1 + i * 24);

    std::vector<Event> firstNotes;

    for (const char* rate : { "44100", "48000", "96000" })
    {
        for (const char* block : { "64", "512", "1024" })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + block);
            juce::MemoryBlock firstBytes;

            for (int run = 0; run < 2; ++run)
            {
                const auto mid = dir.getChildFile (juce::String (rate) + "-" + block + "-" + juce::String (run) + ".mid");
                const auto result = runHost ({ "--plugin", bundle ("2").getFullPathName(), "--state-xml", stateFile.getFullPathName(),
                                               "--bars", "4", "--tail-ms", "100", "--rate", rate, "--block", block,
                                               "--out-midi", mid.getFullPathName(),
                                               "--out-wav", dir.getChildFile ("W.wav").getFullPathName() }, 120);
                ASSERT_EQ (result.exitCode, 0) << result.output;

                juce::MemoryBlock bytes;
                ASSERT_TRUE (mid.loadFileAsData (bytes));

                if (run == 0)
                {
                    firstBytes = bytes;
                    const auto notes = readMidi (mid).noteEvents();

                    std::vector<int> noteOnTicks;
                    for (const auto& e : notes)
                        if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
                            noteOnTicks.push_back (e.tick);
                    EXPECT_EQ (noteOnTicks, sixteenths);

                    if (firstNotes.empty())
                        firstNotes = notes;
                    else
                        EXPECT_EQ (notes, firstNotes);
                }
                else
                {
                    EXPECT_TRUE (bytes == firstBytes) << "run " << run + 1 << " wrote other MIDI than run 1";
                }
            }
        }
    }
}

// A host that stops its transport between blocks, wherever that falls in the tick: the
// preset ends each of its notes once. So does the MIDI written of a run without a tail, whose
// last note the host stops calling before its end: the file ends it at its last position.
TEST (GeneratorPreviewHost, AStopBetweenBlocksEndsEveryNoteOnce)
{
    const auto dir = workFolder();
    const auto stateFile = activePresetState (dir);

    // At 48 kHz two bars end at sample 192000 (tick 768); these blocks stop the transport on
    // the bar line (1000), 12 samples after a tick (1024) and 57 samples after one (999).
    const struct { const char* block; const char* tailMs; bool stopAtBlockEnd; } rows[] = {
        { "1000", "500", true }, { "1024", "500", true }, { "999", "500", true },
        { "1024", "0", false }, { "999", "0", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("blocks of ") + row.block + ", a tail of " + row.tailMs + " ms");
        const auto mid = dir.getChildFile (juce::String (row.block) + "-" + row.tailMs + ".mid");
        juce::StringArray args { "--plugin", bundle ("2").getFullPathName(), "--state-xml", stateFile.getFullPathName(),
                                 "--bars", "2", "--tail-ms", row.tailMs, "--rate", "48000", "--block", row.block,
                                 "--out-midi", mid.getFullPathName(),
                                 "--out-wav", dir.getChildFile ("W.wav").getFullPathName() };
        if (row.stopAtBlockEnd)
            args.add ("--stop-at-block-end");
        const auto run = runHost (args, 120);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto notes = readMidi (mid).noteEvents();
        const int ons = expectEveryNoteEndsOnce (notes);
        EXPECT_GE (ons, 32);
        if (juce::String (row.tailMs) == "0")
            EXPECT_EQ (notes.back().tick, 768) << "the last note ends where the file ends";
    }
}

// A host that rounds its musical position to 1/1920 of a quarter note and starts its
// transport with a preroll in a call of its own (as Ardour 7 does, whose preroll depends on
// the block size): the preset's notes are those of a host with exact positions, one tick
// after each sixteenth, with no restart of the pattern and one note-off for each note-on.
TEST (GeneratorPreviewHost, ARoundingHostWithAPrerollPlaysThePresetAsAnExactOne)
{
    const auto dir = workFolder();
    const auto stateFile = activePresetState (dir);

    std::vector<int> sixteenths;
    for (int i = 0; i < 64; ++i)
        sixteenths.push_back (1 + i * 24);

    auto notesOf = [&] (const juce::StringArray& extra, const juce::String& name)
    {
        const auto mid = dir.getChildFile (name + ".mid");
        juce::StringArray args { "--plugin", bundle ("2").getFullPathName(), "--state-xml", stateFile.getFullPathName(),
                                 "--bars", "4", "--tail-ms", "100", "--out-midi", mid.getFullPathName(),
                                 "--out-wav", dir.getChildFile ("W.wav").getFullPathName() };
        args.addArray (extra);
        const auto run = runHost (args, 120);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readMidi (mid).noteEvents();
    };

    // Ardour 7's preroll before 0 at each block size.
    const std::pair<const char*, const char*> blocks[] = {
        { "64", "32" }, { "128", "80" }, { "256", "176" }, { "512", "368" }, { "1024", "752" }, { "2048", "1520" },
    };

    for (const char* rate : { "44100", "48000" })
    {
        for (const char* bpm : { "120", "137" })
        {
            const auto exact = notesOf ({ "--rate", rate, "--bpm", bpm, "--block", "512" },
                                        juce::String (rate) + "-" + bpm);

            std::vector<int> exactOns;
            for (const auto& e : exact)
                if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
                    exactOns.push_back (e.tick);
            ASSERT_EQ (exactOns, sixteenths) << rate << " Hz, " << bpm << " bpm";

            for (const auto& [block, preroll] : blocks)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, " + bpm + " bpm, blocks of " + block + ", preroll " + preroll);
                const auto notes = notesOf ({ "--rate", rate, "--bpm", bpm, "--block", block, "--round-ppq", "1920",
                                              "--preroll", preroll },
                                            juce::String (rate) + "-" + bpm + "-" + block);
                // Up to the stop, event for event; the notes sounding at the stop end on the
                // stopped clock's first tick, which follows the samples played, the preroll's too.
                const auto played = [] (const std::vector<Event>& events, bool beforeStop)
                {
                    std::vector<Event> part;
                    for (const auto& e : events)
                        if ((e.tick < 4 * 384) == beforeStop)
                            part.push_back (beforeStop ? e : Event { 0, e.bytes });
                    return part;
                };
                const auto before = played (notes, true), exactBefore = played (exact, true);
                const auto differ = std::mismatch (before.begin(), before.end(), exactBefore.begin(), exactBefore.end());
                EXPECT_TRUE (differ.first == before.end() && differ.second == exactBefore.end())
                    << "from event " << std::distance (before.begin(), differ.first) << " on: "
                    << (differ.first != before.end() ? "tick " + std::to_string (differ.first->tick) : "none")
                    << " instead of " << (differ.second != exactBefore.end() ? "tick " + std::to_string (differ.second->tick) : "none");
                EXPECT_EQ (played (notes, false), played (exact, false));
                EXPECT_LE (notes.back().tick, 4 * 384 + 1);
                EXPECT_EQ (expectEveryNoteEndsOnce (notes), 64);
            }
        }
    }
}

// Through the host as one that compensates latency and rounds its position rolls: from bar 2
// the preset plays as from 0, a quarter later; in a loop of a bar whose calls run past its end,
// every pass plays as the first. Each note ends once.
TEST (GeneratorPreviewHost, RollsFromABarAndLoopsPlayInTimeWithTheTransport)
{
    const auto dir = workFolder();
    const auto stateFile = activePresetState (dir);

    auto notesOf = [&] (const juce::StringArray& extra)
    {
        const auto mid = dir.getChildFile ("O.mid");
        juce::StringArray args { "--plugin", bundle ("2").getFullPathName(), "--state-xml", stateFile.getFullPathName(),
                                 "--bars", "4", "--tail-ms", "100", "--round-ppq", "1920",
                                 "--out-midi", mid.getFullPathName(), "--out-wav", dir.getChildFile ("W.wav").getFullPathName() };
        args.addArray (extra);
        const auto run = runHost (args, 120);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readMidi (mid).noteEvents();
    };
    auto noteOns = [] (const std::vector<Event>& events, int from, int to)
    {
        std::vector<Event> ons;
        for (const auto& e : events)
            if ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0 && e.tick >= from && e.tick < to)
                ons.push_back ({ e.tick - from, e.bytes });
        return ons;
    };

    struct Row { const char* rate; const char* bpm; const char* block; const char* preroll; };
    for (const auto& row : { Row { "48000", "120", "512", "368" }, Row { "44100", "137", "2048", "1520" },
                             Row { "48000", "120", "64", "32" }, Row { "44100", "120", "1024", "752" } })
    {
        SCOPED_TRACE (juce::String (row.rate) + " Hz, " + row.bpm + " bpm, blocks of " + row.block + ", preroll " + row.preroll);
        const juce::StringArray common { "--rate", row.rate, "--bpm", row.bpm, "--block", row.block, "--preroll", row.preroll };

        auto fromZero = common;
        const auto zero = notesOf (fromZero);
        auto fromBar = common;
        fromBar.addArray ({ "--start-at", "4" });
        const auto bar = notesOf (fromBar);
        // The roll from bar 2 lasts the bars less a bar: its time line starts at the bar.
        EXPECT_EQ (noteOns (bar, 0, 3 * 384), noteOns (zero, 0, 3 * 384));
        EXPECT_EQ (expectEveryNoteEndsOnce (bar), 48);

        auto looped = common;
        looped.addArray ({ "--loop-bars", "1" });
        const auto passes = notesOf (looped);
        const auto first = noteOns (passes, 0, 384);
        ASSERT_EQ (first.size(), 16u);
        for (int p = 1; p < 4; ++p)
            EXPECT_EQ (noteOns (passes, p * 384, (p + 1) * 384), first) << "pass " << p + 1;
        expectEveryNoteEndsOnce (passes);
    }
}
