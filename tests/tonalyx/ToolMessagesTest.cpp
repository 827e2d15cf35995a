// What the tool says when an input or an output cannot be used: on stderr, with the
// program, the path and the cause, and a failing exit code.
#include <gtest/gtest.h>

#include "support/HostRunner.h"

namespace
{
struct MessageCase
{
    const char* name;
    std::vector<const char*> args;   // run in a folder holding "a-file" and "a-folder"
    const char* said;
    std::vector<const char*> filesMadeFirst = {};   // files written below that folder before the run, which stay
    const char* linkMadeFirst = nullptr;   // a link made there before the run, to its first file made first, which stays
};

void PrintTo (const MessageCase& c, std::ostream* out) { *out << c.name; }

class ToolMessages : public ::testing::TestWithParam<MessageCase> {};
}

TEST_P (ToolMessages, NameTheProgramThePathAndTheCauseOnStandardError)
{
    const auto& c = GetParam();
    const auto dir = hosttest::workFolder();
    const auto home = dir.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory().wasOk());
    ASSERT_TRUE (dir.getChildFile ("a-file").replaceWithText ("text"));
    ASSERT_TRUE (dir.getChildFile ("a-folder").createDirectory().wasOk());
    juce::StringArray madeFirst { "a-file", "a-folder" };

    for (const auto* made : c.filesMadeFirst)
    {
        const auto file = dir.getChildFile (made);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText ("text"));

        for (auto item = file; item != dir; item = item.getParentDirectory())
            madeFirst.addIfNotAlreadyThere (item.getRelativePathFrom (dir));
    }

    const auto link = c.linkMadeFirst == nullptr ? juce::File() : dir.getChildFile (c.linkMadeFirst);
    const auto linked = c.filesMadeFirst.empty() ? juce::File() : dir.getChildFile (c.filesMadeFirst[0]);

    if (link != juce::File())
    {
        ASSERT_TRUE (link.getParentDirectory().createDirectory().wasOk() && linked.createSymbolicLink (link, true));

        for (auto item = link; item != dir; item = item.getParentDirectory())
            madeFirst.addIfNotAlreadyThere (item.getRelativePathFrom (dir));
    }

    juce::StringArray args;
    for (const auto* a : c.args)
        args.add (juce::String (a).replace ("DIR", dir.getFullPathName())
                                  .replace ("SOURCES", juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/generator/library")
                                                                                     .getFullPathName()));
    args.addArray ({ "--home", home.getFullPathName() });

    // The standard output goes nowhere: what is said is said on stderr.
    const auto run = hosttest::runInFolder ("tonalyx", dir, home, {}, args, "> /dev/null");

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains (juce::String (c.said).replace ("DIR", dir.getFullPathName()))) << run.output;

    // A refusal makes nothing.
    madeFirst.sort (false);
    juce::StringArray left;
    for (const auto& item : dir.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (item != home && ! item.isAChildOf (home))
            left.add (item.getRelativePathFrom (dir));
    left.sort (false);
    EXPECT_EQ (left, madeFirst) << run.output;

    for (const auto* made : c.filesMadeFirst)
        EXPECT_EQ (dir.getChildFile (made).loadFileAsString(), "text") << made;

    if (link != juce::File())
        EXPECT_EQ (link.getLinkedTarget(), linked) << "the link was replaced";
}

INSTANTIATE_TEST_SUITE_P (Inputs, ToolMessages, ::testing::Values (
    MessageCase { "DumpIntoAFile", { "dump", "--out", "DIR/a-file" },
                  "tonalyx dump: cannot write into DIR/a-file: it is a file, not a folder" },
    MessageCase { "RenderChordsMissing", { "render", "--chords", "DIR/missing.mid", "--preset", "Chords" },
                  "tonalyx render: cannot read DIR/missing.mid: no such file" },
    MessageCase { "ConvertMissing", { "convert", "DIR/missing.mid" },
                  "tonalyx convert: cannot read DIR/missing.mid: no such file" },
    MessageCase { "ConvertAFolder", { "convert", "DIR/a-folder" }, "tonalyx convert: cannot read DIR/a-folder: it is a folder" },
    MessageCase { "ConvertNotMidi", { "convert", "DIR/a-file" },
                  "tonalyx convert: cannot read DIR/a-file: it is not a standard MIDI file" },
    MessageCase { "RenderLibraryAllIntoAFile", { "render", "--library-all", "--filter", "pkg(Chords)", "--out", "DIR/a-file" },
                  "tonalyx render: could not make the folder DIR/a-file: it is a file" },
    MessageCase { "RenderOnePresetIntoAFolder", { "render", "--preset", "Chords", "--out", "DIR/a-folder" },
                  "tonalyx render: cannot write DIR/a-folder: it is a folder" },
    MessageCase { "RenderLibraryAllOfAFilterThatPassesNoPreset",
                  { "render", "--library-all", "--filter", "Albert Figure", "--out", "DIR/new" },
                  "tonalyx render: no preset of the library passes --filter \"Albert Figure\", so there is nothing to render"
                  " (render --list shows what passes)" },
    // A file where the folder of presets that share a name goes, there already or made by
    // another export meanwhile: their files are not written, into it or beside it.
    MessageCase { "RenderLibraryAllWithAFileWhereAFolderOfPresetsGoes",
                  { "render", "--library-all", "--filter", "Comping Chords", "--out", "DIR/out" },
                  "tonalyx render: not written: DIR/out/Comping Chords/Comping Chords.mid: its folder \"Comping Chords\" is not a folder",
                  { "out/Comping Chords" } },
    // A link where a preset's file goes, in the folder of presets that share a name: that
    // file is not written, through the link or into the export folder over a file of its
    // name there.
    MessageCase { "RenderLibraryAllWithALinkWhereAPresetsFileGoes",
                  { "render", "--library-all", "--filter", "Bass Riff 002", "--out", "DIR/out" },
                  "tonalyx render: not written: DIR/out/Bass Riff/Bass Riff 002.mid: it is a link, not a file",
                  { "elsewhere/custom.mid", "out/Bass Riff 002.mid" }, "out/Bass Riff/Bass Riff 002.mid" },
    MessageCase { "LibraryCheckOfAMissingText", { "library", "build", "--source", "SOURCES", "--out", "DIR/missing.txt",
                                                  "--check" },
                  "tonalyx library: cannot check DIR/missing.txt: no such file" }),
    [] (const auto& info) { return std::string (info.param.name); });

// A library folder that is a file is named as such, with the usage.
TEST (ToolMessagesUsage, ALibraryThatIsAFileIsNamedSo)
{
    const auto dir = hosttest::workFolder();
    ASSERT_TRUE (dir.getChildFile ("a-file").replaceWithText ("text"));
    const auto run = hosttest::runTool ({ "render", "--library", dir.getChildFile ("a-file").getFullPathName(),
                                          "--out", dir.getChildFile ("out").getFullPathName() });
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.contains (dir.getChildFile ("a-file").getFullPathName() + ": it is a file, not a folder")) << run.output;
}
