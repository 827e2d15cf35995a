#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

#include "FolderCases.h"
#include "generator/BuiltInPages.h"
#include "support/HostRunner.h"
#include "support/PumpUntil.h"

namespace
{
// Enough presets for an export that lasts a while on any machine.
constexpr int numPresets = 1500;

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
    return folder.findChildFiles (juce::File::findFiles, true, "*.mid", juce::File::FollowSymlinks::no).size();
}

bool printedSummary (const juce::File& work)
{
    return work.getSiblingFile (work.getFileName() + "-log.txt").loadFileAsString().contains ("failures:");
}
}

// An export into a folder the run made, stopped by a signal: the folder goes with what it
// holds, and the temporary home with it, wherever the run had got to. Stopped once it
// printed its summary, the export stays whole.
TEST (RenderStop, AStoppedExportRemovesTheFolderItMade)
{
    const auto folder = hosttest::workFolder();
    const auto library = folder.getChildFile ("library");
    ASSERT_TRUE (writeLibrary (library));

    struct Row
    {
        const char* what;
        juce::StringArray args;
        int files;
    };

    const auto work = folder.getChildFile ("w");
    const auto out = work.getChildFile ("new/export").getFullPathName();
    const Row rows[] = {
        { "a folder of presets", { "render", "--library", library.getFullPathName(), "--out", out }, numPresets },
        { "the whole library", { "render", "--library-all", "--out", out }, 75 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto whole = [&row] (const juce::File& w) { return numMidiFilesBelow (w.getChildFile ("new/export")) == row.files; };
        std::vector<tooltest::StopMoment> moments {
            { "its home is made", [] (const juce::File&, const juce::File& temporary) { return tooltest::numItemsBelow (temporary) > 0; } },
            { "it printed its summary", [] (const juce::File& w, const juce::File&) { return printedSummary (w); }, true },
        };

        if (row.files == numPresets)
            moments.insert (moments.begin() + 1, { "a few files are exported", [] (const juce::File& w, const juce::File&)
                                                   { return numMidiFilesBelow (w.getChildFile ("new")) >= 3; } });

        tooltest::expectEachStopLeavesAllAsItWas (work, [] (const juce::File& w) { return w.createDirectory().wasOk(); }, row.args,
                                                  whole, moments);
    }
}

// Into a folder that was there, a stopped export leaves what the folder held and the files
// it finished, each whole as a run to the end writes it; nothing half-written stays.
TEST (RenderStop, AStoppedExportIntoAnExistingFolderLeavesWholeFiles)
{
    testenv::HangWatchdog watchdog ("exports stopped by a signal", 280);
    const auto folder = hosttest::workFolder();
    const auto library = folder.getChildFile ("library");
    const auto reference = folder.getChildFile ("reference");
    ASSERT_TRUE (writeLibrary (library));

    const auto full = hosttest::runTool ({ "render", "--library", library.getFullPathName(), "--out", reference.getFullPathName() }, 280);
    ASSERT_EQ (full.exitCode, 0) << full.output;

    const auto out = folder.getChildFile ("out");
    const auto temporary = folder.getChildFile ("tmp");
    const auto log = folder.getChildFile ("log.txt");

    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signal));
        bool stoppedThere = false;

        for (int attempt = 0; attempt < 5 && ! stoppedThere; ++attempt)
        {
            out.deleteRecursively();
            temporary.deleteRecursively();
            ASSERT_TRUE (temporary.createDirectory().wasOk() && out.createDirectory().wasOk()
                        && out.getChildFile ("notes.txt").replaceWithText ("mine"));

            const auto pid = hosttest::startProgram ("tonalyx", { "render", "--library", library.getFullPathName(), "--out",
                                                                  out.getFullPathName() }, temporary, log);
            ASSERT_GT (pid, 0);
            testenv::waitUntil ([&] { return numMidiFilesBelow (out) >= 3 || tooltest::hasEnded (pid); });
            ::kill (pid, signal);
            int status = 0;
            ASSERT_EQ (::waitpid (pid, &status, 0), pid);

            stoppedThere = WIFSIGNALED (status);

            if (! stoppedThere)
                continue;

            EXPECT_EQ (WTERMSIG (status), signal);
            EXPECT_EQ (tooltest::numItemsBelow (temporary), 0) << "left in TMPDIR";
            EXPECT_EQ (out.getChildFile ("notes.txt").loadFileAsString(), "mine");
            int exported = 0;

            for (const auto& file : out.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            {
                const auto path = file.getRelativePathFrom (out);

                if (path == "notes.txt")
                    continue;

                juce::MemoryBlock now, wanted;
                EXPECT_TRUE (reference.getChildFile (path).loadFileAsData (wanted) && file.loadFileAsData (now) && now == wanted)
                    << path << " is not a file the export finished";
                ++exported;
            }

            EXPECT_LT (exported, numPresets) << "the run had ended";
        }

        EXPECT_TRUE (stoppedThere) << "no run was stopped before it ended: " << log.loadFileAsString();
    }
}
