/*
 * Stops tool runs with signals at chosen moments and checks what they leave on disk. One test
 * walks a table of commands through `tooltest::expectEachStopLeavesAllAsItWas`; each row gives the
 * arguments, a check that the finished output is complete, and the moments at which the run is
 * stopped. The other test stops a library export into an existing folder with SIGINT, SIGTERM and
 * SIGHUP, then compares each remaining file byte for byte with a complete reference export. Both
 * build a generated library of 1500 identical preset files so that an export is still running when
 * the stop arrives.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>

#include "FolderCases.h"
#include "chords/ChordFileFixture.h"
#include "generator/BuiltInPages.h"
#include "support/HostRunner.h"
#include "support/PumpUntil.h"

namespace
{
// Enough presets for an export that lasts a while on any machine.
constexpr int numPresets = 1500;

// The function writes 1500 preset files and stops at the first write that fails, returning false.
bool writeLibrary (const juce::File& library)
{
    if (! library.createDirectory().wasOk())
        return false;

    const auto page = "simple: " + BuiltInPages::chords();

    for (int i = 0; i < numPresets; ++i)
        if (! library.getChildFile ("p" + juce::String (i).paddedLeft ('0', 4) + ".txt").replaceWithText (page))
            return false;

    return true;
}

int numMidiFilesBelow (const juce::File& folder)
{
    // Symlinks are not followed, so only files that really lie below the folder are counted.
    return folder.findChildFiles (juce::File::findFiles, true, "*.mid", juce::File::FollowSymlinks::no).size();
}

bool printedSummary (const juce::File& work)
{
    // The run's log sits next to the work folder as "<name>-log.txt". The text "failures:" appears
    // there once the tool has printed its summary.
    return work.getSiblingFile (work.getFileName() + "-log.txt").loadFileAsString().contains ("failures:");
}
}

// An output into a folder the run made (and the folders above it it made), or into an
// empty folder, stopped by a signal: what the run made goes with what it holds, and the
// temporary home with it, wherever the run had got to. Stopped once its output took its
// place, or once it printed its summary, the output stays whole.
TEST (RenderStop, AStoppedExportRemovesTheFolderItMade)
{
    const auto folder = hosttest::workFolder();
    const auto library = folder.getChildFile ("library");
    ASSERT_TRUE (writeLibrary (library));

    // The factory packages a few times over, for player presets that last a while.
    const auto from = folder.getChildFile ("from");
    const juce::File factory (juce::String (TONALYX_SOURCE_DIR) + "/resources/factory/content/presets");

    // The factory packages are copied four times, with suffixes " 0" to " 3", so that the
    // player-preset run lasts long enough to be stopped in the middle.
    for (int copy = 0; copy < 4; ++copy)
        for (const auto& package : factory.findChildFiles (juce::File::findDirectories, false))
            ASSERT_TRUE (package.copyDirectoryTo (from.getChildFile (package.getFileName() + " " + juce::String (copy))));

    // This is the file count that a finished player-presets run must reproduce.
    const auto numPresetFiles = from.findChildFiles (juce::File::findFiles, true).size();

    // Factory chord progressions enough for a run that lasts a while, and a chord file.
    const auto sources = folder.getChildFile ("progressions.txt");
    juce::String progressions;
    constexpr int numProgressions = 8;

    // The numProgressions lines are identical apart from the song number. The whole checks below
    // expect numProgressions + 1 items in the output folder.
    for (int i = 0; i < numProgressions; ++i)
        progressions << "Pop | C Song " << i << " | C2 E4 G4, F1 F4 A4 C5, G1 D4 G4 B4, C2 E4 G4 C5\n";

    ASSERT_TRUE (sources.replaceWithText (progressions));
    const auto chordFile = chordfiles::writeFourChords (folder.getChildFile ("C Test.mid"));

    using Whole = std::function<bool (const juce::File& w)>;
    // filesBelow makes a check that holds once at least the given number of items exist below a
    // path inside the work folder.
    const auto filesBelow = [] (const char* path, int files) -> Whole
    {
        return [path, files] (const juce::File& w) { return tooltest::numItemsBelow (w.getChildFile (path)) >= files; };
    };
    const auto fileAt = [] (const char* path) -> Whole { return [path] (const juce::File& w) { return w.getChildFile (path).exists(); }; };

    // This moment is reached once the run has put anything in its temporary home.
    const tooltest::StopMoment homeIsMade { "its home is made", [] (const juce::File&, const juce::File& temporary)
                                            { return tooltest::numItemsBelow (temporary) > 0; } };
    // This moment is reached once a hidden folder appears anywhere below the work folder.
    const tooltest::StopMoment stagingIsMade { "its hidden folder is made", [] (const juce::File& w, const juce::File&)
                                               { return ! tooltest::hiddenFoldersBelow (w).isEmpty(); } };
    // This wraps a check of the work folder as a stop moment. The third field is set to true only
    // for moments reached after the output took its place or after the summary was printed.
    const auto reached = [] (const char* what, Whole condition, bool afterReplacing = false)
    {
        return tooltest::StopMoment { what, [condition] (const juce::File& w, const juce::File&) { return condition (w); }, afterReplacing };
    };

    struct Row
    {
        const char* what;
        juce::StringArray args;
        Whole whole;
        std::vector<tooltest::StopMoment> moments;
        // This is a folder created before the run, for the case where the run writes into a folder
        // it did not make.
        const char* madeFirst = nullptr;    // an empty folder there before the run
    };

    const auto work = folder.getChildFile ("w");
    const auto in = [&work] (const char* path) { return work.getChildFile (path).getFullPathName(); };
    // Each row gives the command, what its finished output looks like, and the moments at which it
    // is stopped. All paths lie under the work folder "w".
    const Row rows[] = {
        { "a folder of presets", { "render", "--library", library.getFullPathName(), "--out", in ("new/export") },
          [] (const juce::File& w) { return numMidiFilesBelow (w.getChildFile ("new/export")) == numPresets; },
          { homeIsMade, reached ("a few files are exported", [] (const juce::File& w) { return numMidiFilesBelow (w.getChildFile ("new")) >= 3; }),
            reached ("it printed its summary", printedSummary, true) } },
        { "the whole library", { "render", "--library-all", "--out", in ("new/export") },
          [] (const juce::File& w) { return numMidiFilesBelow (w.getChildFile ("new/export")) == 75; },
          { homeIsMade, reached ("it printed its summary", printedSummary, true) } },
        { "a dump of every flavour", { "dump", "--out", in ("new") }, fileAt ("new/3/state-presets.bin"),
          { homeIsMade, reached ("a flavour is finished", fileAt ("new/0/state-presets.bin")) } },
        { "a dump of one flavour", { "dump", "--out", in ("x/y/new"), "--flavour", "2" }, fileAt ("x/y/new/2/state-presets.bin"),
          { homeIsMade, stagingIsMade, reached ("its dump took its place", fileAt ("x/y/new/2/state-presets.bin"), true) } },
        { "player presets", { "player-presets", "--from", from.getFullPathName(), "--to", in ("a/b/new") },
          [numPresetFiles] (const juce::File& w)
          { return w.getChildFile ("a/b/new").findChildFiles (juce::File::findFiles, true).size() == numPresetFiles; },
          { homeIsMade, stagingIsMade,
            reached ("two presets are written", [] (const juce::File& w) { return w.findChildFiles (juce::File::findFiles, true, "*.pge").size() >= 2; }),
            reached ("the new presets took their place", fileAt ("a/b/new"), true) } },
        { "chord progressions of the factory", { "chords", "factory", sources.getFullPathName(), in ("a/b/new") },
          filesBelow ("a/b/new/chord progressions", numProgressions + 1),
          { homeIsMade, reached ("a source is written", filesBelow ("a/b/new/sources", 1)),
            reached ("a conversion is written", filesBelow ("a/b/new/work/1", 20)) } },
        { "chord progressions of the factory into an empty folder", { "chords", "factory", sources.getFullPathName(), in ("empty") },
          filesBelow ("empty/chord progressions", numProgressions + 1),
          { reached ("a conversion is written", filesBelow ("empty/work/1", 20)) }, "empty" },
        { "a chord file converted", { "chords", "convert", chordFile.getFullPathName(), in ("a/b/new") },
          [] (const juce::File& w) { return w.getChildFile ("a/b/new").findChildFiles (juce::File::findFiles, true).size() == 96; },
          { homeIsMade, reached ("a few files are written", filesBelow ("a/b/new", 6)) } },
        { "the library text", { "library", "build", "--source", juce::String (TONALYX_SOURCE_DIR) + "/resources/generator/library",
                                "--out", in ("a/b/x.txt") },
          fileAt ("a/b/x.txt"), { homeIsMade } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // setUp makes the work folder and, when the row names one, the empty folder that must
        // survive the run.
        const auto setUp = [&row] (const juce::File& w)
        {
            return w.createDirectory().wasOk() && (row.madeFirst == nullptr || w.getChildFile (row.madeFirst).createDirectory().wasOk());
        };

        tooltest::expectEachStopLeavesAllAsItWas (work, setUp, row.args, row.whole, row.moments);
    }
}

// Into a folder that was there, a stopped export leaves what the folder held and the files
// it finished, each whole as a run to the end writes it; nothing half-written stays.
TEST (RenderStop, AStoppedExportIntoAnExistingFolderLeavesWholeFiles)
{
    // The watchdog bounds the whole test, because each signal may take up to five full export
    // attempts.
    testenv::HangWatchdog watchdog ("exports stopped by a signal", 280);
    const auto folder = hosttest::workFolder();
    const auto library = folder.getChildFile ("library");
    const auto reference = folder.getChildFile ("reference");
    ASSERT_TRUE (writeLibrary (library));

    // The complete export supplies the exact bytes that every file kept after a stop must have.
    const auto full = hosttest::runTool ({ "render", "--library", library.getFullPathName(), "--out", reference.getFullPathName() }, 280);
    ASSERT_EQ (full.exitCode, 0) << full.output;

    const auto out = folder.getChildFile ("out");
    const auto temporary = folder.getChildFile ("tmp");
    const auto log = folder.getChildFile ("log.txt");

    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signal));
        bool stoppedThere = false;

        // Only an attempt that ends by the signal counts. A run that finished or exited on its own
        // is repeated, up to five attempts.
        for (int attempt = 0; attempt < 5 && ! stoppedThere; ++attempt)
        {
            // Each attempt starts from an output folder that holds only notes.txt and from an
            // empty temporary folder.
            out.deleteRecursively();
            temporary.deleteRecursively();
            ASSERT_TRUE (temporary.createDirectory().wasOk() && out.createDirectory().wasOk()
                        && out.getChildFile ("notes.txt").replaceWithText ("mine"));

            const auto pid = hosttest::startProgram ("tonalyx", { "render", "--library", library.getFullPathName(), "--out",
                                                                  out.getFullPathName() }, temporary, log);
            ASSERT_GT (pid, 0);
            // The signal is sent once at least three files are exported, or at once if the run has
            // already ended.
            testenv::waitUntil ([&] { return numMidiFilesBelow (out) >= 3 || tooltest::hasEnded (pid); });
            ::kill (pid, signal);
            int status = 0;
            ASSERT_EQ (::waitpid (pid, &status, 0), pid);

            // A run that exited normally (for example, one that finished before the kill arrived)
            // does not count as stopped, so the attempt is retried.
            stoppedThere = WIFSIGNALED (status);

            if (! stoppedThere)
                continue;

            EXPECT_EQ (WTERMSIG (status), signal);
            // The temporary folder handed to the run must be empty after the stop.
            EXPECT_EQ (tooltest::numItemsBelow (temporary), 0) << "left in TMPDIR";
            EXPECT_EQ (out.getChildFile ("notes.txt").loadFileAsString(), "mine");
            int exported = 0;

            for (const auto& file : out.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            {
                const auto path = file.getRelativePathFrom (out);

                if (path == "notes.txt")
                    continue;

                juce::MemoryBlock now, wanted;
                // Every file other than notes.txt must equal its reference file byte for byte, so
                // a half-written file fails here.
                EXPECT_TRUE (reference.getChildFile (path).loadFileAsData (wanted) && file.loadFileAsData (now) && now == wanted)
                    << path << " is not a file the export finished";
                ++exported;
            }

            // Fewer files than presets shows that the run was really stopped before it completed.
            EXPECT_LT (exported, numPresets) << "the run had ended";
        }

        EXPECT_TRUE (stoppedThere) << "no run was stopped before it ended: " << log.loadFileAsString();
    }
}
