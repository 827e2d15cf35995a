/*
 * Exercises the plug-in model's page and pattern commands: copy and paste, backups, loading and
 * saving page and pattern files, data-string imports, the preset database and opening the MIDI
 * converter. Each case runs in a fresh documents folder with a model of flavour "0"; some cases
 * rebuild it as flavour "1" or "2". A scripted user answers file choosers and message boxes, and a
 * message recorder listens for change messages. Many cases first settle pending messages and then
 * record the page description and internalChangeNumber. Afterwards they check that a refused or
 * empty input left both unchanged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "converter/MidiConverterModel.h"
#include "converter/MidiFileBuilder.h"
#include "library/TagBrowserDataModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "storage/PageFixtures.h"
#include "tools/OutputFile.h"
#include "support/HangWatchdog.h"
#include "support/HostileXml.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/StalledFifoReader.h"
#include "support/ThreadCpuTime.h"

using namespace pagefixtures;
using testenv::MessageRecorder;
using testenv::ScriptedUserInteraction;

namespace
{
// The reason text that follows "Couldn't load file. Reason:\n" in the box shown for files from a
// newer version.
const char* const newerVersionText = "The file was saved with a newer version. Please do an update to be able to load the file.";

juce::String stepsOf (PatternModel& p)
{
    // Steps over the pattern's whole length, compared as text to tell whether steps were copied.
    return p.getPatternStringForArea (0, p.length);
}

// A page document of version 2.6.0 with one active pattern and the given sub-project element.
juce::String page26 (const juce::String& subProject)
{
    // The active 5-step pattern gives an accepted paste something to change; page26 ({}) is the
    // same page without a sub-project.
    return "<?xml version=\"1.0\"?>\n<page versionCode=\"2.6.0\" patternTriggerType=\"0\" tags=\"other\">"
           "<pattern versionCode=\"1.0\" index=\"0\" active=\"1\" length=\"5\"/>" + subProject + "</page>";
}

// Sub-project elements that a flavour-"1" build refuses.
const char* const foreignSubProject = "<subProject versionCode=\"2.6\" projectName=\"zindo\" index=\"0\"/>";
// Same product name as the build, but a sub-project version above 2.6; the cases expect the
// newer-version reason for it.
const char* const newerSubProject = "<subProject versionCode=\"2.7\" projectName=\"Tonalyx\" index=\"0\"/>";
}

// Page and pattern commands of a plain page player (no sub-project), with the quiet
// period over so that the host hears of every change.
class PluginModelCommands : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        // Every case starts as a plain page player of flavour "0".
        makeModel ({ "Tonalyx", "0" });
    }

    void TearDown() override
    {
        // The model is destroyed while the documents folder still exists, before the base class
        // removes it.
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    void makeModel (const BuildConfig& config)
    {
        model.reset();
        model = std::make_unique<PluginModel> (config);
        // A fixed clock at 1e6 ms with construction 20000 ms earlier makes the model 20 s old in
        // every case, which places it past the quiet period.
        model->clock = [] { return 1.0e6; };
        model->constructionTimeMs = 1.0e6 - 20000.0;
    }

    PageModel& page (int i) { return *model->pages[i]; }
    PageModel& current() { return *model->getCurrentPage(); }
    juce::String documentOf (PageModel& p) { return model->loadSave->getXmlForPageModel (&p, p.index, true)->toString(); }

    // Uses EXPECT rather than ASSERT, so the file is returned even when writing failed, and the
    // caller's later checks report the failure.
    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        const auto file = home.getChildFile ("files").getChildFile (name);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Lets the messages of earlier changes arrive, so that only what follows counts.
    static void settle() { EXPECT_TRUE (testenv::deliverPostedMessages (4)); }

    // Runs a command whose dialog the scripted user answers, and lets its callback run.
    template <typename Command>
    void run (Command&& command)
    {
        // The command opens a dialog that the scripted user answers; its callback runs only once
        // posted messages are delivered.
        command();
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    std::unique_ptr<PluginModel> model;
};

//==============================================================================
// Copy texts

TEST_F (PluginModelCommands, CopyAndPasteAPage)
{
    MessageRecorder messages (*model);
    // With nothing copied, a paste must leave the change counter as it was.
    const int counter0 = model->internalChangeNumber;

    model->pasteToPage (&current(), false);   // nothing copied yet
    EXPECT_EQ (model->internalChangeNumber, counter0);

    fillPage (page (1), 4);
    // The copy is sent once as pastePageIsPossibleNow, and its text is a UTF-8 XML document with
    // CRLF line endings.
    model->copyPage (&page (1), 1, false);
    EXPECT_TRUE (messages.waitFor ("pastePageIsPossibleNow"));
    EXPECT_EQ (messages.count ("pastePageIsPossibleNow"), 1);
    EXPECT_TRUE (model->pageCopyString.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto expected = describePage (page (1));   // preset name included
    const int counter = model->internalChangeNumber;
    // A paste that changes the page must move the change counter.
    model->pasteToPage (&current(), false);

    EXPECT_EQ (describePage (current()), expected);
    EXPECT_NE (model->internalChangeNumber, counter);

    // The copy stays for further pastes.
    model->pasteToPage (&page (7), false);
    EXPECT_EQ (describePage (page (7)), expected);
}

TEST_F (PluginModelCommands, PageBackupIsSeparateAndSilent)
{
    MessageRecorder messages (*model);
    fillPage (current(), 1);
    const auto original = describePage (current());

    // A backup writes only pageBackupString; the copy text stays empty and no paste message is
    // sent.
    model->copyPage (&current(), -1, true);
    MessageRecorder::pump();   // a fixed time: no message comes
    EXPECT_EQ (messages.count ("pastePageIsPossibleNow"), 0);
    EXPECT_TRUE (model->pageCopyString.isEmpty());
    EXPECT_TRUE (model->pageBackupString.contains ("index=\"0\""));   // -1: the current page number

    fillPage (current(), 2);
    // Restoring with true reads the backup, which stays in place for later restores.
    model->pasteToPage (&current(), true);
    EXPECT_EQ (describePage (current()), original);
    EXPECT_FALSE (model->pageBackupString.isEmpty());   // kept after the restore
}

TEST_F (PluginModelCommands, CopyAndPasteAPatternKeepsItsSettings)
{
    MessageRecorder messages (*model);
    auto* source = patternInSlot (page (2), 0);
    auto* target = patternInSlot (page (3), 4);
    fillPattern (*source, 1);
    // The mode is set before the paste so that the paste can be seen to leave it alone.
    target->setMode (5);

    model->pasteToPattern (target);   // nothing copied yet
    // The empty paste keeps the target's length of 4.
    EXPECT_EQ (target->length, 4);

    model->copyPattern (source);
    EXPECT_TRUE (messages.waitFor ("pastePatternIsPossibleNow"));
    EXPECT_EQ (messages.count ("pastePatternIsPossibleNow"), 1);
    EXPECT_TRUE (model->patternCopyString.contains ("index=\"0\""));

    model->pasteToPattern (target);

    EXPECT_EQ (stepsOf (*target), stepsOf (*source));
    EXPECT_EQ (target->length, source->length);
    EXPECT_EQ (target->mode, 5);        // steps and length only
}

TEST_F (PluginModelCommands, HostileCopyTextsAndFilesAreRefusedQuickly)
{
    fillPage (current(), 2);
    auto* pattern = patternInSlot (current(), 1);
    // Settling first means that only changes made by the hostile inputs would move the counter.
    settle();
    const auto page = describePage (current());
    const int counter = model->internalChangeNumber;

    for (const auto* root : { "page", "pattern" })
    {
        for (const auto& d : hostilexml::documents (root))
        {
            // Each hostile document is put into all three copy texts and a file, so that every
            // entry point meets the same input.
            model->pageCopyString = d.text;
            model->pageBackupString = d.text;
            model->patternCopyString = d.text;
            const auto file = writeFile ("hostile.pge", d.text);

            // Each command must end within the watchdog's time and leave no box.
            // loadPageFromFilename must return false.
            hostilexml::endsWithoutHanging (d.name, [&] {
                model->pasteToPage (&current(), false);
                model->pasteToPage (&current(), true);
                model->pasteToPattern (pattern);
                EXPECT_FALSE (model->loadPageFromFilename (&current(), file.getFullPathName()));

                ScriptedUserInteraction ui;
                ui.chooseFile (file);
                run ([&] { model->loadPattern (pattern); });
                EXPECT_EQ (ui.boxes.size(), 0);
            });

            EXPECT_EQ (describePage (current()), page) << root << ": " << d.name;
            EXPECT_EQ (model->internalChangeNumber, counter) << root << ": " << d.name;
        }
    }
}

//==============================================================================
// Page files

TEST_F (PluginModelCommands, LoadPageKeepsThePageSettings)
{
    fillPage (page (1), 0);
    const auto file = writeFile ("loaded.pge", documentOf (page (1)));

    // The swing and preset name are set on the current page so the load can be seen to keep them.
    current().setSwing (0.66);
    current().setPresetName ("Current");

    ScriptedUserInteraction ui;
    ui.chooseFile (file);
    const int counter = model->internalChangeNumber;
    run ([&] { model->loadPage (&current(), -1); });

    // The single chooser opens at the presets folder, offers both .pge and .tvl, uses the native
    // dialog in open mode, and is not modal.
    ASSERT_EQ (ui.choosers.size(), 1);
    const auto& request = ui.choosers[0].request;
    EXPECT_EQ (request.title, "Choose a file to open...");
    EXPECT_EQ (request.initialFileOrDirectory, LoadSave::presetsDirectory());
    EXPECT_EQ (request.filePatterns, "*.pge; *.tvl");
    EXPECT_TRUE (request.useNativeDialog);
    EXPECT_NE (request.flags & juce::FileBrowserComponent::openMode, 0);
    EXPECT_FALSE (ui.choosers[0].modal);

    EXPECT_EQ (current().swing, 0.66);
    EXPECT_EQ (current().presetName, "Current");
    // The trigger type, the channels and the steps come from the file; the swing and preset name
    // do not.
    EXPECT_EQ (current().patternTriggerType, 2);
    EXPECT_EQ (patternInSlot (current(), 0)->channel, patternInSlot (page (1), 0)->channel);   // channels are read
    EXPECT_EQ (stepsOf (*patternInSlot (current(), 1)), stepsOf (*patternInSlot (page (1), 1)));
    EXPECT_NE (model->internalChangeNumber, counter);
    EXPECT_EQ (ui.boxes.size(), 0);
}

TEST_F (PluginModelCommands, RefusedPageFileLeavesEverythingAsItWas)
{
    // A pattern root gives the incompatible-format reason; a page with versionCode 3.1 gives the
    // newer-version reason.
    const std::pair<juce::String, juce::String> cases[] = {
        { "<?xml version=\"1.0\"?>\n<pattern versionCode=\"1.0\" index=\"0\" active=\"1\" length=\"3\"/>",
          "File format not compatible." },
        { "<?xml version=\"1.0\"?>\n<page versionCode=\"3.1\" patternTriggerType=\"0\" tags=\"new\">"
          "<pattern versionCode=\"1.0\" index=\"0\" active=\"1\" length=\"3\"/></page>",
          newerVersionText },
    };

    fillPage (current(), 3);
    settle();
    const auto before = describePage (current());
    const int counter = model->internalChangeNumber;

    for (const auto& [document, reason] : cases)
    {
        ScriptedUserInteraction ui;
        ui.chooseFile (writeFile ("refused.pge", document));
        run ([&] { model->loadPage (&current(), -1); });

        EXPECT_EQ (describePage (current()), before) << reason;
        EXPECT_EQ (model->internalChangeNumber, counter) << reason;

        // Each refusal shows exactly one "Attention" message box with only an OK button.
        ASSERT_EQ (ui.boxes.size(), 1) << reason;
        EXPECT_EQ (ui.boxes[0].kind, "message");
        EXPECT_EQ (ui.boxes[0].title, "Attention");
        EXPECT_EQ (ui.boxes[0].message, "Couldn't load file. Reason:\n" + reason);
        EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ({ "OK" }));
    }
}

TEST_F (PluginModelCommands, PageFilesThatAreNoXmlOrMissingDoNothing)
{
    fillPage (current(), 1);
    settle();
    const auto before = describePage (current());
    const int counter = model->internalChangeNumber;

    // Broken XML, plain text, a missing file and a cancelled chooser, where an empty juce::File
    // marks the cancel case.
    for (const auto& chosen : { writeFile ("broken.pge", "<page swing=\"0.1\"><pattern index=\"0\">"),
                                writeFile ("text.pge", "just some words"),
                                home.getChildFile ("missing.pge"), juce::File() })
    {
        ScriptedUserInteraction ui;
        if (chosen == juce::File())
            ui.cancelChooser();
        else
            ui.chooseFile (chosen);

        run ([&] { model->loadPage (&current(), -1); });
        // None of these four inputs shows a box.
        EXPECT_EQ (ui.boxes.size(), 0);
    }

    EXPECT_EQ (describePage (current()), before);
    EXPECT_EQ (model->internalChangeNumber, counter);
}

TEST_F (PluginModelCommands, PresetOfTheDatabaseIsLoadedIntoTheCurrentPage)
{
    fillPage (page (5), 2);
    ASSERT_TRUE (LoadSave::presetsDirectory().getChildFile ("Keys").createDirectory().wasOk());
    ASSERT_TRUE (model->loadSave->getXmlForPageModel (&page (5), 5, false)->writeTo (LoadSave::presetsDirectory().getChildFile ("Keys/soft.pge")));

    // A relative name is taken from the presets folder. The tags and steps come from the preset,
    // while the swing of 0.5 stays the current page's own.
    EXPECT_TRUE (model->loadPageFromFilename ("Keys/soft.pge"));   // relative to the presets folder
    EXPECT_EQ (current().tags, page (5).tags);
    EXPECT_EQ (stepsOf (*patternInSlot (current(), 0)), stepsOf (*patternInSlot (page (5), 0)));
    EXPECT_EQ (current().swing, 0.5);   // the page keeps its settings

    // An empty file name loads nothing and returns false.
    EXPECT_FALSE (model->loadPageFromFilename (&current(), {}));
}

// A build with a sub-project refuses pages of another product or a newer version.
TEST_F (PluginModelCommands, SubProjectBuildRefusesForeignPagesUntouched)
{
    makeModel ({ "Tonalyx", "1" });

    // A foreign product, a newer sub-project, and a page versionCode of 3.0 with no sub-project;
    // each gives its own reason.
    const std::pair<juce::String, juce::String> cases[] = {
        { page26 (foreignSubProject), "The file was saved by a different product." },
        { page26 (newerSubProject), newerVersionText },
        { "<?xml version=\"1.0\"?>\n<page versionCode=\"3.0\" patternTriggerType=\"0\"/>", newerVersionText },
    };

    settle();
    const auto before = describePage (current());
    const int counter = model->internalChangeNumber;

    for (const auto& [document, reason] : cases)
    {
        ScriptedUserInteraction ui;
        ui.chooseFile (writeFile ("foreign.pge", document));
        run ([&] { model->loadPage (&current(), -1); });

        EXPECT_EQ (describePage (current()), before) << reason;
        EXPECT_EQ (model->internalChangeNumber, counter) << reason;
        ASSERT_EQ (ui.boxes.size(), 1) << reason;
        EXPECT_EQ (ui.boxes[0].message, "Couldn't load file. Reason:\n" + reason);
    }
}

TEST_F (PluginModelCommands, RefusedPasteLeavesThePageAndTheCounter)
{
    makeModel ({ "Tonalyx", "1" });

    const std::pair<juce::String, juce::String> cases[] = {
        { page26 (foreignSubProject), "other product" },
        { page26 (newerSubProject), "newer sub-project" },
    };

    fillPage (current(), 3);
    settle();
    const auto before = describePage (current());
    const int counter = model->internalChangeNumber;

    for (const auto& [document, reason] : cases)
    {
        // As the page's copy text, and as a data string.
        model->pageCopyString = document;
        model->pasteToPage (&current(), false);
        settle();
        EXPECT_EQ (describePage (current()), before) << reason;
        EXPECT_EQ (model->internalChangeNumber, counter) << reason;

        // The same document, wrapped as a data string with the "txp1" tag, goes through the import
        // path and must be refused there too.
        LoadSave::handleTvlString (&current(), LoadSave::convertStringToDatastring (document, "txp1"), false);
        settle();
        EXPECT_EQ (describePage (current()), before) << reason;
        EXPECT_EQ (model->internalChangeNumber, counter) << reason;
    }

    // The same page without the foreign element is pasted.
    model->pageCopyString = page26 ({});
    model->pasteToPage (&current(), false);
    EXPECT_NE (describePage (current()), before);
}

TEST_F (PluginModelCommands, DataStringFilesGoToTheImport)
{
    fillPage (page (1), 6);
    const auto data = LoadSave::convertStringToDatastring (documentOf (page (1)), "txp1");

    {
        ScriptedUserInteraction ui;
        // An upper-case .TVL ending is accepted, and the text before the data string is passed
        // over.
        ui.chooseFile (writeFile ("shared.TVL", "A page for you:\n" + data + "\n"));
        run ([&] { model->loadPage (&current(), -1); });

        EXPECT_EQ (current().tags, page (1).tags);
        EXPECT_EQ (ui.boxes.size(), 0);
    }

    // An empty file and a missing file both end quietly, without a box.
    for (const auto& chosen : { writeFile ("empty.tvl", {}), home.getChildFile ("missing.tvl") })
    {
        ScriptedUserInteraction ui;
        ui.chooseFile (chosen);
        run ([&] { model->loadPage (&current(), -1); });
        EXPECT_EQ (ui.boxes.size(), 0) << chosen.getFileName();
    }

    {
        ScriptedUserInteraction ui;
        ui.chooseFile (writeFile ("nothing.tvl", "no data strings here"));
        run ([&] { model->loadPage (&current(), -1); });
        // A file with no data string in it gives exactly one "No Data" box.
        EXPECT_EQ (ui.titles(), juce::StringArray ({ "No Data" }));
    }

    // A container of several pages goes through the questions of the import.
    {
        ScriptedUserInteraction ui;
        ui.answerBox ("Yes");
        // The container names a folder and two files. The scripted "Yes" answers the saving
        // question, and the second file is expected under "From file".
        ui.chooseFile (writeFile ("pack.tvl", "Folder: From file\nFile: one.pge\n" + data + "\nFile: two.pge\n" + data));
        run ([&] { model->loadPage (&current(), -1); });

        EXPECT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Success!" }));
        EXPECT_TRUE (LoadSave::presetsDirectory().getChildFile ("From file/two.pge").existsAsFile());
    }
}

// Reading a data-string file is linear in its size: 10 MB of short lines before the page
// cost at most about ten times what 1 MB did (they once took minutes).
TEST_F (PluginModelCommands, LargeDataStringFilesAreReadInLinearTime)
{
    fillPage (page (1), 6);
    const auto data = LoadSave::convertStringToDatastring (documentOf (page (1)), "txp1");
    double cost[2] {};
    const int sizes[] = { 1, 10 };

    for (int i = 0; i < 2; ++i)
    {
        const int megabytes = sizes[i];
        // Each "x\n" is 2 bytes, so 512 × 1024 lines make 1 MiB per megabyte, with the page's data
        // string after them.
        const auto lines = juce::String::repeatedString ("x\n", megabytes * 512 * 1024);
        const auto file = writeFile ("big " + juce::String (megabytes) + ".tvl", lines + "File: page.pge\n" + data + "\n");
        ASSERT_GE (file.getSize(), megabytes * 1024 * 1024);

        // The least of two reads. The command reads the file on this thread, in the call
        // or from the message loop.
        for (int read = 0; read < 2; ++read)
        {
            // The page is refilled before each read, so every read loads the data string into the
            // same starting page.
            fillPage (current(), 1);
            settle();
            ScriptedUserInteraction ui;
            ui.chooseFile (file);

            const auto start = testenv::threadCpuSeconds();
            run ([&] { model->loadPage (&current(), -1); });
            const auto seconds = testenv::threadCpuSeconds() - start;
            // The lower of the two readings is kept, because it is less affected by other load on
            // the machine.
            cost[i] = read == 0 ? seconds : std::min (cost[i], seconds);

            EXPECT_EQ (current().tags, page (1).tags) << megabytes << " MB";
            EXPECT_EQ (ui.boxes.size(), 0);
        }
    }

    // The 10 MB cost compared with the 1 MB cost must stay below the tenfold limit.
    EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), testenv::tenfoldGrowthLimit)
        << cost[0] << " s for 1 MB, " << cost[1] << " s for 10 MB (thread CPU time)";
}

TEST_F (PluginModelCommands, SavePageAddsTheEndingAndRemembersTheFolder)
{
    fillPage (page (2), 1);
    const auto presets = LoadSave::presetsDirectory();
    ASSERT_TRUE (presets.getChildFile ("Mine").createDirectory().wasOk());

    struct Case
    {
        juce::File chosen;
        juce::File written;
        juce::File nextStart;     // where the next save dialog starts
        // The expected preset name of the saved page; null where the case does not check it.
        const char* presetName;
    };

    // A name without an ending gets ".pge" added, and an upper-case ".PGE" is kept as typed. A
    // file outside the presets folder leaves the next start in the presets folder.
    const Case cases[] = {
        { presets.getChildFile ("Mine/groove"), presets.getChildFile ("Mine/groove.pge"), presets.getChildFile ("Mine/preset.pge"), "Mine/groove" },
        { presets.getChildFile ("groove.PGE"), presets.getChildFile ("groove.PGE"), presets.getChildFile ("preset.pge"), "groove.PGE" },
        { home.getChildFile ("elsewhere.pge"), home.getChildFile ("elsewhere.pge"), presets.getChildFile ("preset.pge"), nullptr },
    };

    juce::File start = presets.getChildFile ("preset.pge");

    for (const auto& c : cases)
    {
        ScriptedUserInteraction ui;
        ui.chooseFile (c.chosen);
        // The list message is expected on the current page, even though page 2 is the one saved.
        MessageRecorder pageMessages (current());

        run ([&] { model->savePage (&page (2), 2); });

        ASSERT_EQ (ui.choosers.size(), 1);
        EXPECT_EQ (ui.choosers[0].request.title, "Save as...");
        EXPECT_EQ (ui.choosers[0].request.filePatterns, "*.pge");
        // Each save dialog starts where the previous case's save left the last folder, beginning
        // with preset.pge in the presets folder.
        EXPECT_EQ (ui.choosers[0].request.initialFileOrDirectory, start);
        EXPECT_NE (ui.choosers[0].request.flags & juce::FileBrowserComponent::saveMode, 0);

        ASSERT_TRUE (c.written.existsAsFile()) << c.written.getFullPathName();
        auto xml = juce::parseXML (c.written);
        ASSERT_NE (xml, nullptr);
        // The presetName attribute is written but empty, the index is the one passed, and lines
        // end with CRLF.
        EXPECT_EQ (xml->getStringAttribute ("presetName", "absent"), "");
        EXPECT_EQ (xml->getIntAttribute ("index"), 2);
        EXPECT_TRUE (c.written.loadFileAsString().contains ("\r\n"));

        // The last presets folder is kept for the next save, whose file is named preset.pge there.
        EXPECT_EQ (LoadSave::lastPresetsDirectory().getChildFile ("preset.pge"), c.nextStart);
        start = c.nextStart;

        if (c.presetName != nullptr)
            EXPECT_EQ (page (2).presetName, juce::String (c.presetName));

        EXPECT_TRUE (pageMessages.waitFor ("thePresetListHasChanged"));
        EXPECT_EQ (pageMessages.count ("thePresetListHasChanged"), 1);
        EXPECT_EQ (ui.boxes.size(), 0);
    }

    // The plain page player has the saved preset in its database at once.
    EXPECT_TRUE (model->tagBrowserDataModel->wasScannedInThisInstance);
    // The relative path with the added ending is in the database right after the save.
    EXPECT_TRUE (model->tagBrowserDataModel->files.contains ("Mine/groove.pge"));
}

// The preset database is a file in the presets folder: a name in it that leads out of the
// folder reads nothing there.
TEST_F (PluginModelCommands, PresetDatabaseNamesOutsideThePresetsFolderAreNotRead)
{
    fillPage (page (5), 2);
    const auto document = model->loadSave->getXmlForPageModel (&page (5), 5, false);
    const auto outside = home.getChildFile ("outside.pge");
    ASSERT_TRUE (document->writeTo (outside));
    ASSERT_TRUE (LoadSave::presetsDirectory().getChildFile ("Keys").createDirectory().wasOk());
    ASSERT_TRUE (document->writeTo (LoadSave::presetsDirectory().getChildFile ("Keys/soft.pge")));

    const auto before = describePage (current());
    const auto relativeOut = outside.getRelativePathFrom (LoadSave::presetsDirectory());
    ASSERT_TRUE (relativeOut.startsWith ("../"));

    const auto keys = LoadSave::presetsDirectory().getChildFile ("Keys").getFullPathName();

    // A relative path out of the folder, the outside file's full path, a path through Keys/.. that
    // leaves the folder, and the relative "Keys/soft.pge": none of these changes the page.
    for (const auto& name : { relativeOut, outside.getFullPathName(), keys + "/../" + relativeOut, juce::String ("Keys/soft.pge") })
    {
        model->tagBrowserDataModel->selectedFile = name;
        model->actionListenerCallback ("newPresetSelected");
        EXPECT_EQ (describePage (current()), before) << name;
    }

    // Only the full path inside the presets folder loads the preset here.
    model->tagBrowserDataModel->selectedFile = keys + "/soft.pge";
    model->actionListenerCallback ("newPresetSelected");
    EXPECT_EQ (current().tags, page (5).tags);
}

TEST_F (PluginModelCommands, OtherFlavoursLeaveTheDatabaseAlone)
{
    makeModel ({ "Tonalyx", "1" });
    ScriptedUserInteraction ui;
    ui.chooseFile (LoadSave::presetsDirectory().getChildFile ("kept"));

    // Flavour "1" writes the file, with its ending added, but does not scan the database or add
    // the file to it.
    run ([&] { model->savePage (&current(), 0); });

    EXPECT_TRUE (LoadSave::presetsDirectory().getChildFile ("kept.pge").existsAsFile());
    EXPECT_FALSE (model->tagBrowserDataModel->wasScannedInThisInstance);
    EXPECT_FALSE (model->tagBrowserDataModel->files.contains ("kept.pge"));
}

TEST_F (PluginModelCommands, SaveThatCannotWriteSaysSo)
{
    const auto blocked = LoadSave::presetsDirectory().getChildFile ("taken.pge");
    // Creating a file inside makes taken.pge a non-empty directory, so the save cannot put a file
    // there.
    ASSERT_TRUE (blocked.getChildFile ("inside").create().wasOk());
    ASSERT_TRUE (blocked.isDirectory());   // a folder that holds files, where the file should go
    current().setPresetName ("Before");

    ScriptedUserInteraction ui;
    ui.chooseFile (blocked);
    MessageRecorder pageMessages (current());
    run ([&] { model->savePage (&current(), 0); });

    // The one "Error" box names the path; the preset name and the preset list stay as they were.
    ASSERT_EQ (ui.titles(), juce::StringArray ({ "Error" }));
    EXPECT_TRUE (ui.boxes[0].message.contains (blocked.getFullPathName()));
    EXPECT_EQ (current().presetName, "Before");
    EXPECT_EQ (pageMessages.count ("thePresetListHasChanged"), 0);
}

// A FIFO whose reader opened it and never reads: "Save page" gives up with the reason
// within the plug-in's limit for devices, and the host's message thread goes on. The
// watchdog's deadline is far beyond that limit.
TEST_F (PluginModelCommands, SavePageIntoAFifoThatIsNeverReadGivesUp)
{
    fillPage (current(), 1);

    // Ten more filled patterns make the document larger than the FIFO's capacity (asserted below),
    // so the write cannot finish in one go.
    for (int slot = 2; slot < 12; ++slot)
        fillPattern (*patternInSlot (current(), slot), slot);

    const auto fifo = home.getChildFile ("held.pge");
    testenv::StalledFifoReader reader (fifo);
    ASSERT_TRUE (reader.isOpen());
    ASSERT_GT (documentOf (current()).getNumBytesAsUTF8(), (size_t) reader.capacity());

    ScriptedUserInteraction ui;
    ui.chooseFile (fifo);

    {
        // The watchdog fails the case only after ten times the device limit, so an ordinary
        // give-up within that limit stays clear of it.
        testenv::HangWatchdog watchdog ("saving a page into a FIFO that is never read", 10 * OutputFile::secondsForADevice);
        run ([&] { model->savePage (&current(), current().index); });
    }

    ASSERT_EQ (ui.titles(), juce::StringArray ({ "Error" }));
    EXPECT_TRUE (ui.boxes[0].message.contains (fifo.getFullPathName())) << ui.boxes[0].message;
    // The box names the FIFO and gives the reason that it does not read.
    EXPECT_TRUE (ui.boxes[0].message.contains ("does not read")) << ui.boxes[0].message;

    struct stat info {};
    // lstat, rather than stat, looks at the path itself, so a regular file put in the FIFO's place
    // would be seen.
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode)) << "the FIFO was replaced";
}

TEST_F (PluginModelCommands, CancelledSaveDoesNothing)
{
    ScriptedUserInteraction ui;
    ui.cancelChooser();
    run ([&] { model->savePage (&current(), 0); });

    // The recursive search finds no file anywhere under the presets folder.
    EXPECT_TRUE (LoadSave::presetsDirectory().findChildFiles (juce::File::findFiles, true).isEmpty());
    EXPECT_EQ (ui.boxes.size(), 0);
}

//==============================================================================
// Pattern files

TEST_F (PluginModelCommands, SaveAndLoadAPattern)
{
    auto* source = patternInSlot (page (1), 0);
    fillPattern (*source, 2);

    ScriptedUserInteraction ui;
    const auto file = LoadSave::patternsDirectory().getChildFile ("riff");
    ui.chooseFile (file);
    run ([&] { model->savePattern (source); });

    ASSERT_EQ (ui.choosers.size(), 1);
    // The save dialog starts with pattern.ptn in the patterns folder and offers only .ptn.
    EXPECT_EQ (ui.choosers[0].request.initialFileOrDirectory, LoadSave::patternsDirectory().getChildFile ("pattern.ptn"));
    EXPECT_EQ (ui.choosers[0].request.filePatterns, "*.ptn");
    // The file is written under the exact chosen name, and no .ptn copy is made.
    ASSERT_TRUE (file.existsAsFile());   // no ending added
    EXPECT_FALSE (file.withFileExtension ("ptn").exists());

    auto* target = patternInSlot (current(), 3);
    // The note length is set before the load so that the load can be seen to keep it.
    target->setNoteLength (48);

    ui.chooseFile (file);
    run ([&] { model->loadPattern (target); });

    ASSERT_EQ (ui.choosers.size(), 2);
    EXPECT_EQ (ui.choosers[1].request.title, "Choose a file to open...");
    // The load dialog opens at the patterns folder itself.
    EXPECT_EQ (ui.choosers[1].request.initialFileOrDirectory, LoadSave::patternsDirectory());
    EXPECT_EQ (stepsOf (*target), stepsOf (*source));
    EXPECT_EQ (target->noteLength, 48);   // steps and length only
    EXPECT_EQ (ui.boxes.size(), 0);
}

TEST_F (PluginModelCommands, RefusedPatternFileLeavesThePattern)
{
    auto* target = patternInSlot (current(), 0);
    settle();
    const auto before = describePattern (*target);
    const int counter = model->internalChangeNumber;

    const std::pair<juce::String, juce::String> cases[] = {
        { "<?xml version=\"1.0\"?>\n<page versionCode=\"3.0\"/>", "File format not compatible." },
        { "<?xml version=\"1.0\"?>\n<pattern versionCode=\"1.1\" index=\"0\" active=\"1\" length=\"9\"/>", newerVersionText },
    };

    for (const auto& [document, reason] : cases)
    {
        ScriptedUserInteraction ui;
        ui.chooseFile (writeFile ("refused.ptn", document));
        run ([&] { model->loadPattern (target); });

        EXPECT_EQ (describePattern (*target), before) << reason;
        EXPECT_EQ (model->internalChangeNumber, counter) << reason;
        ASSERT_EQ (ui.boxes.size(), 1);
        EXPECT_EQ (ui.boxes[0].title, "Attention");
        EXPECT_EQ (ui.boxes[0].message, "Couldn't load file. Reason:\n" + reason);
    }
}

TEST_F (PluginModelCommands, ANewCommandClosesTheDialogBefore)
{
    fillPage (page (1), 0);
    const auto file = writeFile ("late.pge", documentOf (page (1)));
    const auto before = describePage (current());

    ScriptedUserInteraction ui;
    ui.chooseFile (file);     // the answer to the page dialog ...
    ui.cancelChooser();       // ... which the pattern dialog replaces before it closes

    // Both commands are issued before any posted message is delivered, so the second dialog opens
    // while the first is still pending.
    model->loadPage (&current(), -1);
    model->loadPattern (patternInSlot (current(), 0));
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Both choosers were shown, and the answer to the first one loaded nothing.
    EXPECT_EQ (ui.choosers.size(), 2);
    EXPECT_EQ (describePage (current()), before);
}

//==============================================================================
// MIDI converter

TEST_F (PluginModelCommands, ConverterTakesThePatternsStepLength)
{
    // Two bars at 96 ticks per quarter: notes 60 and 62 early, 64 near the end.
    testmidi::Track track;
    // Each note is given as note number, velocity, start tick and end tick.
    track.note (60, 127, 48, 96).note (62, 127, 144, 240).note (64, 127, 700, 760);
    auto& converter = *model->midiConverterModel;
    ASSERT_TRUE (converter.loadMidiFile (testmidi::write (home.getChildFile ("two bars.mid"), { track }), false));
    converter.selectAllNotes();
    converter.setSelectedNotesToCorrespondingTriggerNumbers();
    // The converter rounds an end of 528 to 576, as the assert checks.
    converter.setEndPositionInTicks (528);    // 576
    converter.setStartPositionInTicks (72);
    ASSERT_EQ (converter.endPositionInTicks, 576);
    ASSERT_EQ (converter.startPositionInTicks, 72);
    settle();

    auto* pattern = patternInSlot (current(), 0);
    // A note length of 48 ticks becomes the converter's ticks per step.
    pattern->setNoteLength (48);
    const auto original = stepsOf (*pattern);

    int dialogShown = 0;
    model->editorHooks.showMidiConverterDialog = [&] { ++dialogShown; };
    MessageRecorder messages (converter);

    // Opening sends two messages, first for the start and then for the step length; the wait stops
    // once both have arrived.
    model->showMidiConverterComponent (pattern);
    EXPECT_TRUE (testenv::pumpUntil ([&] { return messages.messages.size() >= 2; }));

    EXPECT_EQ (converter.patternModel, pattern);
    // The pattern's steps before opening are kept, so that a cancel can restore them.
    EXPECT_EQ (converter.patternStringForCancel, original);
    EXPECT_EQ (converter.ticksPerStep, 48);
    // With steps of 48, (576 − 48) / 48 gives the 11 steps of the expected string below.
    EXPECT_EQ (converter.startPositionInTicks, 48);   // 72 + 23 = 95, less 95 mod 48
    EXPECT_EQ (converter.endPositionInTicks, 576);    // the nearest boundary, no steps added
    EXPECT_EQ (messages.messages.joinIntoString (" "), "mcmSetStartPositionInTicks mcgmSetTicksPerStep");
    EXPECT_EQ (dialogShown, 1);
    // Steps 1 to 11 of eighth notes: 60 on 1 to 2, 62 on 3 to 5; 64 starts past the window.
    EXPECT_EQ (stepsOf (*pattern), "0|#|2|-|#|-|-|-|-|-|-");

    // The same step length again moves nothing.
    messages.messages.clear();
    model->showMidiConverterComponent (pattern);
    // A fixed pump, because no message is expected to end a wait.
    MessageRecorder::pump();   // a fixed time: no message comes
    EXPECT_EQ (converter.startPositionInTicks, 48);
    EXPECT_EQ (converter.endPositionInTicks, 576);
    EXPECT_TRUE (messages.messages.isEmpty()) << messages.messages.joinIntoString (" ");
    // The dialog is still shown on each call.
    EXPECT_EQ (dialogShown, 2);

    // A half-note step on a window of four sixteenths from the middle: the start cannot
    // keep four steps before the end and goes to 0, not below.
    converter.setTicksPerStep (24);
    converter.setEndPositionInTicks (432);    // 480
    converter.setStartPositionInTicks (384);
    ASSERT_EQ (converter.startPositionInTicks, 384);
    ASSERT_EQ (converter.endPositionInTicks, 480);

    auto* halfNotes = patternInSlot (current(), 1);
    // A note length of 192 ticks is used as the step length for this pattern.
    halfNotes->setNoteLength (192);
    model->showMidiConverterComponent (halfNotes);

    EXPECT_EQ (converter.startPositionInTicks, 0);
    // Four steps of 192 from 0 end at 768, the four steps shown in the string below.
    EXPECT_EQ (converter.endPositionInTicks, 768);
    EXPECT_EQ (stepsOf (*halfNotes), "0|2|#|-");
}

TEST_F (PluginModelCommands, WithoutADialogTheConverterLeavesThePatternAlone)
{
    auto& converter = *model->midiConverterModel;
    auto* pattern = patternInSlot (current(), 0);
    pattern->setFromPatternString ("0|1|2|3");
    pattern->setNoteLength (48);

    // A loaded file with every note in the group: opening would write it into the pattern.
    testmidi::Track track;
    track.note (60, 100, 0, 48).note (64, 100, 96, 144);
    const auto file = testmidi::write (home.getChildFile ("a.mid"), { track });
    ASSERT_TRUE (converter.loadMidiFile (file, false));
    converter.selectAllNotes();
    // The converted group differs from the pattern, so any write into the pattern would show.
    ASSERT_NE (converter.getPatternStringForGroupId (0), stepsOf (*pattern));

    // Without a dialog hook, opening the converter must not take the pattern.
    model->editorHooks.showMidiConverterDialog = nullptr;
    model->showMidiConverterComponent (pattern);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (converter.patternModel, nullptr);
    // The step length stays at 24 instead of taking the pattern's 48, and the pattern keeps its
    // steps.
    EXPECT_EQ (converter.ticksPerStep, 24);
    EXPECT_EQ (stepsOf (*pattern), "0|1|2|3");
}

TEST_F (PluginModelCommands, GeneratorImportsDataStringFilesWithoutAPage)
{
    // Flavour "2" is rebuilt, and the data strings are made with the "emp1" tag.
    makeModel ({ "Tonalyx", "2" });
    fillPage (page (1), 2);
    const auto data = LoadSave::convertStringToDatastring (documentOf (page (1)), "emp1");
    settle();
    const auto before = describePage (current());

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    ui.chooseFile (writeFile ("two.tvl", "File: x.pge\n" + data + "\nFile: y.pge\n" + data));
    // Passing a null page makes the chooser offer only .tvl files; the two-file container is saved
    // as presets after the "Yes" answer.
    run ([&] { model->loadPage (nullptr, -1); });

    ASSERT_EQ (ui.choosers.size(), 1);
    EXPECT_EQ (ui.choosers[0].request.filePatterns, "*.tvl");
    EXPECT_TRUE (LoadSave::presetsDirectory().getChildFile ("y.pge").existsAsFile());
    EXPECT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Success!" }));

    // A single page goes into a scratch page of its own, not into the plug-in's pages;
    // the scratch page takes its patterns along when it goes.
    const auto registered = model->patternRegistry.size();
    for (int i = 0; i < 3; ++i)
    {
        ui.chooseFile (writeFile ("one.tvl", data));
        run ([&] { model->loadPage (nullptr, -1); });
    }
    EXPECT_EQ (describePage (current()), before);
    // After three single-page loads, the registry is back at its size before them and the current
    // page is unchanged.
    EXPECT_EQ (model->patternRegistry.size(), registered);
}
