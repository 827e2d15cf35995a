/*
 * Runs the package import the way the browser's button does, against a real model in a fresh home,
 * with file choosers and message boxes answered by a script. Each test drives the flow through
 * choosePackage or importPackage and lets posted messages run. It then checks the dialogs raised,
 * the files under the base directory, and whether the preset database was rescanned, counting a
 * rescan whether it came as a progress window or as the data model's message. Refusals, a declined
 * replace, a destroyed flow and a superseded question must all leave the folder tree exactly as it
 * was.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "library/PackageImporter.h"
#include "library/PackageZipSupport.h"
#include "library/TagBrowserDataModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/FolderContents.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/FolderListing.h"
#include "ui/presets/PackageImportFlow.h"

using namespace packagezips;
using testenv::FolderContents;
using testenv::MessageRecorder;

// The import as the browser's "+" button runs it, in a fresh home with a real model: the
// dialogs are scripted, and the rescan runs under the scripted progress window.
class PackageImportFlowTest : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "0" });
        flow = std::make_unique<PackageImportFlow> (*model);
        // The rescan message comes from the model's tag browser data model, so that is where the
        // recorder listens.
        recorder = std::make_unique<MessageRecorder> (*model->tagBrowserDataModel);
        parent.setSize (800, 600);
        // Every test starts with a package "Existing" holding old.pge, so a zip whose top folder
        // is "Existing" raises the replace question.
        ASSERT_TRUE (existing().createDirectory().wasOk());
        ASSERT_TRUE (existing().getChildFile ("old.pge").replaceWithText ("<page/>"));
    }

    void TearDown() override
    {
        // The flow was built from the model and the recorder listens to part of it, so both go
        // first. Messages still posted are then run before the home is removed.
        flow.reset();
        recorder.reset();
        model.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        FreshDocumentsFolder::TearDown();
    }

    static juce::File presets() { return LoadSave::presetsDirectory(); }
    static juce::File existing() { return presets().getChildFile ("Existing"); }

    juce::File writeZip (const juce::MemoryBlock& bytes)
    {
        // Takes a fresh name on each call, so two zips in one test never overwrite each other.
        const auto file = home.getNonexistentChildFile ("download", ".zip", false);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    void importByChooser (const juce::File& file)
    {
        ui.chooseFile (file);
        flow->choosePackage (&parent);
        EXPECT_TRUE (testenv::deliverPostedMessages (3));
    }

    int rescans() const
    {
        // Adds both ways a rescan can show, so a test that expects none catches either one.
        return ui.progressTitles.size() + recorder->count (TagBrowserDataModel::rescanPackageBrowserMessage);
    }

    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<PluginModel> model;
    std::unique_ptr<PackageImportFlow> flow;
    std::unique_ptr<MessageRecorder> recorder;
    juce::Component parent;
};

TEST_F (PackageImportFlowTest, AChosenPackageIsUnpackedAndTheDatabaseRescanned)
{
    importByChooser (writeZip (makeZip ({ text ("New Pack/a.pge"), text ("New Pack/info.txt", "About") })));

    ASSERT_EQ (ui.choosers.size(), 1);
    const auto& request = ui.choosers[0].request;
    EXPECT_EQ (request.title, "Choose a package...");
    EXPECT_EQ (request.filePatterns, "*.zip");
    EXPECT_FALSE (request.useNativeDialog);
    EXPECT_EQ (request.parent, &parent);
    EXPECT_EQ (request.initialFileOrDirectory, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    // The zip's top folder becomes a folder under presets, and the entry keeps its content.
    EXPECT_EQ (presets().getChildFile ("New Pack/a.pge").loadFileAsString(), "<page/>");
    EXPECT_EQ (ui.progressTitles, juce::StringArray { "Tonalyx: Updating preset database..." });
    EXPECT_EQ (recorder->count (TagBrowserDataModel::rescanPackageBrowserMessage), 1);
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (PackageImportFlowTest, CancellingTheChooserDoesNothing)
{
    // The snapshot is compared afterwards, so any file written or removed shows up as a
    // difference.
    const FolderContents before (presets());
    ui.cancelChooser();
    flow->choosePackage (&parent);
    EXPECT_TRUE (testenv::deliverPostedMessages (3));

    EXPECT_TRUE (ui.boxes.isEmpty());
    EXPECT_EQ (rescans(), 0);
    EXPECT_EQ (FolderContents (presets()).differencesTo (before), juce::StringArray());
}

// Refusals are told in an "Attention" box; nothing was written, so nothing is rescanned.
TEST_F (PackageImportFlowTest, RefusedArchivesAreReportedWithoutARescan)
{
    struct Case { const char* what; juce::MemoryBlock bytes; juce::String message; };
    // Each archive must be refused before anything is written: bytes that are not a zip, a zip
    // with no entries, and an entry whose path climbs out with "..". The last message has that
    // entry's name in place of "%".
    const Case cases[] = {
        { "not a zip", text ("x", "plain text").bytes, PackageImporter::notAZipText },
        { "no entries", makeZip ({}), "Zip file is empty." },
        { "outside the package", makeZip ({ text ("Pack/../evil.pge") }),
          juce::String (PackageImporter::parentFolderText).replace ("%", "Pack/../evil.pge") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Boxes are cleared per case, so each case must raise exactly one.
        ui.boxes.clear();
        const FolderContents before (LoadSave::baseDirectory());
        importByChooser (writeZip (c.bytes));

        ASSERT_EQ (ui.boxes.size(), 1);
        const auto& box = ui.boxes.getReference (0);
        EXPECT_EQ (box.title, "Attention");
        EXPECT_EQ (box.message, c.message);
        EXPECT_EQ (box.buttons, juce::StringArray { "OK" });
        EXPECT_EQ (box.owner, &parent);
        EXPECT_FALSE (box.modal);
        EXPECT_EQ (rescans(), 0);
        EXPECT_EQ (FolderContents (LoadSave::baseDirectory()).differencesTo (before), juce::StringArray());
    }
}

TEST_F (PackageImportFlowTest, AnExistingPackageIsReplacedOnlyWhenTheUserSaysYes)
{
    const auto zip = writeZip (makeZip ({ text ("Existing/new.pge") }));
    const FolderContents before (LoadSave::baseDirectory());

    // "No" keeps the old package and asks for no rescan. The same zip imported again with "Yes"
    // asks a second time, which makes two boxes. The package is then replaced, not merged, so
    // old.pge is gone.
    ui.answerBox ("No");
    importByChooser (zip);
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Replace package");
    EXPECT_EQ (ui.boxes[0].message, "A package named \"Existing\" exists already. Replace it?");
    EXPECT_EQ (ui.boxes[0].buttons, (juce::StringArray { "Yes", "No" }));
    EXPECT_EQ (rescans(), 0);
    EXPECT_EQ (FolderContents (LoadSave::baseDirectory()).differencesTo (before), juce::StringArray());

    ui.answerBox ("Yes");
    importByChooser (zip);
    EXPECT_EQ (ui.boxes.size(), 2);
    EXPECT_FALSE (existing().getChildFile ("old.pge").exists());
    EXPECT_TRUE (existing().getChildFile ("new.pge").existsAsFile());
    EXPECT_EQ (ui.progressTitles.size(), 1);
    EXPECT_EQ (recorder->count (TagBrowserDataModel::rescanPackageBrowserMessage), 1);
}

// The browser (and its import) can go while the question is open: the answer then changes
// nothing and the unpacked copy goes with it.
TEST_F (PackageImportFlowTest, AnImportWhoseViewWentLeavesNothing)
{
    const FolderContents before (LoadSave::baseDirectory());
    ui.answerBox ("Yes");
    // The flow is destroyed before any posted message runs, so the scripted "Yes" arrives with no
    // flow behind it. The unpacked copy must not stay in the base directory either.
    flow->importPackage (writeZip (makeZip ({ text ("Existing/new.pge") })), &parent);
    flow.reset();
    EXPECT_TRUE (testenv::deliverPostedMessages (3));

    EXPECT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (rescans(), 0);
    EXPECT_EQ (FolderContents (LoadSave::baseDirectory()).differencesTo (before), juce::StringArray());
}

// An answer to the question of an earlier import is not taken for a later one.
TEST_F (PackageImportFlowTest, AnAnswerBelongsToItsOwnQuestion)
{
    ui.answerBox ("Yes");
    // Only the first import asks, for Existing. Afterwards Other is written, but Existing still
    // holds old.pge and not new.pge, so the "Yes" did not act for the earlier import.
    flow->importPackage (writeZip (makeZip ({ text ("Existing/new.pge") })), &parent);
    flow->importPackage (writeZip (makeZip ({ text ("Other/b.pge") })), &parent);
    EXPECT_TRUE (testenv::deliverPostedMessages (3));

    EXPECT_EQ (ui.boxes.size(), 1);
    EXPECT_TRUE (presets().getChildFile ("Other/b.pge").existsAsFile());
    EXPECT_TRUE (existing().getChildFile ("old.pge").existsAsFile());
    EXPECT_FALSE (existing().getChildFile ("new.pge").exists());
}

// A rescan that could not list every folder says so in an "Attention" box that names the
// first folder it left out; what it reached is in the database.
TEST_F (PackageImportFlowTest, ARescanThatLeftAFolderOutIsReported)
{
    // A chain of maxDepth "d" folders below Existing, ending in lost.pge, lies beyond what the
    // listing descends into. The folder reported as left out is this chain without its trailing
    // slash.
    const auto chain = "Existing/" + juce::String::repeatedString ("d/", FolderListing::maxDepth);
    ASSERT_TRUE (presets().getChildFile (chain + "lost.pge").create().wasOk());

    importByChooser (writeZip (makeZip ({ text ("New Pack/a.pge") })));

    EXPECT_EQ (ui.progressTitles.size(), 1);
    ASSERT_EQ (ui.boxes.size(), 1);
    const auto& box = ui.boxes.getReference (0);
    const auto leftOut = chain.dropLastCharacters (1);
    EXPECT_EQ (box.title, "Attention");
    // The message takes at most the first 120 characters of that path and always appends "...",
    // even when the path is shorter.
    EXPECT_EQ (box.message, juce::String (TagBrowserDataModel::unfinishedScanText).replace ("%", leftOut.substring (0, 120) + "..."));
    EXPECT_EQ (box.buttons, juce::StringArray { "OK" });
    EXPECT_FALSE (box.modal);
    // What the scan did reach, both the new package and the old one, is in the database anyway.
    EXPECT_TRUE (model->tagBrowserDataModel->files.contains ("New Pack/a.pge"));
    EXPECT_TRUE (model->tagBrowserDataModel->files.contains ("Existing/old.pge"));
}
