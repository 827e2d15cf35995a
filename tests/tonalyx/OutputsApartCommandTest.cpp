#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

#include "generator/BuiltInPages.h"
#include "support/PathSpellings.h"
#include "support/ScopedEnvironmentVariable.h"
#include "tonalyx/FolderCases.h"

using tooltest::writeBelow;

// An output that is an input of the same run, or lies inside a folder it reads, is refused
// before anything is written, however it is spelled: the reason starts with the output as
// typed, the exit status is 1, every input is as it was and nothing new is on disk.
TEST (OutputsApartCommand, AnOutputThatIsAnInputIsRefusedHoweverItIsSpelled)
{
    struct Row
    {
        const char* what;
        juce::StringArray args;     // "OUT" stands for the output's spelling
        const char* file;           // the file (below the folder) that OUT names
        const char* reason;         // after OUT and "is" or "lies inside"
    };

    const Row rows[] = {
        { "a render's chords", { "render", "--chords", "n.mid", "--preset", "Chords", "--out", "OUT" }, "n.mid",
          "the input given with --chords" },
        { "a render's script", { "render", "--script", "s.txt", "--out", "OUT" }, "s.txt", "the input given with --script" },
        { "a folder render's chords", { "render", "--library", "lib", "--chords", "n.mid", "--out", "OUT" }, "n.mid",
          "the input given with --chords" },
        { "the library script", { "library", "build", "--source", "lib", "--out", "OUT" }, "lib/library.txt",
          "the folder given with --source" },
        { "a library page", { "library", "build", "--source", "lib", "--out", "OUT" }, "lib/pages/chords.pge",
          "the folder given with --source" },
        { "a picture's state", { "ui", "--flavour", "1", "--state-xml", "s.xml", "--png", "OUT" }, "s.xml",
          "the input given with --state-xml" },
        { "a picture's MIDI file", { "ui", "--flavour", "1", "--midi", "n.mid", "--png", "OUT" }, "n.mid",
          "the input given with --midi" },
        { "a picture's dialog file", { "ui", "--flavour", "2", "--file", "n.mid", "--png", "OUT" }, "n.mid",
          "the file given with --file" },
    };

    for (const auto& row : rows)
    {
        for (const auto& spelling : testenv::pathSpellings)
        {
            SCOPED_TRACE (juce::String (row.what) + ", " + spelling.what);
            const auto work = hosttest::workFolder();
            ASSERT_TRUE (writeBelow (work, "n.mid", "MThd chords"));
            ASSERT_TRUE (writeBelow (work, "s.txt", "Name: mine"));
            ASSERT_TRUE (writeBelow (work, "s.xml", "<state/>"));
            ASSERT_TRUE (writeBelow (work, "lib/library.txt", "page @chords@"));
            ASSERT_TRUE (writeBelow (work, "lib/pages/chords.pge", "<page/>"));
            const auto out = spelling.make (work, row.file);
            ASSERT_TRUE (out.isNotEmpty());

            const testenv::FolderContents before (work);
            auto args = row.args;
            args.set (args.indexOf ("OUT"), out);
            const auto run = hosttest::runToolFrom (work, args, 120);

            tooltest::expectRefusedAndUnchanged (run, row.reason, before, work);
            EXPECT_TRUE (run.output.contains (": " + out + " is ") || run.output.contains (": " + out + " lies inside "))
                << run.output;
        }
    }
}

// A file the run reads, hard-linked into its output folder or a folder below it under a name
// the command writes there, is refused before it is written through that name: the reason
// names the link and the input it is, the exit status is 1, and the input stays as it was.
TEST (OutputsApartCommand, AnInputLinkedIntoAnOutputFolderIsRefused)
{
    struct Row
    {
        const char* what;
        juce::StringArray args;     // run in the work folder
        // Makes what the run reads below the work folder; returns the input to link, or
        // juce::File() when it could not be made.
        std::function<juce::File (const juce::File& work)> setUp;
        const char* linked;         // where the input is linked, below the work folder
        const char* says;           // "WORK" stands for the work folder, "LINK" for the linked path
    };

    const auto page = "simple: " + BuiltInPages::chords();
    const auto withLibrary = [page] (const juce::StringArray& scripts, const char* input)
    {
        return [page, scripts, input] (const juce::File& work)
        {
            for (const auto& script : scripts)
                if (! work.getChildFile ("lib").createDirectory().wasOk()
                    || ! work.getChildFile ("lib/" + script).replaceWithText (script == "lead.txt" ? page : "Name: Pad\n" + page))
                    return juce::File();

            return work.getChildFile (input);
        };
    };
    const auto chordsFile = [] (const juce::File& work)
    {
        const auto chords = work.getChildFile ("c.mid");
        return juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/progression.mid").copyFileTo (chords) ? chords : juce::File();
    };
    // A dump into an earlier dump whose page file was made a link of its preset.
    const auto dumpedPreset = [] (const juce::File& work)
    {
        const auto run = hosttest::runToolFrom (work, { "dump", "--out", "dumps", "--flavour", "0", "--home", "home" }, 280);
        const auto presets = work.getChildFile ("home").findChildFiles (juce::File::findFiles, true, "Quarter chords.pge");
        const auto page = work.getChildFile ("dumps/0/pages/Foundations/Quarter chords.xml");
        return run.exitCode == 0 && presets.size() == 1 && page.deleteFile() ? presets[0] : juce::File();
    };

    const Row rows[] = {
        { "a render's chords in its export folder", { "render", "--library", "lib", "--chords", "c.mid", "--out", "out" },
          [withLibrary, chordsFile] (const juce::File& w) { return withLibrary ({ "lead.txt" }, "")(w) != juce::File() ? chordsFile (w) : juce::File(); },
          "out/lead.mid", "not written: LINK: it is the input given with --chords" },
        { "a render's chords in a folder of its export", { "render", "--library", "lib", "--chords", "c.mid", "--out", "out" },
          [withLibrary, chordsFile] (const juce::File& w) { return withLibrary ({ "a.txt", "b.txt" }, "")(w) != juce::File() ? chordsFile (w) : juce::File(); },
          "out/Pad/Pad.mid", "not written: LINK: it is the input given with --chords" },
        { "a render's script in its export folder", { "render", "--library", "lib", "--out", "out" },
          withLibrary ({ "lead.txt" }, "lib/lead.txt"), "out/lead.mid",
          "not written: LINK: it is lead.txt in the folder given with --library" },
        { "the shipped library's chords", { "render", "--library-all", "--filter", "Funk Groove", "--chords", "c.mid", "--out", "out" },
          chordsFile, "out/Funk Groove.mid", "not written: LINK: it is the input given with --chords" },
        { "a preset in the player's presets", { "player-presets", "--from", "from", "--to", "to" },
          [] (const juce::File& w) { return tooltest::writeBelow (w, "from/Pack/a.pge", "<page/>") ? w.getChildFile ("from/Pack/a.pge") : juce::File(); },
          "to/Pack/a.pge", "cannot empty WORK/to: LINK is Pack/a.pge in the folder WORK/from, which this command reads" },
        { "a preset in a dump", { "dump", "--out", "dumps", "--flavour", "0", "--home", "home" }, dumpedPreset,
          "dumps/0/pages/Foundations/Quarter chords.xml", "cannot make the folder WORK/dumps/0: LINK is Foundations/Quarter chords.pge in the folder " },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        const testenv::ScopedEnvironmentVariable temporaryFolder ("TMPDIR", work.getChildFile ("tmp").getFullPathName().toRawUTF8());
        ASSERT_TRUE (work.getChildFile ("tmp").createDirectory().wasOk());
        const auto input = row.setUp (work);
        ASSERT_TRUE (input.existsAsFile());
        const auto linked = work.getChildFile (row.linked);
        ASSERT_TRUE (linked.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0);
        juce::MemoryBlock before, after;
        ASSERT_TRUE (input.loadFileAsData (before));

        const auto run = hosttest::runToolFrom (work, row.args, 280);

        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains (juce::String (row.says).replace ("LINK", linked.getFullPathName())
                                                                  .replace ("WORK", work.getFullPathName())))
            << run.output;
        ASSERT_TRUE (input.loadFileAsData (after));
        EXPECT_TRUE (before == after) << input.getFullPathName() << " was written";
        EXPECT_TRUE (linked.hasIdenticalContentTo (input)) << linked.getFullPathName() << " was replaced";
    }
}

// What a run reads through a link is its input as much as what it reads by name: a page of
// a library whose pages folder is a link, the plug-in's binary in a bundle whose binary
// folder is a link. Written over by any name, it is refused with the input named, and
// every file stays as it was. (Links a run does not read through are not walked.)
TEST (OutputsApartCommand, WhatIsReadThroughALinkIsAnInput)
{
    struct Row
    {
        const char* what;
        const char* program;
        juce::StringArray args;     // run in the work folder
        const char* says;
        const char* guarded;        // the file that must stay as it was, below the work folder
    };

    const auto plugin = "b/Tonalyx_1.vst3";
    const auto binary = "b/Tonalyx_1.vst3/Contents/x86_64-linux/Tonalyx_1.so";
    const Row rows[] = {
        { "a page by the link's name", "tonalyx", { "library", "build", "--source", "lib2", "--out", "lib2/pages/chords.pge" },
          "lies inside the pages folder of the folder given with --source", "shared/pages/chords.pge" },
        { "a page by its own name", "tonalyx", { "library", "build", "--source", "lib2", "--out", "shared/pages/chords.pge" },
          "lies inside the pages folder of the folder given with --source", "shared/pages/chords.pge" },
        { "a new page where the link leads", "tonalyx", { "library", "build", "--source", "lib2", "--out", "shared/pages/new.pge" },
          "lies inside the pages folder of the folder given with --source", "shared/pages/chords.pge" },
        { "the plug-in's binary by the link's name", "tonalyx-host", { "--plugin", plugin, "--out-wav", binary, "--bars", "1" },
          "is the binary of the plug-in given with --plugin", "binaries/Tonalyx_1.so" },
        { "the plug-in's binary by its own name", "tonalyx-host", { "--plugin", plugin, "--out-wav", "binaries/Tonalyx_1.so", "--bars", "1" },
          "is the binary of the plug-in given with --plugin", "binaries/Tonalyx_1.so" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        ASSERT_TRUE (writeBelow (work, "lib2/library.txt", "page @chords@"));
        ASSERT_TRUE (writeBelow (work, "shared/pages/chords.pge", "<page/>"));
        ASSERT_TRUE (work.getChildFile ("shared/pages").createSymbolicLink (work.getChildFile ("lib2/pages"), false));

        // The bundle's files, its binary folder a link to a copy of the binary.
        const auto bundle = hosttest::bundle ("1");
        ASSERT_TRUE (bundle.copyDirectoryTo (work.getChildFile (plugin)));
        const auto binaries = work.getChildFile (binary).getParentDirectory();
        ASSERT_TRUE (binaries.moveFileTo (work.getChildFile ("binaries")));
        ASSERT_TRUE (work.getChildFile ("binaries").createSymbolicLink (binaries, false));

        const testenv::FolderContents before (work);
        juce::MemoryBlock guardedBefore;
        ASSERT_TRUE (work.getChildFile (row.guarded).loadFileAsData (guardedBefore));

        const auto run = juce::String (row.program) == "tonalyx" ? hosttest::runToolFrom (work, row.args, 120)
                                                                 : hosttest::runHostFrom (work, row.args, 120);
        tooltest::expectRefusedAndUnchanged (run, row.says, before, work);

        juce::MemoryBlock guardedAfter;
        EXPECT_TRUE (work.getChildFile (row.guarded).loadFileAsData (guardedAfter) && guardedAfter == guardedBefore);
    }
}
