/*
 * Tests `tonalyx chords tidy`, which reads a MIDI file or a chord-progression text file. It prints
 * the chords under "original:" and "transformed:" headings, then a "data:" line that holds both
 * parts joined by "^". testmidi builds the MIDI input here, and textForm builds the text form from
 * two MidiDataModel sequences. The tests compare printed sections and check that the printed data
 * reads back to the same output. Unusable input must exit 1 with a reason, and a wrong argument
 * count must exit 2.
 */
#include <gtest/gtest.h>

#include "converter/MidiFileBuilder.h"
#include "storage/MidiDataModel.h"
#include "support/HostRunner.h"

namespace
{
// The "start-end [notes]" lines under a heading, up to the next heading or the data line.
juce::String section (const hosttest::HostRun& run, const juce::String& heading)
{
    juce::StringArray result;
    bool inside = false;

    for (const auto& line : run.lines())
    {
        // Any line ending in ":" or starting with "data: " is a heading. inside is true only under
        // the requested heading, so lines from other sections are never collected.
        if (line.endsWith (":") || line.startsWith ("data: "))
            inside = line == heading;
        else if (inside)
            result.add (line);
    }

    // The lines are joined with ", " so a whole section compares as one string.
    return result.joinIntoString (", ");
}

// Two chords with their bass an octave higher than the model keeps it.
testmidi::Track highChords (int ticksPerQuarter)
{
    testmidi::Track track;
    // A bar is four quarters at any resolution, so the chords sit at 0 to bar and bar to 2 * bar.
    const int bar = 4 * ticksPerQuarter;
    for (int note : { 72, 84, 88, 91 })
        track.note (note, 100, 0, bar);
    for (int note : { 79, 91, 95, 98 })
        track.note (note, 100, bar, 2 * bar);
    return track;
}

// Both models get bpm 120 and keep their other fields at the default; each getString gives one
// part, and "^" puts the original part first.
juce::String textForm (const juce::MidiMessageSequence& original, const juce::MidiMessageSequence& transformed)
{
    MidiDataModel a, b;
    a.bpm = b.bpm = 120;
    a.sequence = original;
    b.sequence = transformed;
    return a.getString() + "^" + b.getString();
}
}

TEST (ChordsTidyCommand, PrintsTheTidiedAndTheTransformedChordsOfAMidiFileAndTheirText)
{
    const auto work = hosttest::workFolder();
    // At 480 ticks per quarter a bar is 1920 ticks, yet it prints as 384 ticks, the data strings'
    // 96 per quarter. The transformed chords are the originals lowered by 36, so 72 becomes 36 and
    // 79 becomes 43.
    const auto file = testmidi::write (work.getChildFile ("high.mid"), { highChords (480) }, 480);

    const auto run = hosttest::runTool ({ "chords", "tidy", file.getFullPathName() }, 120);

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (section (run, "original:"), "0-384 [72 84 88 91], 384-768 [79 91 95 98]") << run.output;
    EXPECT_EQ (section (run, "transformed:"), "0-384 [36 48 52 55], 384-768 [43 55 59 62]") << run.output;

    // The data splits on "^" into the original part, which holds note 72 at tick 0, and the
    // transformed part, which ends note 62 at tick 768.
    const auto data = run.value ("data");
    const auto parts = juce::StringArray::fromTokens (data, "^", "");
    ASSERT_EQ (parts.size(), 2) << run.output;
    EXPECT_TRUE (parts[0].contains ("N72,100:0|")) << data;
    EXPECT_TRUE (parts[1].contains ("N36,100:0|")) << data;
    EXPECT_TRUE (parts[1].contains ("n62:768|")) << data;
}

TEST (ChordsTidyCommand, AChordProgressionFilePrintsAsItIsAndItsDataLoadsBackTheSame)
{
    const auto work = hosttest::workFolder();
    // At 96 ticks per quarter the ticks already match the printed 384 per bar. The transformed
    // part holds only the first chord lowered, so two original chords against one transformed one
    // show that a .cps file is printed as given and not recomputed.
    const auto original = highChords (96).sequence();
    testmidi::Track lowered;
    for (int note : { 36, 48, 52, 55 })
        lowered.note (note, 100, 0, 384);
    const auto file = work.getChildFile ("chords.cps");
    // The leading newline and spaces and the trailing CRLF must be ignored.
    ASSERT_TRUE (file.replaceWithText ("\n  " + textForm (original, lowered.sequence()) + "\r\n"));

    const auto run = hosttest::runTool ({ "chords", "tidy", file.getFullPathName() }, 120);

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (section (run, "original:"), "0-384 [72 84 88 91], 384-768 [79 91 95 98]") << run.output;
    EXPECT_EQ (section (run, "transformed:"), "0-384 [36 48 52 55]") << run.output;

    // The printed text form is a chord-progression file of its own.
    const auto again = work.getChildFile ("again.cps");
    ASSERT_TRUE (again.replaceWithText (run.value ("data")));
    const auto second = hosttest::runTool ({ "chords", "tidy", again.getFullPathName() }, 120);
    ASSERT_EQ (second.exitCode, 0) << second.output;
    // Feeding the printed data back must reproduce the whole output exactly.
    EXPECT_EQ (second.output, run.output);
}

TEST (ChordsTidyCommand, AFileWithoutAProgressionSaysWhy)
{
    const auto work = hosttest::workFolder();
    // A MIDI file that holds only a controller event has no notes.
    const auto silent = testmidi::write (work.getChildFile ("silent.mid"), { testmidi::Track().controller (7, 100, 0) });
    const auto noNotes = work.getChildFile ("silent.cps");
    // The first part has a note, but the second part's data list is empty.
    ASSERT_TRUE (noNotes.replaceWithText ("bpm:120;data:N60,100:0|n60:96|;^bpm:120;data:;"));
    const auto text = work.getChildFile ("chords.txt");
    ASSERT_TRUE (text.replaceWithText ("C Am F G"));

    struct Case { juce::File file; const char* says; };
    const Case cases[] = {
        { silent, "The MIDI file doesn't contain any notes." },
        { noNotes, "no chord progression with notes" },
        { text, "expected the text that `tonalyx chords generate` prints or a .cps file holds" },
        { work.getChildFile ("missing.mid"), "no such file" },
    };

    for (const auto& c : cases)
    {
        const auto run = hosttest::runTool ({ "chords", "tidy", c.file.getFullPathName() }, 120);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_FALSE (run.output.contains ("original:")) << run.output;
    }

    // No file and two files are both usage errors.
    for (const auto& args : { juce::StringArray { "chords", "tidy" }, juce::StringArray { "chords", "tidy", "a.mid", "b.mid" } })
    {
        const auto run = hosttest::runTool (args, 60);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("usage: tonalyx chords tidy")) << run.output;
    }
}

// What `chords generate` prints last, kept in a file, is read by load, tidy and render.
TEST (ChordsTidyCommand, TheGeneratedTextIsReadBack)
{
    const auto work = hosttest::workFolder();
    const auto generated = hosttest::runTool ({ "chords", "generate", "--name", "Pop 4 chords", "--seed", "3" }, 120);
    ASSERT_EQ (generated.exitCode, 0) << generated.output;
    auto lines = generated.lines();
    lines.removeEmptyStrings();
    ASSERT_FALSE (lines.isEmpty());
    // generate prints its data string as the last non-empty line, and only that line is saved.
    ASSERT_TRUE (lines[lines.size() - 1].contains ("data:")) << generated.output;
    const auto file = work.getChildFile ("g.txt");
    ASSERT_TRUE (file.replaceWithText (lines[lines.size() - 1] + "\n"));

    // load, tidy, and render with the Chords preset must each accept the saved line.
    for (const auto& args : { juce::StringArray { "chords", "load", file.getFullPathName() },
                              juce::StringArray { "chords", "tidy", file.getFullPathName() },
                              juce::StringArray { "render", "--chords", file.getFullPathName(), "--preset", "Chords" } })
    {
        const auto run = hosttest::runTool (args, 120);
        EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << ": " << run.output;
    }

    // The progression that comes back is the one generated: each chord that generate printed
    // as "start-end bass [notes]" is loaded as "[bass notes]".
    const auto loaded = hosttest::runTool ({ "chords", "load", file.getFullPathName() }, 120);
    // Every line before the last is a chord "start-end bass [notes]". words[1] is the bass, and
    // the text after "[" already ends with "]". For example, "0-384 36 [60 64 67]" must load as
    // "[36 60 64 67]".
    for (int k = 0; k + 1 < lines.size(); ++k)
    {
        const auto words = juce::StringArray::fromTokens (lines[k], " ", "");
        const auto chord = "[" + words[1] + " " + lines[k].fromFirstOccurrenceOf ("[", false, false);
        EXPECT_TRUE (loaded.output.contains (chord)) << lines[k] << "\n" << loaded.output;
    }
}
