/*
 * Tests the tag browser's data model against a scratch presets folder: reading and writing its XML
 * database, deciding which presets to tag again, keeping or dropping entries, toggling search tags
 * and reading the maps while a worker scans. Each fixture test gets a fresh folder, writes presets
 * with a fixed modification time and builds a model around a LineTagger, whose call count tells
 * how many files were tagged rather than taken from the database. Scans run either through
 * scanBaseDirectoryNonThreaded or through beginScan, runScan and finishScan in that order. Posted
 * messages are counted by a MessageRecorder once deliverPostedMessages has run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "library/TagBrowserDataModel.h"
#include "support/HostileXml.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedProgress.h"
#include "support/TestEnvironment.h"
#include "support/ThreadCpuTime.h"
#include "tools/FolderListing.h"

using testenv::MessageRecorder;

namespace
{
// Tags each file with the lines of its text; counts the files it read.
struct LineTagger : TagGenerator
{
    // generateTags never touches a scratch, so an empty pointer is enough.
    std::unique_ptr<Scratch> makeScratch() override { return {}; }

    juce::StringArray generateTags (const juce::File& file, const juce::String&, Scratch*) override
    {
        // Atomic because runScan calls this from a worker thread in the last test while the test
        // thread is running too.
        ++calls;
        juce::StringArray lines;
        // Each non-empty line becomes one tag string, so "Mood:wild\nOnly:b" gives two tags and a
        // trailing newline adds none.
        lines.addLines (file.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    juce::String getPackageTagStringForFileOrDirectory (const juce::File&) override { return {}; }

    std::atomic<int> calls { 0 };
};

// Month 2 is March because the framework counts months from zero; the last argument makes it local
// time, which is what the "7 Mar 2021 9:05:03" hash strings below expect.
const juce::Time someTime (2021, 2, 7, 9, 5, 3, 0, true);   // 7 Mar 2021 9:05:03

class TagBrowserDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A child name not yet in use, so runs never share a folder or a database.
        folder = testenv::homeFolder().getNonexistentChildFile ("presets", "", false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Creates parent folders for names such as "Pack/b.pge" and sets the fixed time, so the stored
    // hash is predictable; calling it again on the same name overwrites both the text and the
    // time.
    juce::File preset (const juce::String& name, const juce::String& tagLines, juce::Time time = someTime)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (tagLines));
        EXPECT_TRUE (file.setLastModificationTime (time));
        return file;
    }

    // The database sits inside the presets folder; its name does not match the "*.pge" pattern the
    // model is given.
    juce::File databaseFile() const { return folder.getChildFile ("fileData.xml"); }

    void writeDatabase (const juce::String& entries)
    {
        // Wraps the entries in the <files> root with an XML declaration, as the model reads it.
        ASSERT_TRUE (databaseFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<files>" + entries + "</files>"));
    }

    // The model gets a pointer to the fixture's tagger, so it must not outlive the fixture.
    std::unique_ptr<TagBrowserDataModel> makeModel() { return std::make_unique<TagBrowserDataModel> (folder, "*.pge", "newPresetSelected", &tagger); }

    // Joins with "|" so empty parts stay visible: a tag with empty category and value reads "|".
    static juce::StringArray tagTexts (const FileInfo& info)
    {
        juce::StringArray texts;
        for (const auto& tag : info.tags)
            texts.add (tag.category + "|" + tag.value);
        return texts;
    }

    // sort (false) is case-sensitive, so upper-case keys come first: "Pack/b.pge" sorts before
    // "a.pge".
    static juce::StringArray keys (const TagBrowserDataModel& model)
    {
        juce::StringArray all;
        for (TagBrowserDataModel::FileMap::Iterator i (model.files); i.next();)
            all.add (i.getKey());
        all.sort (false);
        return all;
    }

    juce::File folder;
    LineTagger tagger;
};
}

TEST (TagInfo, FromStringSplitsAtOneColonOutsideQuotes)
{
    struct Case { const char* text; const char* category; const char* value; };
    // Category and value are split only at a single colon outside quotes and trimmed; no colon, or
    // two colons, gives an empty tag, and quotes are kept in the parts.
    const Case cases[] = {
        { "Trigger:Single notes", "Trigger", "Single notes" },
        { "  Rhythm :  Contains triplets ", "Rhythm", "Contains triplets" },
        { "Cat:", "Cat", "" },
        { ":", "", "" },
        { "\"a:b\":c", "\"a:b\"", "c" },         // the quoted colon does not split; quotes stay
        { "a:b:c", "", "" },                     // two colons
        { "no colon", "", "" },
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        const auto tag = TagInfo::fromString (c.text);
        EXPECT_EQ (tag.category, c.category) << c.text;
        EXPECT_EQ (tag.value, c.value) << c.text;
    }

    // toString trims both parts; a default tag gives just the colon.
    EXPECT_EQ ((TagInfo { " A ", " b " }).toString(), "A:b");
    EXPECT_EQ (TagInfo().toString(), ":");
    // Tags compare with letter case, so these two differ.
    EXPECT_NE ((TagInfo { "a", "b" }), (TagInfo { "A", "b" }));
}

TEST_F (TagBrowserDatabase, ReadingSplitsTheTagsTextAndSkipsIncompleteEntries)
{
    // The later "a.pge" entry replaces the earlier one; the upper-case FILE element is read and
    // its backslash turned into "/", while an entry without a tags attribute or under another
    // element name is skipped.
    writeDatabase ("<file fileName=\"a.pge\" hashData=\"h\" tags=\"A:x,&quot;B,1&quot;:y,C:z:w,\"/>"
                   "<file fileName=\"none.pge\" hashData=\"h\" tags=\"\"/>"
                   "<FILE fileName=\"Pack\\b.pge\" hashData=\"h\" tags=\"P:q\"/>"
                   "<file fileName=\"lacks tags.pge\" hashData=\"h\"/>"
                   "<other fileName=\"other.pge\" hashData=\"h\" tags=\"\"/>"
                   "<file fileName=\"a.pge\" hashData=\"later\" tags=\"A:x,&quot;B,1&quot;:y,C:z:w,\"/>");
    const auto model = makeModel();

    EXPECT_EQ (keys (*model), (juce::StringArray { "Pack/b.pge", "a.pge", "none.pge" }));
    const auto a = model->files["a.pge"];
    EXPECT_EQ (a.hashData, "later");
    // The quoted comma does not split, two colons give an empty tag, the trailing comma one more.
    EXPECT_EQ (tagTexts (a), (juce::StringArray { "A|x", "\"B,1\"|y", "|", "|" }));
    EXPECT_EQ (model->files["none.pge"].tags.size(), 0);
    // Loading fills only the files; categories are built by a scan.
    EXPECT_TRUE (model->categories.isEmpty());
}

TEST_F (TagBrowserDatabase, ABrokenOrForeignDatabaseFileLeavesTheFilesAsTheyWere)
{
    const auto model = makeModel();
    // An entry set by hand, which none of the bad files below may clear.
    model->files.set ("kept.pge", { "h", {} });

    // An empty file, a truncated one, and one with a root other than <files>.
    for (const juce::String text : { "", "<files><file", "<presets><file fileName=\"x.pge\" hashData=\"h\" tags=\"\"/></presets>" })
    {
        ASSERT_TRUE (databaseFile().replaceWithText (text));
        model->initFilesFromDatabase();
        EXPECT_EQ (keys (*model), juce::StringArray { "kept.pge" }) << text;
    }

    for (const auto& d : hostilexml::documents ("files"))
    {
        // A valid entry is put right after the root, so a document accepted even in part would add
        // "x.pge".
        ASSERT_TRUE (databaseFile().replaceWithText (d.text.replaceFirstOccurrenceOf ("<files>", "<files><file fileName=\"x.pge\" hashData=\"h\" tags=\"\"/>")));
        hostilexml::endsWithoutHanging (d.name, [&] { model->initFilesFromDatabase(); });
        EXPECT_EQ (keys (*model), juce::StringArray { "kept.pge" }) << d.name;
    }

    // A missing database leaves the entries too.
    databaseFile().deleteFile();
    model->initFilesFromDatabase();
    EXPECT_EQ (keys (*model), juce::StringArray { "kept.pge" });
}

TEST_F (TagBrowserDatabase, TheFileIsWrittenInTheFrameworksLayout)
{
    // " Cat : v " is stored trimmed as "Cat:v" and "x:y:z", having two colons, as ":".
    preset ("a.pge", " Cat : v \nx:y:z");
    preset ("Pop Chords/arpeggio with a rather long name 01.pge", "");
    const auto model = makeModel();
    model->scanBaseDirectoryNonThreaded (nullptr);

    // The long entry's attributes are wrapped onto a second line; lines end with CR LF.
    const juce::String a = "  <file fileName=\"a.pge\" hashData=\"7 Mar 2021 9:05:03\" tags=\"Cat:v,:\"/>\r\n";
    const juce::String pop = "  <file fileName=\"Pop Chords/arpeggio with a rather long name 01.pge\"\r\n"
                             "        hashData=\"7 Mar 2021 9:05:03\" tags=\"\"/>\r\n";
    // The map's own order.
    TagBrowserDataModel::FileMap::Iterator first (model->files);
    ASSERT_TRUE (first.next());
    // The map decides which entry comes first, so the expected text follows its order rather than
    // fixing one.
    const auto entries = first.getKey() == "a.pge" ? a + pop : pop + a;

    EXPECT_EQ (databaseFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<files>\r\n" + entries + "</files>\r\n");
}

TEST_F (TagBrowserDatabase, AnEmptyFolderWritesNothingAndSaysNothing)
{
    const auto model = makeModel();
    MessageRecorder messages (*model);
    model->scanBaseDirectoryNonThreaded (nullptr);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // No presets means nothing to write and no message.
    EXPECT_FALSE (databaseFile().exists());
    EXPECT_TRUE (messages.messages.isEmpty());
    EXPECT_FALSE (model->isScanning);
}

// The categories are empty after loading, so the first scan of an instance writes the
// same entries again; a second scan with nothing changed writes nothing.
TEST_F (TagBrowserDatabase, ACurrentDatabaseIsNotTaggedAgain)
{
    // The stored time equals the file's, so the stored tags are kept; they differ from the file's
    // text, which shows the file was not read.
    preset ("a.pge", "Mood:calm");
    writeDatabase ("<file fileName=\"a.pge\" hashData=\"7 Mar 2021 9:05:03\" tags=\"Mood:calm,Mood:Z,Key:\"/>");
    const auto model = makeModel();
    MessageRecorder messages (*model);

    model->scanBaseDirectoryNonThreaded (nullptr);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (tagger.calls, 0);
    // Nothing was tagged, yet one change is announced because the freshly built categories differ
    // from the empty ones after loading.
    EXPECT_EQ (messages.count (TagBrowserDataModel::tagDataChangeMessage), 1);
    EXPECT_TRUE (databaseFile().loadFileAsString().contains ("tags=\"Mood:calm,Mood:Z,Key:\""));
    // Categories and values are sorted with letter case, so "Z" comes before "calm"; "Key:" adds
    // an empty value.
    EXPECT_EQ (model->categories, (juce::StringArray { "Key", "Mood" }));
    EXPECT_EQ (model->valuesByCategory["Mood"], (juce::StringArray { "Z", "calm" }));   // letter case counts
    EXPECT_EQ (model->valuesByCategory["Key"], juce::StringArray { "" });

    // With the database gone and nothing changed, the second scan writes no file and posts no
    // message.
    ASSERT_TRUE (databaseFile().deleteFile());
    model->scanBaseDirectoryNonThreaded (nullptr);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_FALSE (databaseFile().exists());
    EXPECT_EQ (messages.messages.size(), 1);
}

TEST_F (TagBrowserDatabase, OneSecondEitherWayKeepsTheTags)
{
    struct Case { int storedOffsetMs; bool taggedAgain; };
    // Offsets of the stored time from the file's: up to one second either way keeps the stored
    // tags, two seconds or more tags the file again.
    const Case cases[] = { { 0, false }, { 1000, false }, { -1000, false }, { 2000, true }, { -2000, true }, { 60000, true } };

    for (const auto& c : cases)
    {
        preset ("a.pge", "New:tags");
        // For example 1000 stores 9:05:04 against a file time of 9:05:03, which still counts as
        // current.
        const auto stored = TagBrowserDataModel::getHashData (someTime + juce::RelativeTime::milliseconds (c.storedOffsetMs));
        writeDatabase ("<file fileName=\"a.pge\" hashData=\"" + stored + "\" tags=\"Old:tags\"/>");
        // preset and writeDatabase overwrite the previous case's files, but the tagger's count
        // carries over, hence the difference from before.
        const auto model = makeModel();
        const int before = tagger.calls;

        model->scanBaseDirectoryNonThreaded (nullptr);

        EXPECT_EQ (tagger.calls - before, c.taggedAgain ? 1 : 0) << c.storedOffsetMs;
        // "Old" means the stored tags were kept, "New" that the file was read again.
        EXPECT_EQ (model->categories, juce::StringArray { c.taggedAgain ? "New" : "Old" }) << c.storedOffsetMs;
    }
}

TEST_F (TagBrowserDatabase, TouchingAFileTagsItAgainAndVanishedFilesTakeTheirCategoriesAlong)
{
    preset ("a.pge", "Mood:calm");
    const auto b = preset ("Pack/b.pge", "Mood:wild\nOnly:b");
    const auto model = makeModel();
    MessageRecorder messages (*model);
    model->scanBaseDirectoryNonThreaded (nullptr);
    // The first scan tags both files.
    ASSERT_EQ (tagger.calls, 2);

    // Same content, new time.
    ASSERT_TRUE (b.setLastModificationTime (someTime + juce::RelativeTime::seconds (5)));
    // Only b's time changed, so only b is tagged again.
    model->scanBaseDirectoryNonThreaded (nullptr);
    EXPECT_EQ (tagger.calls, 3);

    // With b gone its entry, its "Only" category and its "wild" value disappear, from the maps and
    // from the written file.
    ASSERT_TRUE (b.deleteFile());
    model->scanBaseDirectoryNonThreaded (nullptr);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (keys (*model), juce::StringArray { "a.pge" });
    EXPECT_EQ (model->categories, juce::StringArray { "Mood" });
    EXPECT_EQ (model->valuesByCategory["Mood"], juce::StringArray { "calm" });
    EXPECT_FALSE (model->valuesByCategory.contains ("Only"));
    EXPECT_FALSE (databaseFile().loadFileAsString().contains ("b.pge"));
    // The first scan and the vanished file changed the database; the touch re-tagged
    // the file with the same tags, which is a change of its entry too.
    EXPECT_EQ (messages.count (TagBrowserDataModel::tagDataChangeMessage), 3);
}

// An entry whose file is gone but whose path names something (a folder) stays.
// Only what exists below the presets folder at the key's names counts: a key that would
// lead to a home folder or out of the folder goes, a "~" inside is a plain name.
TEST_F (TagBrowserDatabase, AnEntryStaysWhileSomethingExistsAtItsPath)
{
    // A folder beside the presets folder, reachable only by leaving it; keys that lead there must
    // lose their entries.
    const auto outside = folder.getSiblingFile (folder.getFileName() + "-beside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (testenv::homeFolder().isDirectory());

    // Rows marked true get a folder created at the key inside the presets folder; the others are
    // not created there, though some name something that exists elsewhere.
    const std::pair<juce::String, bool> rows[] = {
        { "folder.pge", true },
        { "~tilde.pge", true },
        { "~", true },
        { "Pack/~inner.pge", true },
        { "~/" + folder.getFileName() + "/folder.pge", false },   // the same folder, reached through the home folder
        { "~root", false },
        { "~nosuchuser/x", false },
        { "../" + outside.getFileName(), false },
        { "Pack/../folder.pge", false },
        { "Pack//~inner.pge", false },
        { outside.getFullPathName().substring (1), false },
    };

    juce::String entries;

    for (const auto& [key, exists] : rows)
    {
        // Creating "Pack/~inner.pge" creates "Pack" with it.
        if (exists)
            ASSERT_TRUE (juce::File (folder.getFullPathName() + "/" + key).createDirectory().wasOk()) << key;

        entries << "<file fileName=\"" << key << "\" hashData=\"h\" tags=\"\"/>";
    }

    writeDatabase (entries);
    const auto model = makeModel();
    // All rows are loaded before the scan, so only the scan removes the false rows.
    ASSERT_EQ (model->files.size(), (int) std::size (rows));
    model->scanBaseDirectoryNonThreaded (nullptr);

    for (const auto& [key, exists] : rows)
        EXPECT_EQ (model->files.contains (key), exists) << key;

    // Kept keys are written back with their names unchanged, "~" included.
    EXPECT_TRUE (databaseFile().loadFileAsString().contains ("fileName=\"~tilde.pge\""));
    // The sibling folder lies outside the presets folder, so TearDown would not remove it.
    outside.deleteRecursively();
}

TEST_F (TagBrowserDatabase, BackslashNamesAreReadWithSlashesAndStayPut)
{
    // The stored backslash name is read as "Pack/a.pge", matches the file's time and is not tagged
    // again.
    preset ("Pack/a.pge", "Mood:calm");
    writeDatabase ("<file fileName=\"Pack\\a.pge\" hashData=\"7 Mar 2021 9:05:03\" tags=\"Mood:calm\"/>");
    {
        const auto model = makeModel();
        model->scanBaseDirectoryNonThreaded (nullptr);
        EXPECT_EQ (tagger.calls, 0);
        EXPECT_TRUE (databaseFile().loadFileAsString().contains ("fileName=\"Pack/a.pge\""));
    }

    // Here a backslash is part of a file name: it is written as it is, read back as "/",
    // and still found by the next instance without tagging it again.
    ASSERT_TRUE (folder.getChildFile ("Pack").deleteRecursively());
    ASSERT_TRUE (databaseFile().deleteFile());
    // A file whose own name holds a backslash; the first scan tags it.
    preset ("odd\\name.pge", "");
    makeModel()->scanBaseDirectoryNonThreaded (nullptr);
    ASSERT_EQ (tagger.calls, 1);
    ASSERT_TRUE (databaseFile().deleteFile());
    // The database is replaced by one naming the file with its backslash.
    writeDatabase ("<file fileName=\"odd\\name.pge\" hashData=\"7 Mar 2021 9:05:03\" tags=\"\"/>");

    const auto next = makeModel();
    MessageRecorder messages (*next);
    next->scanBaseDirectoryNonThreaded (nullptr);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (tagger.calls, 1);
    // The key is read with "/", yet the next scan finds the file current: no tagging, no write and
    // no message.
    EXPECT_EQ (keys (*next), juce::StringArray { "odd/name.pge" });
    EXPECT_FALSE (databaseFile().loadFileAsString().contains ("odd/name.pge")) << "nothing changed, nothing written";
    EXPECT_TRUE (messages.messages.isEmpty());
}

TEST_F (TagBrowserDatabase, AStoppedScanOrOneWhileAnotherRunsChangesNothing)
{
    preset ("a.pge", "Mood:calm");
    const auto model = makeModel();
    // A progress that stops the scan: it leaves no entries, no database, and isScanning false.
    testenv::ScriptedProgress stopped (0);
    model->scanBaseDirectoryNonThreaded (&stopped);
    EXPECT_EQ (model->files.size(), 0);
    EXPECT_FALSE (databaseFile().exists());
    EXPECT_FALSE (model->isScanning);

    // beginScan claims the scan; while it is held a second claim fails and
    // scanBaseDirectoryNonThreaded does nothing.
    ASSERT_TRUE (model->beginScan());
    EXPECT_FALSE (model->beginScan());
    model->scanBaseDirectoryNonThreaded (nullptr);   // returns at once
    EXPECT_EQ (tagger.calls, 0);
    // runScan then finishScan completes the claimed scan.
    model->runScan (nullptr);
    model->finishScan();
    EXPECT_EQ (tagger.calls, 1);
    EXPECT_EQ (keys (*model), juce::StringArray { "a.pge" });

    testenv::ScriptedProgress running;
    preset ("b.pge", "");
    // With two presets the progress is shown twice, the second time at 0.5.
    model->scanBaseDirectoryNonThreaded (&running);
    EXPECT_EQ (running.shown.size(), 2);
    EXPECT_EQ (running.shown[1], 0.5);
}

// A chain of folders deeper than a listing goes costs the scan no more for twice its
// depth; the scan keeps what it reached and names the first folder it left out.
TEST_F (TagBrowserDatabase, AFolderChainDeeperThanTheListingIsScannedToItAndReported)
{
    // Cost for twice the depth must grow by less than this factor.
    constexpr double maxGrowthForTwiceTheDepth = 2.5;
    const int depths[] = { 250, 500 };
    double cost[2] {};
    // reached sits exactly maxDepth folders deep and is still listed; leftOut is the next folder,
    // the first one left out.
    const auto reached = juce::String::repeatedString ("d/", FolderListing::maxDepth) + "reached.pge";
    const auto leftOut = juce::String::repeatedString ("d/", FolderListing::maxDepth) + "d";

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (depths[i]);
        folder.deleteRecursively();
        preset ("top.pge", "Mood:calm");
        preset (reached, "Mood:dark");
        preset (juce::String::repeatedString ("d/", depths[i]) + "deep.pge", "Mood:lost");

        // Thread CPU seconds of two runs of a fresh scan.
        cost[i] = testenv::leastThreadCpuSeconds (2, [&]
        {
            // Deleting the database makes each run tag everything, so the runs cost alike.
            databaseFile().deleteFile();
            makeModel()->scanBaseDirectoryNonThreaded (nullptr);
        });

        const auto model = makeModel();
        model->scanBaseDirectoryNonThreaded (nullptr);
        // deep.pge lies below the listing's reach and gets no entry.
        EXPECT_EQ (keys (*model), juce::StringArray (reached, juce::String ("top.pge")));
        // The reported folder is cut to its first 120 characters and followed by "...".
        EXPECT_EQ (model->getUnfinishedScanText(),
                   juce::String (TagBrowserDataModel::unfinishedScanText).replace ("%", leftOut.substring (0, 120) + "..."));
    }

    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), maxGrowthForTwiceTheDepth);

    // A tree within reach is scanned whole, and nothing is reported.
    folder.getChildFile (leftOut).deleteRecursively();
    const auto model = makeModel();
    model->scanBaseDirectoryNonThreaded (nullptr);
    EXPECT_EQ (model->getUnfinishedScanText(), juce::String());
}

TEST_F (TagBrowserDatabase, SearchTagsAreToggledAndEachToggleIsAnnounced)
{
    const auto model = makeModel();
    MessageRecorder messages (*model);
    const TagInfo calm { "Mood", "calm" }, wild { "Mood", "wild" }, one { "Key", "one" };

    // calm is added, removed and added again, so it ends last; each toggle posts its own message.
    for (const auto& tag : { calm, wild, one, calm, calm })
        model->addOrRemoveSearchTag (tag);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (model->activeSearchTags, (juce::Array<TagInfo> { wild, one, calm }));
    EXPECT_EQ (model->getActiveSearchTagsForCategory ("Mood"), (juce::Array<TagInfo> { wild, calm }));
    // Categories are matched with letter case.
    EXPECT_TRUE (model->getActiveSearchTagsForCategory ("mood").isEmpty());
    EXPECT_EQ (messages.count (TagBrowserDataModel::searchTagChangeMessage), 5);

    // One toggle removes every copy of a tag.
    model->activeSearchTags = { calm, calm };
    model->addOrRemoveSearchTag (calm);
    EXPECT_TRUE (model->activeSearchTags.isEmpty());
}

TEST_F (TagBrowserDatabase, RelativePathsLoseThePresetsFolderAndOneSeparator)
{
    const auto model = makeModel();
    // The presets folder and one separator go; another path loses only its first character, and
    // inner backslashes stay.
    EXPECT_EQ (model->getStringWithoutBaseDirectory (folder.getChildFile ("a.pge").getFullPathName()), "a.pge");
    EXPECT_EQ (model->getStringWithoutBaseDirectory (folder.getChildFile ("Pack/a.pge").getFullPathName()), "Pack/a.pge");
    EXPECT_EQ (model->getStringWithoutBaseDirectory ("/elsewhere/a.pge"), "elsewhere/a.pge");
    EXPECT_EQ (model->getStringWithoutBaseDirectory ("\\elsewhere\\a.pge"), "elsewhere\\a.pge");
}

// The browser reads the maps on the message thread while a scan runs on a worker: it
// sees the old maps until the new ones are swapped in, never a mixture.
TEST_F (TagBrowserDatabase, ReadsDuringAWorkerScanSeeTheOldMapsOrTheNewOnes)
{
    // 300 presets in three packs; every one is rewritten below with new tags and a time ten
    // seconds later, so the next scan tags all again.
    constexpr int count = 300;
    for (int i = 0; i < count; ++i)
        preset ("Pack " + juce::String (i % 3) + "/p" + juce::String (i) + ".pge", "Era:old\nOld:" + juce::String (i % 7));

    const auto model = makeModel();
    model->scanBaseDirectoryNonThreaded (nullptr);

    for (int i = 0; i < count; ++i)
        preset ("Pack " + juce::String (i % 3) + "/p" + juce::String (i) + ".pge", "Era:new\nNew:" + juce::String (i % 5),
                someTime + juce::RelativeTime::seconds (10));

    // Every entry of one state carries the same era; the categories belong to the same state.
    const auto stateSeen = [&]
    {
        juce::StringArray eras;
        int entries = 0;
        for (TagBrowserDataModel::FileMap::Iterator i (model->files); i.next(); ++entries)
            eras.addIfNotAlreadyThere (i.getValue().tags.getFirst().value);

        EXPECT_EQ (entries, count);
        EXPECT_EQ (eras.size(), 1) << eras.joinIntoString (",");
        EXPECT_EQ (model->categories, (juce::StringArray { "Era", eras[0] == "old" ? "Old" : "New" }));
        EXPECT_EQ (model->valuesByCategory["Era"], juce::StringArray { eras[0] });
        return eras[0];
    };

    // Claimed on the test thread before the worker starts, so isScanning is already true at the
    // first read.
    ASSERT_TRUE (model->beginScan());
    std::atomic<bool> done { false };
    // done is set only after runScan returns, so the loop reads throughout the scan.
    std::thread worker ([&] { model->runScan (nullptr); done = true; });

    int reads = 0;
    while (! done)
    {
        EXPECT_TRUE (model->isScanning);
        EXPECT_EQ (stateSeen(), "old");
        ++reads;
    }

    worker.join();
    EXPECT_EQ (stateSeen(), "old");
    // The new maps appear only when finishScan runs on this thread.
    model->finishScan();
    EXPECT_EQ (stateSeen(), "new");
    EXPECT_FALSE (model->isScanning);
    // Fails if the scan ended before the loop read even once.
    EXPECT_GT (reads, 0);
}
