#include <gtest/gtest.h>

#include "support/FileSizeLimit.h"
#include "support/FolderContents.h"
#include "support/TestEnvironment.h"
#include "support/UserNotRoot.h"

#include <functional>
#include <sys/stat.h>

#include "generator/ExportFileNames.h"
#include "tools/SafePaths.h"

namespace
{
class ExportFileNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testenv::homeFolder().getNonexistentChildFile ("tonalyx-export-names", "", false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::String relative (const juce::File& target) const { return target.getRelativePathFrom (folder).replace ("\\", "/"); }

    static juce::MidiFile oneNote()
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (0));
        track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (95));
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        return file;
    }

    // notes notes of a quarter each, one after the other.
    static juce::MidiFile notes (int count)
    {
        juce::MidiMessageSequence track;

        for (int i = 0; i < count; ++i)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100).withTimeStamp (i * 96));
            track.addEvent (juce::MidiMessage::noteOff (1, 60 + i % 12).withTimeStamp (i * 96 + 95));
        }

        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        return file;
    }

    static juce::MemoryBlock bytesOf (const juce::MidiFile& file)
    {
        juce::MemoryOutputStream bytes;
        file.writeTo (bytes);
        return bytes.getMemoryBlock();
    }

    juce::File folder;
};

struct NameCase
{
    bool subfolders;
    const char* inputMode;
    const char* name;
    const char* nameBase;
    const char* package;
    int nameBaseCount;
    const char* expected;   // relative to the export folder
};
}

TEST_F (ExportFileNamesTest, NamesFollowTheThreeRulesWithEveryComponentSafe)
{
    const NameCase cases[] = {
        // Input mode set, subfolders: the package's folder, the package prefix removed.
        { true, "chords", "Deep House/Pad 002", "Deep House/Pad", "Deep House", 1, "Deep House/Pad 002.mid" },
        { false, "chords", "Deep House/Pad 002", "Deep House/Pad", "Deep House", 1, "Deep House - Pad 002.mid" },
        // A "/" in the package gives one folder level.
        { true, "bass", "A/B/Lead", "A/B/Lead", "A/B", 1, "A B/A - B - Lead.mid" },
        // No input mode: a shared name base gets its folder, a single one goes to the top.
        { true, "", "Pad 002", "Pad", "General Collection", 2, "Pad/Pad 002.mid" },
        { true, "", "Keys 002", "Keys", "General Collection", 1, "Keys 002.mid" },
        { false, "", "Arp 002", "Arp", "General Collection", 5, "Arp 002.mid" },
        { false, "", "Up/Down", "Up/Down", "General Collection", 1, "Up Down.mid" },
        // Names that would leave the folder, hide the file or lose characters.
        { false, "", "../../evil", "../../evil", "General Collection", 1, "evil.mid" },
        { true, "chords", "Pluck", "Pluck", "..", 1, "_/Pluck.mid" },
        { true, "", "..\\up", "..", "General Collection", 2, "_/up.mid" },
        { false, "", "Line\nBreak\tTab", "Line", "General Collection", 1, "Line Break Tab.mid" },
        { false, "", " .hidden. ", "hidden", "General Collection", 1, "hidden.mid" },
        { false, "", "...", "...", "General Collection", 1, "_.mid" },
        { false, "", "", "", "General Collection", 1, "_.mid" },
        // A leading "~" is part of a name, never a home folder.
        { false, "", "~x", "~x", "General Collection", 1, "~x.mid" },
        { true, "chords", "~/Pad", "~/Pad", "~", 1, "~/Pad.mid" },
        { true, "", "~user 002", "~user", "General Collection", 2, "~user/~user 002.mid" },
        { false, "bass", "~/x.mid", "~", "~", 1, "~ - x.mid.mid" },
    };

    for (const auto& c : cases)
    {
        ExportFileNames names (folder);
        const auto target = names.targetFor (c.subfolders, c.inputMode, c.name, c.nameBase, c.package, c.nameBaseCount);

        EXPECT_EQ (relative (target), juce::String (c.expected)) << c.name;
        EXPECT_TRUE (SafePaths::isInside (folder, target)) << c.name;
    }
}

TEST_F (ExportFileNamesTest, RepeatedNamesGetNumberedSuffixesIgnoringCase)
{
    ExportFileNames names (folder);
    juce::StringArray got;

    for (auto* name : { "Pad", "Pad", "Pad (2)", "pad", "Pad" })
        got.add (relative (names.targetFor (false, "", name, name, "General Collection", 1)));

    // "Pad (2)" is taken by the second "Pad" already, so the preset of that name moves on.
    EXPECT_EQ (got.joinIntoString ("|"), "Pad.mid|Pad (2).mid|Pad (2) (2).mid|pad (3).mid|Pad (4).mid");

    // In another folder the same name is free again.
    EXPECT_EQ (relative (names.targetFor (true, "", "Pad", "Pad", "General Collection", 2)), "Pad/Pad.mid");
}

// A subfolder is made at once, so that one that another export into the same folder makes
// meanwhile is met as one that was there before (made here before the names are given):
// a folder is used; a file, a link or a folder that may not be written into gives the
// reason of each file named in it, and none of them goes into the export folder itself.
// Written as a user who is not root, for whom a folder's mode counts.
TEST_F (ExportFileNamesTest, ASubfolderThatIsThereIsUsedOnlyWhenItIsAFolderThatMayBeWrittenInto)
{
    const auto outside = folder.getSiblingFile (folder.getFileName() + "-elsewhere");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const juce::ScopeGuard removeOutside { [&] { outside.deleteRecursively(); } };

    struct Row
    {
        const char* what;
        std::function<bool (const juce::File& place)> make;   // at a subfolder's place; none: nothing is there
        const char* refusal;                                   // null: written
    };

    const Row rows[] = {
        { "nothing", {}, nullptr },
        { "a folder that another export made", [] (const juce::File& place) { return place.createDirectory().wasOk(); }, nullptr },
        { "a file", [] (const juce::File& place) { return place.replaceWithText ("a file where the folder would go"); },
          "is not a folder" },
        { "a link to a folder", [&] (const juce::File& place) { return outside.createSymbolicLink (place, true); },
          "is a link, not a folder" },
        { "a link to nothing", [&] (const juce::File& place) { return outside.getChildFile ("gone").createSymbolicLink (place, true); },
          "is a link, not a folder" },
        { "a folder that may not be written into", [] (const juce::File& place)
          { return place.createDirectory().wasOk() && ::chmod (place.getFullPathName().toRawUTF8(), 0555) == 0; },
          "cannot be written into: Permission denied" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto exportFolder = folder.getChildFile (juce::String (&row - rows));
        ASSERT_TRUE (exportFolder.createDirectory().wasOk());

        // A name base shared by two presets, a package with an input mode.
        if (row.make)
            ASSERT_TRUE (row.make (exportFolder.getChildFile ("Pad")) && row.make (exportFolder.getChildFile ("House")));

        const auto said = testenv::runAsUserNotRoot (folder, [&]
        {
            ExportFileNames names (exportFolder);
            juce::StringArray lines;

            for (const auto& target : { names.targetFor (true, "", "Pad 002", "Pad", "General Collection", 2),
                                        names.targetFor (true, "chords", "House/Pad", "House/Pad", "House", 1) })
                lines.add (target.getRelativePathFrom (exportFolder) + (names.write (oneNote(), target) ? " written" : " not written"));

            lines.addArray (names.getFailureLines());
            return lines.joinIntoString ("\n").toStdString();
        });

        juce::StringArray expected { "Pad/Pad 002.mid", "House/Pad.mid" };

        for (auto& line : expected)
            line += row.refusal == nullptr ? " written" : " not written";

        if (row.refusal != nullptr)
            expected.addArray ({ "Pad/Pad 002.mid: its folder \"Pad\" " + juce::String (row.refusal),
                                 "House/Pad.mid: its folder \"House\" " + juce::String (row.refusal) });

        ASSERT_TRUE (said.has_value());
        EXPECT_EQ (juce::String (*said), expected.joinIntoString ("\n"));
        EXPECT_EQ (exportFolder.findChildFiles (juce::File::findFiles, false, "*.mid").size(), 0) << "a file went into the export folder";
        EXPECT_EQ (outside.findChildFiles (juce::File::findFiles, true, "*").size(), 0) << "a file went through a link";
    }
}

TEST_F (ExportFileNamesTest, WritesReplaceOldFilesAndFailuresAreCollected)
{
    ExportFileNames names (folder);
    const auto good = names.targetFor (false, "", "Pad", "Pad", "General Collection", 1);
    ASSERT_TRUE (good.replaceWithText ("old contents"));

    EXPECT_TRUE (names.write (oneNote(), good));
    juce::FileInputStream in (good);
    juce::MidiFile readBack;
    ASSERT_TRUE (readBack.readFrom (in));
    ASSERT_EQ (readBack.getNumTracks(), 1);
    EXPECT_EQ (readBack.getTrack (0)->getNumEvents(), 3);   // note on, note off, end of track

    // Exactly the file's bytes, nothing of the old contents left.
    juce::MemoryOutputStream expected;
    ASSERT_TRUE (oneNote().writeTo (expected));
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (good.loadFileAsData (onDisk));
    EXPECT_TRUE (onDisk == expected.getMemoryBlock());

    // A folder (not empty) of the target's name cannot be replaced.
    const auto blocked = names.targetFor (false, "", "Busy", "Busy", "General Collection", 1);
    ASSERT_TRUE (blocked.createDirectory().wasOk());
    ASSERT_TRUE (blocked.getChildFile ("keep.txt").replaceWithText ("x"));
    EXPECT_FALSE (names.write (oneNote(), blocked));

    // A target outside the export folder is never written.
    const auto outside = folder.getSiblingFile (folder.getFileName() + "-outside.mid");
    EXPECT_FALSE (names.write (oneNote(), outside));
    EXPECT_FALSE (outside.exists());

    // A file that cannot be created (its folder went away meanwhile).
    EXPECT_FALSE (names.write (oneNote(), folder.getChildFile ("gone").getChildFile ("Lead.mid")));

    EXPECT_EQ (names.getFailures().size(), 3);
    EXPECT_EQ (names.getFailures()[0], "Busy.mid");
    EXPECT_EQ (names.getFailures()[2], "gone/Lead.mid");
}

// A name longer than a file name may be is cut to 255 bytes between two characters, with
// room for the numbering that keeps names alike in their first 255 bytes apart; each one
// is written.
TEST_F (ExportFileNamesTest, ANameOverTheLengthOfAFileNameIsCutBetweenCharactersAndWritten)
{
    // "é" takes two bytes: a cut at an odd byte count would split one.
    const auto e = juce::String::fromUTF8 ("\xc3\xa9");
    const auto longName = juce::String::repeatedString (e, 200);
    const struct { bool subfolders; const char* inputMode; juce::String name, package; } cases[] = {
        { false, "", longName, "General Collection" },
        { false, "", longName + "2", "General Collection" },
        { true, "chords", longName, longName },
        { true, "chords", longName + "3", longName },
    };

    ExportFileNames names (folder);
    juce::StringArray targets;

    for (const auto& c : cases)
    {
        const auto target = names.targetFor (c.subfolders, c.inputMode, c.name, c.name, c.package, 1);
        SCOPED_TRACE (relative (target));

        for (auto file = target; file != folder; file = file.getParentDirectory())
        {
            const auto bytes = file.getFileName().toStdString();
            EXPECT_LE (bytes.size(), 255u);
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()));
            EXPECT_TRUE (file.getFileName().startsWith (e + e));
        }

        EXPECT_TRUE (names.write (oneNote(), target));
        EXPECT_FALSE (targets.contains (target.getFullPathName()));
        targets.add (target.getFullPathName());
    }

    EXPECT_TRUE (names.getFailures().isEmpty());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "*.mid").size(), 4);
}

// Links in the export folder are never followed: a link where a subfolder would go is no
// folder for the files named in it (see above); a link at a file's name, in a subfolder or
// in the export folder, is the target, refused by its name when it is written, so that
// nothing is written through it, and nothing goes elsewhere in its place (not over a file
// of that name in the export folder either).
TEST_F (ExportFileNamesTest, LinksAreNeverFollowed)
{
    const auto outside = folder.getSiblingFile (folder.getFileName() + "-elsewhere");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const juce::ScopeGuard removeOutside { [&] { outside.deleteRecursively(); } };
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Pad"), true));
    ASSERT_TRUE (outside.getChildFile ("x.mid").createSymbolicLink (folder.getChildFile ("Keys.mid"), true));
    ASSERT_TRUE (folder.getChildFile ("Bass").createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("y.mid").createSymbolicLink (folder.getChildFile ("Bass").getChildFile ("Bass 002.mid"), true));
    ASSERT_TRUE (folder.getChildFile ("Bass 002.mid").replaceWithText ("mine"));

    ExportFileNames names (folder);
    EXPECT_EQ (relative (names.targetFor (true, "", "Pad 002", "Pad", "General Collection", 2)), "Pad/Pad 002.mid");
    EXPECT_EQ (relative (names.targetFor (true, "", "Pad 003", "Pad", "General Collection", 2)), "Pad/Pad 003.mid");
    const auto keys = names.targetFor (false, "", "Keys", "Keys", "General Collection", 1);
    EXPECT_EQ (relative (keys), "Keys.mid");
    const auto bass = names.targetFor (true, "", "Bass 002", "Bass", "General Collection", 2);
    EXPECT_EQ (relative (bass), "Bass/Bass 002.mid");
    const auto bass3 = names.targetFor (true, "", "Bass 003", "Bass", "General Collection", 2);
    EXPECT_EQ (relative (bass3), "Bass/Bass 003.mid");

    EXPECT_FALSE (names.write (oneNote(), keys));
    EXPECT_FALSE (names.write (oneNote(), bass));
    EXPECT_TRUE (names.write (oneNote(), bass3));
    EXPECT_EQ (names.getFailureLines(), juce::StringArray ({ "Keys.mid: it is a link, not a file", "Bass/Bass 002.mid: it is a link, not a file" }));
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (folder.getChildFile ("Bass 002.mid").loadFileAsString(), "mine");
}

// On a disk that fills up (a child process's file-size limit) a file that does not fit is
// a failure with its reason, and an earlier export's file of that name stays whole; one
// that fits replaces it. Nothing else in the folder changes, no temporary file stays.
TEST_F (ExportFileNamesTest, AWriteThatDoesNotFitKeepsTheOldFileAndSaysWhy)
{
    const auto small = notes (4), large = notes (2000);
    const auto limit = (juce::int64) bytesOf (small).getSize() + 100;
    ASSERT_GT ((juce::int64) bytesOf (large).getSize(), 2 * limit);

    struct Row { const char* name; const char* old; bool fits; };
    const Row rows[] = {
        { "new small", nullptr, true },
        { "new large", nullptr, false },
        { "old small", "an earlier export", true },
        { "old large", "an earlier export", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ExportFileNames names (folder);
        const auto target = names.targetFor (false, "", row.name, row.name, "General Collection", 1);
        if (row.old != nullptr)
            ASSERT_TRUE (target.replaceWithText (row.old));

        const testenv::FolderContents before (folder);
        const auto status = testenv::exitCodeUnderFileSizeLimit (limit, [&]
        {
            const bool written = names.write (row.fits ? small : large, target);
            const auto& lines = names.getFailureLines();
            const bool saysWhy = lines.size() == 1 && lines[0].startsWith (row.name + juce::String (".mid: "))
                                 && lines[0].length() > juce::String (row.name).length() + 6;
            return written ? 0 : saysWhy ? 1 : 2;
        });
        EXPECT_EQ (status, row.fits ? 0 : 1);

        auto expected = before;
        if (row.fits)
            expected.items[target.getFileName()].bytes = bytesOf (small);

        testenv::FolderContents after (folder);
        if (row.fits && after.items.count (target.getFileName()) > 0)
            after.items[target.getFileName()].modified = expected.items[target.getFileName()].modified;

        EXPECT_TRUE (after == expected) << "differs: " << after.differencesTo (expected).joinIntoString (", ");
    }
}
