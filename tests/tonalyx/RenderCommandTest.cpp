#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

#include "generator/BuiltInPages.h"
#include "support/HostRunner.h"
#include "support/ScopedEnvironmentVariable.h"

namespace
{
// "tick note velocity length channel" lines of a run, sorted.
juce::StringArray noteLines (const hosttest::HostRun& run)
{
    juce::StringArray lines;

    for (const auto& line : run.lines())
        if (line.isNotEmpty() && juce::CharacterFunctions::isDigit (line[0]))
            lines.add (line);

    lines.sort (false);
    return lines;
}
}

TEST (RenderCommand, TheChordsPagePlaysEveryChordOverTheDefaultProgression)
{
    const auto run = hosttest::runTool ({ "render", "--preset", "Chords" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The default progression: C, A minor, F and G, one bar of 384 ticks each. The page
    // holds each chord from its start until it is released: the input releases it a tick
    // early, at 383, and the sequencer ends the note on the next tick, the chord's end.
    const int chords[4][4] = { { 36, 48, 52, 55 }, { 45, 52, 57, 60 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } };
    juce::StringArray expected;

    for (int c = 0; c < 4; ++c)
        for (int note : chords[c])
            expected.add (juce::String (c * 384) + " " + juce::String (note) + " 100 384 1");

    expected.sort (false);
    EXPECT_EQ (noteLines (run), expected) << run.output;
}

// A progression whose chords hold notes 0 to 11, which switch pages as input notes: every
// chord still sounds, its upper notes as written, and no printed note lies that low.
TEST (RenderCommand, EveryChordSoundsWhenAChordHoldsANoteBelow12)
{
    struct Case { const char* name; std::vector<std::vector<int>> chords; };
    const Case cases[] = {
        { "a bass at 4 in the second chord", { { 36, 48, 52, 55 }, { 4, 45, 52, 57 }, { 41, 53, 57, 60 }, { 43, 55, 59, 62 } } },
        { "a first chord wholly below 12", { { 0, 4, 7, 11 }, { 45, 52, 57, 60 }, { 41, 53, 57, 60 } } },
        { "a bass at 0 in the last chord", { { 36, 48, 52, 55 }, { 0, 55, 59, 62 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String data;

        for (size_t i = 0; i < c.chords.size(); ++i)
            for (int note : c.chords[i])
                data << "N" << note << ",100:" << (int) i * 384 << "|n" << note << ":" << (int) (i + 1) * 384 << "|";

        const auto part = "bpm:120;mt:4;mb:4;tpq:96;data:" + data + ";";
        const auto chords = hosttest::workFolder().getChildFile ("low.cps");
        ASSERT_TRUE (chords.replaceWithText (part + "^" + part));

        const auto run = hosttest::runTool ({ "render", "--chords", chords.getFullPathName(), "--preset", "Chords" }, 120);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto lines = noteLines (run);

        for (size_t i = 0; i < c.chords.size(); ++i)
            for (size_t k = 1; k < c.chords[i].size(); ++k)
            {
                const int note = c.chords[i][k] < 12 ? c.chords[i][k] + 12 : c.chords[i][k];
                EXPECT_TRUE (lines.contains (juce::String ((int) i * 384) + " " + juce::String (note) + " 100 384 1"))
                    << "chord " << i << ", note " << note << "\n" << run.output;
            }

        for (const auto& line : lines)
            EXPECT_GE (line.fromFirstOccurrenceOf (" ", false, false).getIntValue(), 12) << line;
    }
}

TEST (RenderCommand, OutWritesThePresetsMidiFileOverAnOldOne)
{
    const auto out = hosttest::workFolder().getChildFile ("chords.mid");
    ASSERT_TRUE (out.replaceWithText ("an older file of that name"));

    const auto run = hosttest::runTool ({ "render", "--preset", "Chords", "--out", out.getFullPathName() }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::FileInputStream in (out);
    juce::MidiFile midi;
    ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    EXPECT_EQ (midi.getTimeFormat(), 96);

    int noteOns = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            noteOns += event->message.isNoteOn() ? 1 : 0;

    EXPECT_EQ (noteOns, 16);   // four chords of four notes, as printed
}

// The file's folder is made first, as the other programs make theirs; one that cannot be
// made fails the run before a note is printed.
TEST (RenderCommand, OutsFolderIsMadeFirstOrTheRunFailsBeforeRendering)
{
    const auto work = hosttest::workFolder();
    const auto made = work.getChildFile ("new/deeper/chords.mid");
    const auto run = hosttest::runTool ({ "render", "--preset", "Chords", "--out", made.getFullPathName() }, 120);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (made.existsAsFile());

    // An --out below a file, or one that is a folder: refused before a note is printed.
    const auto file = work.getChildFile ("a-file");
    ASSERT_TRUE (file.replaceWithText ("text"));
    const auto folder = work.getChildFile ("a-folder");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const struct { juce::File out; juce::String says; } refused[] = {
        { file.getChildFile ("x.mid"), "tonalyx render: could not write " + file.getChildFile ("x.mid").getFullPathName() + ": " },
        { folder, "tonalyx render: cannot write " + folder.getFullPathName() + ": it is a folder" },
    };

    for (const auto& c : refused)
    {
        const auto run = hosttest::runTool ({ "render", "--preset", "Chords", "--out", c.out.getFullPathName() }, 120);
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.startsWith (c.says)) << run.output;
    }

    EXPECT_EQ (file.loadFileAsString(), "text");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (RenderCommand, AFolderOfPresetsIsExportedOnRenderThreads)
{
    const auto work = hosttest::workFolder();
    const auto library = work.getChildFile ("library");
    const auto out = work.getChildFile ("out");
    ASSERT_TRUE (library.createDirectory().wasOk());

    // Two scripts name themselves "Pad" (the second becomes "Pad 002"): a name base of two
    // presets gets its folder. "lead.txt" has no "Name:" line and goes by its file name.
    const auto page = "simple: " + BuiltInPages::chords();
    ASSERT_TRUE (library.getChildFile ("a.txt").replaceWithText ("Name: Pad\n" + page));
    ASSERT_TRUE (library.getChildFile ("b.txt").replaceWithText ("Name: Pad\n" + page));
    ASSERT_TRUE (library.getChildFile ("lead.txt").replaceWithText (page));
    ASSERT_TRUE (library.getChildFile ("notes.md").replaceWithText ("not a preset"));

    const auto run = hosttest::runTool ({ "render", "--library", library.getFullPathName(), "--out", out.getFullPathName(),
                                          "--threads", "2" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto summary = run.linesStartingWith ("rendered ").joinIntoString ("");
    EXPECT_EQ (summary.upToFirstOccurrenceOf (" in ", false, false), "rendered 3 of 3 presets on 2 threads");

    // "in 12.3 ms (244 presets/s)": the rate is the presets over that time.
    const auto ms = summary.fromFirstOccurrenceOf (" in ", false, false).upToFirstOccurrenceOf (" ms (", false, false);
    const auto rate = summary.fromFirstOccurrenceOf (" ms (", false, false).upToFirstOccurrenceOf (" presets/s)", false, false);
    ASSERT_TRUE (summary.endsWith (" presets/s)") && ms.containsOnly ("0123456789.") && rate.containsOnly ("0123456789"))
        << summary;
    ASSERT_GT (ms.getDoubleValue(), 0.05);
    // The time is printed to a tenth of a millisecond, the rate from the time unrounded.
    EXPECT_GE (rate.getDoubleValue(), std::floor (3000.0 / (ms.getDoubleValue() + 0.05))) << summary;
    EXPECT_LE (rate.getDoubleValue(), std::ceil (3000.0 / (ms.getDoubleValue() - 0.05))) << summary;
    const juce::StringArray files { "Pad/Pad 002.mid", "Pad/Pad.mid", "lead.mid" };

    for (const auto& file : files)
    {
        EXPECT_TRUE (run.lines().contains (file)) << run.output;
        juce::FileInputStream in (out.getChildFile (file));
        juce::MidiFile midi;
        ASSERT_TRUE (in.openedOk() && midi.readFrom (in)) << file;
        EXPECT_EQ (midi.getTimeFormat(), 96);
    }
}

// Names from the scripts and from the command line that start with "~" are plain names:
// the export folder is the one below the current folder, and every file lands in it.
TEST (RenderCommand, TildeNamesStayInTheExportFolder)
{
    const auto work = hosttest::workFolder();
    const auto library = work.getChildFile ("library");
    ASSERT_TRUE (library.createDirectory().wasOk());

    const auto page = "simple: " + BuiltInPages::chords();
    ASSERT_TRUE (juce::File (library.getFullPathName() + "/~x.txt").replaceWithText (page));
    ASSERT_TRUE (library.getChildFile ("a.txt").replaceWithText ("Name: ~\n" + page));
    ASSERT_TRUE (library.getChildFile ("b.txt").replaceWithText ("Name: ~\n" + page));

    const auto run = hosttest::runToolFrom (work, { "render", "--library", "library", "--out", "~out" }, 120);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const juce::File out (work.getFullPathName() + "/~out");   // as text: no home folder
    juce::StringArray written;

    for (const auto& file : out.findChildFiles (juce::File::findFiles, true))
        written.add (file.getRelativePathFrom (out));

    written.sort (false);
    EXPECT_EQ (written.joinIntoString ("|"), "~/~ 002.mid|~/~.mid|~x.mid") << run.output;
    EXPECT_EQ (work.findChildFiles (juce::File::findFiles, true).size(), 6) << "three scripts and three exports";
}

TEST (RenderCommand, ArgumentsThatCannotWorkAreRefused)
{
    const struct
    {
        juce::StringArray args;
        const char* says;
    } cases[] = {
        { { "render" }, "give either --preset or --script" },
        { { "render", "--preset", "Chords", "--script", "x.txt" }, "give either --preset or --script" },
        { { "render", "--preset", "Nothing" }, "unknown preset" },
        // A preset of the library: the message says how one is rendered.
        { { "render", "--chords", "x.cps", "--preset", "Alberti Figure" },
          "unknown preset \"Alberti Figure\": --preset names a built-in page (Chords, chordsWithoutBass); a preset of the"
          " library is rendered with --library-all --filter \"Alberti Figure\" --out DIR" },
        { { "render", "--library", "/" }, "--library needs --out DIR" },
        { { "render", "--library", "/", "--out", "x", "--threads", "9" }, "--threads takes 1 to 4" },
        { { "render", "--library", "/", "--out", "x", "--threads", "4294967297" }, "--threads takes 1 to 4" },   // no wrap to 1
        { { "render", "--preset", "Chords", "--threads", "2" }, "--threads goes with --library" },
    };

    for (const auto& c : cases)
    {
        const auto run = hosttest::runTool (c.args, 60);
        EXPECT_EQ (run.exitCode, 2) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
    }
}

// A script that is no file to read, or says nothing, would render nothing without a word:
// each is refused with the reason, and no output is written.
TEST (RenderCommand, AScriptThatIsNoFileOrHoldsNoCommandIsRefused)
{
    const auto work = hosttest::workFolder();
    const auto fifo = work.getChildFile ("fifo.txt");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (work.getChildFile ("empty.txt").create().wasOk());
    ASSERT_TRUE (work.getChildFile ("blank.txt").replaceWithText ("\n  \n\t\n"));
    ASSERT_TRUE (work.getChildFile ("folder.txt").createDirectory().wasOk());

    const std::pair<juce::String, juce::String> scripts[] = {
        { "/dev/zero", "cannot read the script /dev/zero: it is not a regular file" },
        { fifo.getFullPathName(), "cannot read the script " + fifo.getFullPathName() + ": it is not a regular file" },
        { work.getChildFile ("folder.txt").getFullPathName(), "folder.txt: it is a folder" },
        { work.getChildFile ("empty.txt").getFullPathName(), "empty.txt holds no command" },
        { work.getChildFile ("blank.txt").getFullPathName(), "blank.txt holds no command" },
    };

    const auto out = work.getChildFile ("out.mid");

    for (const auto& [script, says] : scripts)
    {
        const auto run = hosttest::runTool ({ "render", "--script", script, "--out", out.getFullPathName() }, 60);
        EXPECT_EQ (run.exitCode, 1) << script << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("tonalyx render: ") && run.output.contains (says)) << script << ": " << run.output;
        EXPECT_FALSE (out.exists()) << script;
    }
}

TEST (RenderCommand, ChordsOutsideTheLongestProgressionFailWithoutWritingAFile)
{
    const auto work = hosttest::workFolder();
    const auto library = work.getChildFile ("library");
    ASSERT_TRUE (library.createDirectory().wasOk());
    ASSERT_TRUE (library.getChildFile ("pad.txt").replaceWithText ("simple: " + BuiltInPages::chords()));

    const std::pair<juce::String, juce::String> ticks[] = {
        { "-100000", "has notes before its first bar" },
        { "1000000000", "longer than 1024 bars" },
    };

    for (const auto& [tick, reason] : ticks)
    {
        const auto end = juce::String (tick.getLargeIntValue() + 384);
        const auto part = "bpm:120;mt:4;mb:4;tpq:96;data:N60,100:" + tick + "|N64,100:" + tick + "|n60:" + end + "|n64:" + end + "|;";
        const auto chords = work.getChildFile ("at " + tick + ".cps");
        ASSERT_TRUE (chords.replaceWithText (part + "^" + part));

        const auto out = work.getChildFile ("out " + tick);
        const juce::StringArray runs[] = {
            { "render", "--chords", chords.getFullPathName(), "--preset", "Chords", "--out", out.getChildFile ("one.mid").getFullPathName() },
            { "render", "--library", library.getFullPathName(), "--chords", chords.getFullPathName(), "--out", out.getFullPathName() },
        };

        for (const auto& args : runs)
        {
            const auto run = hosttest::runTool (args, 120);
            EXPECT_EQ (run.exitCode, 1) << args.joinIntoString (" ") << "\n" << run.output;
            EXPECT_TRUE (run.output.contains (reason)) << run.output;
            EXPECT_TRUE (out.findChildFiles (juce::File::findFiles, true, "*.mid").isEmpty()) << run.output;
        }
    }
}

// What a user names for --out is written as the shell would write it, by a user who is
// not root, and nothing else in the folder changes: "--out /dev/stdout >> log" adds to
// the log, a replaced file keeps its mode and every name of it, a file the user may not
// write, a trailing "/" and ".." after a file are refused.
TEST (RenderCommand, OutIsWrittenAsTheShellWouldAndNothingElseChanges)
{
    hosttest::runEachUserOutputCase ("tonalyx", { "render", "--preset", "Chords", "--out" });
}

// A first start under a file-size limit (ulimit -f): the factory content does not fit. The
// tool is not ended by the limit's signal: it says why the content was not installed and
// removes its temporary home with what it had written there.
TEST (RenderCommand, AFirstStartUnderAFileSizeLimitSaysWhyAndLeavesNoHome)
{
    const auto dir = hosttest::workFolder();
    const auto tmp = dir.getChildFile ("tmp");
    ASSERT_TRUE (tmp.createDirectory().wasOk());
    const testenv::ScopedEnvironmentVariable temporaryFolder ("TMPDIR", tmp.getFullPathName().toRawUTF8());

    // Below the factory piano's size, above every page and picture.
    const auto run = hosttest::runInFolder ("tonalyx", dir, dir, "prlimit --fsize=1000000",
                                            { "render", "--preset", "Chords" }, "");

    EXPECT_TRUE (run.exitCode >= 0 && run.exitCode < 128) << "exit " << run.exitCode << ": " << run.output;
    EXPECT_TRUE (run.output.contains ("factory content could not be installed")) << run.output;
    EXPECT_TRUE (run.output.contains ("File too large")) << run.output;
    EXPECT_EQ (tmp.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "the temporary home was left";
}
