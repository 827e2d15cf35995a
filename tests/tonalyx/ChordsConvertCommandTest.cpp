/*
 * Drives `tonalyx chords convert` as a child process through hosttest::runTool and checks its exit
 * code, its printed lines and the files it leaves behind. Each test makes its own work folder and
 * writes a four-chord MIDI source with chordfiles::writeFourChords. Results are read back through
 * run.value and run.linesStartingWith. Exit 0 means success, 1 a refused conversion and 2 a usage
 * error. The failure tests take a testenv::FolderContents snapshot before a run and compare it
 * afterwards, so a refused run must leave nothing of its own.
 */
#include <gtest/gtest.h>

#include "chords/ChordFileFixture.h"
#include "support/FolderContents.h"
#include "tonalyx/FolderCases.h"
#include "support/HostRunner.h"

TEST (ChordsConvertCommand, ConvertsAChordFileAndListsEveryFileItWrote)
{
    const auto work = hosttest::workFolder();
    // The file name carries the key and the name: "Am" and "Sad Piano 2" come back in the output
    // names checked below.
    const auto source = chordfiles::writeFourChords (work.getChildFile ("Am Sad Piano 2.mid"));
    const auto out = work.getChildFile ("out");

    const auto run = hosttest::runTool ({ "chords", "convert", source.getFullPathName(), out.getFullPathName() }, 120);

    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Each written file is reported on one "wrote: " line with a path relative to the output
    // folder, and their number must equal the "files" value, 96.
    const auto wrote = run.linesStartingWith ("wrote: ");
    EXPECT_EQ (wrote.size(), 96);
    EXPECT_EQ (run.value ("files"), "96");
    EXPECT_TRUE (wrote.contains ("wrote: MIDI/C Major or A Minor/Sad Piano 2 C or Am 4bars (Minor preferred).mid")) << run.output;
    EXPECT_TRUE (wrote.contains ("wrote: Quorvels/D Major or B Minor/Sad Piano 2 D or Bm 8bars groove (Minor preferred).cps"));

    // The prefix is stripped and the rest is resolved under out, so every reported line must name
    // a file that really exists.
    for (const auto& line : wrote)
        EXPECT_TRUE (out.getChildFile (line.fromFirstOccurrenceOf ("wrote: ", false, false)).existsAsFile()) << line;

    // Reading one written file back checks its content and not only its name: the D Major or B
    // Minor copy must open on pitch 62.
    const auto midi = chordfiles::readWritten (out.getChildFile ("MIDI/D Major or B Minor/Sad Piano 2 D or Bm 4bars (Minor preferred).mid"));
    EXPECT_EQ (midi.pitches().front(), 62);
}

TEST (ChordsConvertCommand, AFailureSaysWhyAndLeavesAFilledFolderAlone)
{
    const auto work = hosttest::workFolder();
    const auto good = chordfiles::writeFourChords (work.getChildFile ("C Test.mid"));
    // A name that starts with "Gmaj7" is refused, and the error output must quote "maj".
    const auto badKey = chordfiles::writeFourChords (work.getChildFile ("Gmaj7 Soul.mid"));

    const auto fresh = work.getChildFile ("fresh");
    auto run = hosttest::runTool ({ "chords", "convert", badKey.getFullPathName(), fresh.getFullPathName() }, 120);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("\"maj\"")) << run.output;
    EXPECT_EQ (run.value ("files"), "0");
    // A refused run into a folder that did not exist must not create that folder.
    EXPECT_FALSE (fresh.exists());

    // A folder that already holds a file is refused before anything is written, and the snapshot
    // comparison shows that notes.txt and the rest are untouched.
    const auto filled = work.getChildFile ("filled");
    ASSERT_TRUE (filled.createDirectory().wasOk());
    filled.getChildFile ("notes.txt").replaceWithText ("keep me");
    const testenv::FolderContents before (filled);
    run = hosttest::runTool ({ "chords", "convert", good.getFullPathName(), filled.getFullPathName() }, 120);
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("is not empty")) << run.output;
    EXPECT_EQ (run.linesStartingWith ("wrote:").size(), 0) << run.output;
    EXPECT_TRUE (before == testenv::FolderContents (filled));
}

// Relative names on the command line start in the current folder, "~" included, and the
// outputs of a description starting with "~" land in the output folder.
TEST (ChordsConvertCommand, TildeNamesStayWhereTheCommandLinePutsThem)
{
    const auto work = hosttest::workFolder();

    const std::pair<const char*, const char*> rows[] = {
        { "C ~x.mid", "out" },
        { "C Test.mid", "~" },
        { "C Test.mid", "~/x" },
        { "Am ~root.mid", "~root" },
    };

    for (const auto& [sourceName, outName] : rows)
    {
        SCOPED_TRACE (juce::String (sourceName) + " into " + outName);
        // Each row gets an unused sibling of "here", so the rows never see each other's sources or
        // outputs.
        const auto here = work.getChildFile ("here").getNonexistentSibling (false);
        ASSERT_TRUE (here.createDirectory().wasOk());
        chordfiles::writeFourChords (here.getChildFile (sourceName));
        const juce::File out (here.getFullPathName() + "/" + outName);   // as text: no home folder

        // runToolFrom makes here the current folder, so the relative source and output names
        // resolve inside it.
        const auto run = hosttest::runToolFrom (here, { "chords", "convert", sourceName, outName }, 120);

        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.value ("files"), "96") << run.output;
        EXPECT_EQ (out.findChildFiles (juce::File::findFiles, true).size(), 96);

        // The source, and the output folder with everything in it.
        EXPECT_EQ (here.findChildFiles (juce::File::findFiles, true).size(), 97);
    }
}

TEST (ChordsConvertCommand, RefusesMissingOrExtraArguments)
{
    // Too few positional arguments, one too many, and a stray --seed are all usage errors.
    for (const auto& args : { juce::StringArray { "chords", "convert" }, juce::StringArray { "chords", "convert", "C Test.mid" },
                              juce::StringArray { "chords", "convert", "a.mid", "out", "more" },
                              juce::StringArray { "chords", "convert", "a.mid", "--seed" } })
    {
        const auto run = hosttest::runTool (args, 60);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains ("usage: tonalyx chords convert")) << run.output;
    }
}

// A run cut short by a full disk (a file-size limit that the first output fits and a
// later one does not) says why and leaves nothing of its own, so that the same command
// then works.
TEST (ChordsConvertCommand, ARunCutShortCanBeRunAgain)
{
    const auto work = hosttest::workFolder();
    const auto source = chordfiles::writeFourChords (work.getChildFile ("C Test.mid"));
    const auto reference = work.getChildFile ("reference");
    const auto full = hosttest::runTool ({ "chords", "convert", source.getFullPathName(), reference.getFullPathName() }, 120);
    ASSERT_EQ (full.exitCode, 0) << full.output;
    // The limit is taken from a full run, so it follows whatever the tool currently writes; JUCE's
    // getSize gives 0 for a missing file, which ASSERT_GT stops.
    const auto limit = reference.getChildFile ("MIDI/C Major or A Minor/Test C or Am 4bars.mid").getSize();
    ASSERT_GT (limit, 0);

    // In the first case out does not exist yet, so the tool must take back the folder it made; in
    // the second case out exists and is empty and must stay that way.
    for (const bool madeFirst : { false, true })
    {
        SCOPED_TRACE (madeFirst ? "an empty folder" : "a new folder");
        const auto out = work.getChildFile (madeFirst ? "empty" : "new");
        if (madeFirst)
            ASSERT_TRUE (out.createDirectory().wasOk());

        // The snapshot covers the whole work folder and not only out, so a leftover anywhere in it
        // is caught.
        const testenv::FolderContents before (work);
        const juce::StringArray command { "chords", "convert", source.getFullPathName(), out.getFullPathName() };
        const auto cut = hosttest::runToolWithFileSizeLimit (command, limit);

        tooltest::expectRefusedAndUnchanged (cut, "cannot write", before, work);
        EXPECT_EQ (cut.value ("files"), "0") << cut.output;

        // Without the limit the same command must write all 96 files. This fails if the cut run
        // left files behind, because a filled folder is refused.
        const auto again = hosttest::runTool (command, 120);
        EXPECT_EQ (again.exitCode, 0) << again.output;
        EXPECT_EQ (again.value ("files"), "96") << again.output;
    }
}
