// The host's outputs stand apart from its inputs and from each other: compared by what the
// file system says, not by spelling, and checked before the plug-in is loaded.
#include <gtest/gtest.h>

#include "support/FolderContents.h"
#include "support/HostRunner.h"
#include "support/PathSpellings.h"

using namespace hosttest;

namespace
{
HostRun runHostIn (const juce::File& folder, const juce::File& home, const juce::StringArray& args)
{
    auto all = args;
    all.insert (0, bundle ("1").getFullPathName());
    all.insert (0, "--plugin");
    return runInFolder ("tonalyx-host", folder, home, {}, all, {});
}
}

// An output that is an input, or another output of the run, is refused with the output as
// typed and the option it clashes with, exit status 1; every input stays byte-identical and
// nothing new is on disk.
TEST (OutputsApartHost, AnOutputThatIsAnInputOrAnotherOutputIsRefusedHoweverItIsSpelled)
{
    struct Row
    {
        const char* what;
        juce::StringArray args;     // "OUT" stands for the output's spelling
        const char* file;           // the file that OUT names
        const char* reason;         // after "OUT is "
    };

    const Row rows[] = {
        { "the MIDI input as MIDI output", { "--midi", "in.mid", "--out-midi", "OUT", "--out-wav", "a.wav" }, "in.mid",
          "the input given with --midi" },
        { "the MIDI input as WAV output", { "--midi", "in.mid", "--out-midi", "a.mid", "--out-wav", "OUT" }, "in.mid",
          "the input given with --midi" },
        { "the MIDI output as WAV output", { "--midi", "in.mid", "--out-midi", "old.mid", "--out-wav", "OUT" }, "old.mid",
          "the output given with --out-midi" },
        { "the XML state as state output", { "--state-xml", "s.xml", "--state-out", "OUT" }, "s.xml",
          "the input given with --state-xml" },
        { "the state input as state output", { "--state-in", "s.bin", "--state-out", "OUT" }, "s.bin",
          "the input given with --state-in" },
        { "the WAV output as state output", { "--out-wav", "old.mid", "--bars", "1", "--state-out", "OUT" }, "old.mid",
          "the output given with --out-wav" },
    };

    const auto work = workFolder();
    const auto home = work.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    int n = 0;

    for (const auto& row : rows)
    {
        for (const auto& spelling : testenv::pathSpellings)
        {
            SCOPED_TRACE (juce::String (row.what) + ", " + spelling.what);
            const auto folder = work.getChildFile (juce::String (++n));
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_TRUE (juce::File (dataPath ("c-major-chord.mid")).copyFileTo (folder.getChildFile ("in.mid")));
            ASSERT_TRUE (folder.getChildFile ("old.mid").replaceWithText ("an old output"));
            ASSERT_TRUE (folder.getChildFile ("s.xml").replaceWithText ("<state/>"));
            ASSERT_TRUE (folder.getChildFile ("s.bin").replaceWithText ("a state"));
            const auto out = spelling.make (folder, row.file);
            ASSERT_TRUE (out.isNotEmpty());

            const testenv::FolderContents before (folder);
            auto args = row.args;
            args.set (args.indexOf ("OUT"), out);
            const auto run = runHostIn (folder, home, args);

            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_TRUE (run.output.startsWith ("tonalyx-host: " + out + " is " + row.reason)) << run.output;
            const testenv::FolderContents after (folder);
            EXPECT_TRUE (before == after) << "changed: " << before.differencesTo (after).joinIntoString (", ");
        }
    }
}

// Outputs that are written through replace nothing: one device for both is a run.
TEST (OutputsApartHost, OneDeviceForTwoOutputsIsARun)
{
    const auto run = runHost ({ "--plugin", bundle ("1").getFullPathName(), "--midi", dataPath ("c-major-chord.mid"),
                                "--bars", "1", "--tail-ms", "0", "--out-midi", "/dev/null", "--out-wav", "/dev/null",
                                "--state-out", "/dev/null" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
}

// A plug-in folder is compared by the files it holds, not by where its links lead: a bundle
// with a link to the root inside plays at once, over an output that is already there.
TEST (OutputsApartHost, ALinkOutOfThePlugInFolderIsNotWalked)
{
    const auto work = workFolder();
    const auto plugin = work.getChildFile ("copy").getChildFile (bundle ("1").getFileName());
    ASSERT_TRUE (bundle ("1").copyDirectoryTo (plugin));
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (plugin.getChildFile ("Contents/Resources-root"), true));
    const auto wav = work.getChildFile ("existing.wav");
    ASSERT_TRUE (wav.replaceWithText ("an old take"));

    // Walking "/" through the link takes minutes; the limit ends such a run.
    const auto run = runHost ({ "--plugin", plugin.getFullPathName(), "--bars", "1", "--tail-ms", "0",
                                "--out-wav", wav.getFullPathName() }, 60);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (wav.loadFileAsString().startsWith ("RIFF")) << run.output;
}
