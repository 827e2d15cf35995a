/*
 * Checks LoadSave::handleTvlString, which takes pasted text holding page data strings. A single
 * entry is loaded into the given page. Several entries are saved as preset files after asking the
 * user. Every dialog and file chooser goes through ScriptedUserInteraction: its queued answers
 * (answerBox, closeBox, chooseFile, cancelChooser) are used in the order the code asks, and the
 * tests inspect the boxes and choosers it records. Page 11 serves as a scratch page that fillPage
 * seeds and documentOf turns into the XML a data string carries. Later groups cover refused and
 * hostile input, targets leading outside the presets folder, the size cap, and which page type ids
 * each build accepts.
 */
#include <gtest/gtest.h>

#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "storage/PageFixtures.h"
#include "support/HostileXml.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

using namespace pagefixtures;
using testenv::MessageRecorder;
using testenv::ScriptedUserInteraction;

namespace
{
// Dialog texts compared as whole strings, so any change of wording in the import shows up here.
const char* const savingQuestion = "Several files were found inside the container. Save all these files to disc?";
const char* const overwriteQuestion = "At least one file was found that already exists. What should we do?";
const char* const successText = "You can find the new files in the preset list now.";

// Resolves a path relative to the presets folder; the import's "Folder:" lines are expected to
// become subfolders of that folder.
juce::File preset (const juce::String& relativePath)
{
    return LoadSave::presetsDirectory().getChildFile (relativePath);
}
}

class LoadSaveImport : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        // Built with build id "0", which the type checks at the end show accepts only txp1 page
        // strings.
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "0" });
        // A fixed clock with construction set 20000 ms earlier makes the model appear 20 s old
        // whenever it asks for the time.
        model->clock = [] { return 1.0e6; };
        model->constructionTimeMs = 1.0e6 - 20000.0;   // the host hears of changes
    }

    static bool writeOld (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = preset (relativePath);
        // Makes any missing parent folder first; createDirectory also succeeds for a folder that
        // already exists, so several calls for the same folder all pass.
        return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
    }

    void TearDown() override
    {
        // The model is released before the base fixture removes its documents folder.
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    PageModel& page (int i) { return *model->pages[i]; }

    // The XML text that a page's data string wraps; comparing it before and after a call shows
    // whether the page changed at all.
    juce::String documentOf (PageModel& p) { return model->loadSave->getXmlForPageModel (&p, p.index, true)->toString(); }

    // A page data string of a page filled with seed.
    juce::String pageData (int seed, const juce::String& typeId = "txp1")
    {
        // Always reuses page 11, so each call overwrites whatever an earlier pageData left there.
        fillPage (page (11), seed);
        return LoadSave::convertStringToDatastring (documentOf (page (11)), typeId);
    }

    // A container of page data strings saved under the given names in "Imported".
    juce::String container (const juce::StringArray& names)
    {
        juce::String text ("Folder: Imported\n");
        // Entry i is filled with seed i. For { "a.pge", "b.pge" }, a gets seed 0 and b gets seed
        // 1, which NewFilesAreWrittenAndAnnounced rebuilds to compare against.
        for (int i = 0; i < names.size(); ++i)
            text << "File: " << names[i] << "\n" << pageData (i) << "\n";
        return text;
    }

    std::unique_ptr<PluginModel> model;
};

//==============================================================================
// One page

TEST_F (LoadSaveImport, PastedPageLoadsIntoThePageButKeepsItsSettingsAndChannels)
{
    ScriptedUserInteraction ui;
    fillPage (page (1), 3);

    // Blanks and line breaks anywhere, as a mail program might leave them.
    auto text = LoadSave::convertStringToDatastring (documentOf (page (1)), "txp1");
    // Splits the data string at characters 30 and 61, puts blanks, line breaks and leading words
    // around the pieces, and expects the load to find the data all the same.
    text = "  Look at this:\n" + text.substring (0, 30) + "\n " + text.substring (30, 61) + "\n\n" + text.substring (61) + "\n";

    auto& target = page (2);
    // Swing, preset name and the channel of slot 0 are set to values the load must leave in place.
    target.setSwing (0.7);
    target.setPresetName ("Mine");
    auto* targetPattern = patternInSlot (target, 0);
    targetPattern->setChannel (3);

    LoadSave::handleTvlString (&target, text, true);

    EXPECT_EQ (ui.boxes.size(), 0);
    // The page-wide trigger type and tags are taken from the pasted page, while the next three
    // checks show that swing, name and channel were kept.
    EXPECT_EQ (target.patternTriggerType, page (1).patternTriggerType);
    EXPECT_EQ (target.tags, page (1).tags);
    EXPECT_EQ (target.swing, 0.7);
    EXPECT_EQ (target.presetName, "Mine");
    EXPECT_EQ (targetPattern->channel, 3);
    EXPECT_EQ (targetPattern->getPatternStringForArea (0, targetPattern->length),
               patternInSlot (page (1), 0)->getPatternStringForArea (0, patternInSlot (page (1), 0)->length));
    EXPECT_EQ (targetPattern->noteLength, patternInSlot (page (1), 0)->noteLength);
}

TEST_F (LoadSaveImport, ContainerWithOneEntryLoadsIntoThePageAndSavesNothing)
{
    ScriptedUserInteraction ui;
    // A container holding a single File entry is treated like one pasted page: it is loaded,
    // nothing is asked and no Imported folder is made.
    const auto text = "Folder: Imported\nFile: only.pge\n" + pageData (5);

    LoadSave::handleTvlString (&page (0), text, true);

    EXPECT_EQ (ui.boxes.size(), 0);
    EXPECT_EQ (page (0).tags, "piano,soft");
    EXPECT_FALSE (preset ("Imported").exists());
}

TEST_F (LoadSaveImport, TextWithoutAcceptedPageSaysNoData)
{
    const auto good = pageData (1);
    // check is the two characters right after the first underscore. They are replaced with "00",
    // or with "01" if they already were "00", so the string differs from a valid one only there.
    const auto check = good.fromFirstOccurrenceOf ("_", false, false).substring (0, 2);
    const auto badCheck = good.replaceFirstOccurrenceOf ("_" + check, check == "00" ? "_01" : "_00");

    const std::pair<const char*, juce::String> cases[] = {
        { "empty text", {} },
        { "plain words", "hello there" },
        { "other identity's page", pageData (1, "emp1") },
        { "chord progression", LoadSave::convertStringToDatastring ("C|F|G", "cps1") },
        { "wrong check", badCheck },
    };

    for (const auto& [what, text] : cases)
    {
        // Each case runs with reporting on and off. The page stays the same either way, and only
        // the reporting run shows the single "No Data" box.
        for (bool report : { true, false })
        {
            ScriptedUserInteraction ui;
            const auto before = documentOf (page (0));

            LoadSave::handleTvlString (&page (0), text, report);

            EXPECT_EQ (documentOf (page (0)), before) << what;

            if (! report)
            {
                EXPECT_EQ (ui.boxes.size(), 0) << what;
                continue;
            }

            ASSERT_EQ (ui.boxes.size(), 1) << what;
            EXPECT_EQ (ui.boxes[0].kind, "message");
            EXPECT_EQ (ui.boxes[0].title, "No Data");
            EXPECT_EQ (ui.boxes[0].message, "Sorry, no compatible data was found.");
            EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ({ "OK" }));
        }
    }
}

TEST_F (LoadSaveImport, HostilePagesAreRefusedQuickly)
{
    // Each named hostile document is wrapped as a txp1 data string; the load has to return under
    // endsWithoutHanging and leave page 0 as it was.
    for (const auto& d : hostilexml::documents ("page"))
    {
        ScriptedUserInteraction ui;
        const auto before = documentOf (page (0));
        const auto text = LoadSave::convertStringToDatastring (d.text, "txp1");

        hostilexml::endsWithoutHanging (d.name, [&] { LoadSave::handleTvlString (&page (0), text, true); });

        EXPECT_EQ (documentOf (page (0)), before) << d.name;
    }
}

TEST_F (LoadSaveImport, RefusedPageLeavesThePageAndSaysWhy)
{
    // A pattern element as the root and a page with a newer versionCode each get their own reason,
    // after the fixed "Couldn't load the data" lead-in.
    const std::pair<const char*, const char*> cases[] = {
        { "<pattern versionCode=\"1.0\" index=\"0\" active=\"1\" length=\"2\"/>", "File format not compatible." },
        { "<page versionCode=\"9.0\" patternTriggerType=\"0\"/>",
          "The file was saved with a newer version. Please do an update to be able to load the file." },
    };

    fillPage (page (0), 2);
    // The change counter must not move either, so a refused page leaves the model as if nothing
    // had arrived.
    const int counter = model->internalChangeNumber;
    const auto before = documentOf (page (0));

    for (const auto& [document, reason] : cases)
    {
        for (bool report : { true, false })
        {
            ScriptedUserInteraction ui;
            LoadSave::handleTvlString (&page (0), LoadSave::convertStringToDatastring (document, "txp1"), report);

            EXPECT_EQ (documentOf (page (0)), before) << document;
            EXPECT_EQ (model->internalChangeNumber, counter) << document;

            if (! report)
            {
                EXPECT_EQ (ui.boxes.size(), 0);
                continue;
            }

            ASSERT_EQ (ui.boxes.size(), 1);
            EXPECT_EQ (ui.boxes[0].title, "Error");
            EXPECT_EQ (ui.boxes[0].message, "Couldn't load the data. Reason:\n" + juce::String (reason));
        }
    }

    // A data string whose text is no XML passes without a word.
    ScriptedUserInteraction ui;
    LoadSave::handleTvlString (&page (0), LoadSave::convertStringToDatastring ("just text", "txp1"), true);
    EXPECT_EQ (ui.boxes.size(), 0);
    EXPECT_EQ (documentOf (page (0)), before);
}

TEST_F (LoadSaveImport, PasteThroughTheClipboard)
{
    ScriptedUserInteraction ui;
    fillPage (page (4), 7);

    // What the page header's "Copy to clipboard" and "Paste from clipboard" pass on.
    UserInteraction::get().copyTextToClipboard (LoadSave::convertStringToDatastring (documentOf (page (4)), "txp1"));
    LoadSave::handleTvlString (&page (5), UserInteraction::get().getTextFromClipboard(), true);

    EXPECT_EQ (ui.boxes.size(), 0);
    // Compares three slots, including slot 29 far from the start, between the copied page and the
    // page pasted into.
    for (int slot : { 0, 1, 29 })
        EXPECT_EQ (patternInSlot (page (5), slot)->getPatternStringForArea (0, patternInSlot (page (5), slot)->length),
                   patternInSlot (page (4), slot)->getPatternStringForArea (0, patternInSlot (page (4), slot)->length))
            << slot;
}

//==============================================================================
// Several pages

TEST_F (LoadSaveImport, NoToTheFirstQuestionWritesNothing)
{
    // Closing the box counts the same as answering No: both end after the one question, and no
    // Imported folder is created.
    for (bool close : { false, true })
    {
        ScriptedUserInteraction ui;
        if (close)
            ui.closeBox();
        else
            ui.answerBox ("No");

        LoadSave::handleTvlString (&page (0), container ({ "a.pge", "b.pge" }), true);

        ASSERT_EQ (ui.boxes.size(), 1);
        EXPECT_EQ (ui.boxes[0].title, "Saving files");
        EXPECT_EQ (ui.boxes[0].message, savingQuestion);
        EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ({ "Yes", "No" }));
        EXPECT_TRUE (ui.boxes[0].modal);
        EXPECT_FALSE (preset ("Imported").exists());
    }
}

TEST_F (LoadSaveImport, NewFilesAreWrittenAndAnnounced)
{
    // deeper/b.pge needs a subfolder of Imported, which the import creates.
    const auto text = container ({ "a.pge", "deeper/b.pge" });
    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    MessageRecorder pageMessages (*model->getCurrentPage());
    // Messages already queued are delivered and cleared first, so the later count sees only the
    // import's own announcement.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    pageMessages.messages.clear();
    const int counter = model->internalChangeNumber;

    // Read the report-free way too: the questions and the result still show.
    LoadSave::handleTvlString (&page (3), text, false);

    // Each file is compared with page 11 refilled with the seed that container gave it: 0 for a, 1
    // for b.
    for (auto [name, seed] : { std::pair<const char*, int> { "Imported/a.pge", 0 }, { "Imported/deeper/b.pge", 1 } })
    {
        fillPage (page (11), seed);
        const auto file = preset (name);
        ASSERT_TRUE (file.existsAsFile()) << name;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (bytes.toString(), documentOf (page (11))) << name;          // UTF-8 with "\r\n", no BOM
        EXPECT_TRUE (bytes.toString().startsWith ("<?xml")) << name;
    }

    ASSERT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Success!" }));
    EXPECT_EQ (ui.lastBox()->message, successText);
    EXPECT_EQ (ui.lastBox()->buttons, juce::StringArray ({ "OK" }));

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (pageMessages.count ("thePresetListHasChanged"), 1);
    // The change counter moves here, unlike with a refused single page.
    EXPECT_NE (model->internalChangeNumber, counter);
    EXPECT_EQ (page (3).tags, "");   // the page is not what an import of several files fills
}

TEST_F (LoadSaveImport, AlwaysOverwriteAsksOnce)
{
    for (auto* name : { "a.pge", "b.pge", "c.pge" })
        ASSERT_TRUE (writeOld ("Imported/" + juce::String (name), "old"));

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    ui.answerBox ("Always overwrite");

    // Three of the four targets exist. One "Always overwrite" answer covers all three, and the new
    // d.pge is written without a question.
    LoadSave::handleTvlString (&page (0), container ({ "a.pge", "b.pge", "c.pge", "d.pge" }), true);

    ASSERT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Overwriting files", "Success!" }));
    EXPECT_EQ (ui.boxes[1].message, overwriteQuestion);
    EXPECT_EQ (ui.boxes[1].buttons, juce::StringArray ({ "Always overwrite", "Never overwrite", "Ask me for each file" }));

    for (auto* name : { "a.pge", "b.pge", "c.pge", "d.pge" })
        EXPECT_TRUE (preset ("Imported").getChildFile (name).loadFileAsString().startsWith ("<?xml")) << name;
}

TEST_F (LoadSaveImport, NeverOverwriteKeepsExistingFiles)
{
    ASSERT_TRUE (writeOld ("Imported/a.pge", "old"));
    ASSERT_TRUE (writeOld ("Imported/c.pge", "old too"));

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    ui.answerBox ("Never overwrite");

    LoadSave::handleTvlString (&page (0), container ({ "a.pge", "b.pge", "c.pge" }), true);

    // The existing a and c keep their old text; only b, which was new, is written.
    EXPECT_EQ (preset ("Imported/a.pge").loadFileAsString(), "old");
    EXPECT_EQ (preset ("Imported/c.pge").loadFileAsString(), "old too");
    EXPECT_TRUE (preset ("Imported/b.pge").loadFileAsString().startsWith ("<?xml"));
    EXPECT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Overwriting files", "Success!" }));
}

TEST_F (LoadSaveImport, AskForEachFileOpensTheSaveDialog)
{
    for (auto* name : { "a.pge", "b.pge", "c.pge" })
        ASSERT_TRUE (writeOld ("Imported/" + juce::String (name), "old"));

    const auto elsewhere = home.getChildFile ("chosen");

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    ui.answerBox ("Ask me for each file");
    ui.chooseFile (preset ("Imported/a.pge"));             // the same file: replaced
    ui.cancelChooser();                                    // b skipped
    ui.chooseFile (elsewhere.getChildFile ("riff.txt"));   // another extension: written as riff.pge

    // new.pge does not exist yet, so it is written without a chooser. The three choosers come for
    // a, b and c in container order and use the three queued answers in turn.
    LoadSave::handleTvlString (&page (0), container ({ "a.pge", "b.pge", "new.pge", "c.pge" }), true);

    ASSERT_EQ (ui.choosers.size(), 3);   // one for each existing target, none for the new file
    for (const auto& chooser : ui.choosers)
    {
        EXPECT_TRUE (chooser.modal);
        EXPECT_EQ (chooser.request.title, "Overwrite file");
        EXPECT_EQ (chooser.request.filePatterns, "*.pge");
        EXPECT_FALSE (chooser.request.useNativeDialog);
        EXPECT_NE (chooser.request.flags & juce::FileBrowserComponent::saveMode, 0);
        EXPECT_NE (chooser.request.flags & juce::FileBrowserComponent::canSelectFiles, 0);
        EXPECT_NE (chooser.request.flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    }
    // Each chooser opens on the existing file it asks about.
    EXPECT_EQ (ui.choosers[0].request.initialFileOrDirectory, preset ("Imported/a.pge"));
    EXPECT_EQ (ui.choosers[1].request.initialFileOrDirectory, preset ("Imported/b.pge"));
    EXPECT_EQ (ui.choosers[2].request.initialFileOrDirectory, preset ("Imported/c.pge"));

    EXPECT_TRUE (preset ("Imported/a.pge").loadFileAsString().startsWith ("<?xml"));
    EXPECT_EQ (preset ("Imported/b.pge").loadFileAsString(), "old");
    EXPECT_TRUE (preset ("Imported/new.pge").existsAsFile());
    // c's content went to riff.pge in the chosen folder instead, so c itself keeps "old".
    EXPECT_EQ (preset ("Imported/c.pge").loadFileAsString(), "old");
    EXPECT_TRUE (elsewhere.getChildFile ("riff.pge").loadFileAsString().startsWith ("<?xml"));
    EXPECT_FALSE (elsewhere.getChildFile ("riff.txt").exists());

    EXPECT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Overwriting files", "Success!" }));
}

TEST_F (LoadSaveImport, ChosenNameWithAnotherExtensionNeverReplacesAFileUnasked)
{
    ASSERT_TRUE (writeOld ("Imported/a.pge", "old"));
    const auto elsewhere = home.getChildFile ("chosen");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    // riff.pge already exists, but the chooser only confirmed riff.txt, so switching to the .pge
    // extension would replace a file the user was never asked about.
    ASSERT_TRUE (elsewhere.getChildFile ("riff.pge").replaceWithText ("keep me"));

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    ui.answerBox ("Ask me for each file");
    ui.chooseFile (elsewhere.getChildFile ("riff.txt"));   // the dialog only asked about riff.txt

    LoadSave::handleTvlString (&page (0), container ({ "a.pge", "b.pge" }), true);

    // The existing riff.pge is kept and named in an error box, while b.pge, which was new, is
    // still written.
    EXPECT_EQ (elsewhere.getChildFile ("riff.pge").loadFileAsString(), "keep me");
    EXPECT_EQ (ui.lastBox()->title, "Error");
    EXPECT_TRUE (ui.lastBox()->message.contains (elsewhere.getChildFile ("riff.pge").getFullPathName()));
    EXPECT_TRUE (preset ("Imported/b.pge").existsAsFile());
}

TEST_F (LoadSaveImport, EntriesWithoutNamesAddNewFilesEachTime)
{
    for (int round = 1; round <= 2; ++round)
    {
        ScriptedUserInteraction ui;
        ui.answerBox ("Yes");
        // Entries without File lines go into the presets root under names made only of lowercase
        // hex digits. A second round adds two more files rather than replacing them, so the count
        // is 2 and then 4.
        LoadSave::handleTvlString (&page (0), pageData (1) + "\n" + pageData (2) + "\n", true);

        const auto files = LoadSave::presetsDirectory().findChildFiles (juce::File::findFiles, false, "*.pge");
        EXPECT_EQ (files.size(), 2 * round);
        for (const auto& f : files)
            EXPECT_TRUE (f.getFileNameWithoutExtension().containsOnly ("0123456789abcdef")) << f.getFileName();
        EXPECT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Success!" }));
    }
}

TEST_F (LoadSaveImport, AnnouncedAndSuccessfulAlsoWhenEverythingWasSkipped)
{
    // Even when "Never overwrite" skips both files, Success! still shows and the preset list
    // change is announced once.
    ASSERT_TRUE (writeOld ("Imported/a.pge", "old"));
    ASSERT_TRUE (writeOld ("Imported/b.pge", "old"));

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    ui.answerBox ("Never overwrite");
    MessageRecorder pageMessages (*model->getCurrentPage());

    LoadSave::handleTvlString (&page (0), container ({ "a.pge", "b.pge" }), true);

    EXPECT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Overwriting files", "Success!" }));
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (pageMessages.count ("thePresetListHasChanged"), 1);
}

//==============================================================================
// Outside input

TEST_F (LoadSaveImport, EntriesThatLeadOutOfThePresetsFolderAreNeverWritten)
{
    const auto outside = home.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("victim.pge").replaceWithText ("precious"));

    // A folder link and a file link inside the presets folder that point outside it.
    ASSERT_TRUE (outside.createSymbolicLink (preset ("linked folder"), true));
    // createSymbolicLink is called on the target and given the link to make, so both links sit
    // inside presets but lead to the outside folder.
    ASSERT_TRUE (outside.getChildFile ("victim.pge").createSymbolicLink (preset ("link.pge"), true));

    juce::String text;
    // Five entries: an absolute path, a folder that climbs with "../", a folder link, a file link,
    // and one plain entry. Only the last may be written.
    text << "File: " << outside.getChildFile ("absolute.pge").getFullPathName() << "\n" << pageData (2) << "\n"
         << "Folder: ../\nFile: escaped.pge\n" << pageData (1) << "\n"
         << "Folder: linked folder\nFile: through.pge\n" << pageData (3) << "\n"
         << "Folder: .\nFile: link.pge\n" << pageData (4) << "\n"
         << "Folder: .\nFile: fine.pge\n" << pageData (5) << "\n";

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    // "Always overwrite" is queued so that the existing link.pge is not held back by the overwrite
    // question, only by the path check.
    ui.answerBox ("Always overwrite");

    LoadSave::handleTvlString (&page (0), text, true);

    EXPECT_EQ (outside.getChildFile ("victim.pge").loadFileAsString(), "precious");
    EXPECT_FALSE (outside.getChildFile ("through.pge").exists());
    EXPECT_FALSE (outside.getChildFile ("absolute.pge").exists());
    EXPECT_FALSE (home.getChildFile ("Documents/Tavernel/Tonalyx/escaped.pge").exists());
    EXPECT_TRUE (preset ("fine.pge").existsAsFile());

    // The user learns which files were not saved; no "Success!".
    EXPECT_FALSE (ui.titles().contains ("Success!"));
    const auto* last = ui.lastBox();
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->title, "Error");
    // The error names the paths of the links inside presets, not their targets outside.
    EXPECT_TRUE (last->message.contains (preset ("linked folder/through.pge").getFullPathName())) << last->message;
    EXPECT_TRUE (last->message.contains (preset ("link.pge").getFullPathName())) << last->message;
    EXPECT_FALSE (last->message.contains ("fine.pge"));
}

TEST_F (LoadSaveImport, FilesThatCannotBeWrittenAreNamed)
{
    ASSERT_TRUE (preset ("Imported/b.pge").createDirectory().wasOk());   // a folder of the target's name

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");

    LoadSave::handleTvlString (&page (0), container ({ "a.pge", "b.pge", "c.pge" }), true);

    EXPECT_TRUE (preset ("Imported/a.pge").existsAsFile());
    EXPECT_TRUE (preset ("Imported/c.pge").existsAsFile());
    // A failed write replaces Success! with Error, and only the paths that failed are listed.
    ASSERT_EQ (ui.titles(), juce::StringArray ({ "Saving files", "Error" }));
    EXPECT_TRUE (ui.lastBox()->message.contains (preset ("Imported/b.pge").getFullPathName()));
    EXPECT_FALSE (ui.lastBox()->message.contains ("a.pge"));
}

TEST_F (LoadSaveImport, InflationStopsAtTheSizeCap)
{
    // One byte over maxDocumentBytes, wrapped as a data string; big.pge must be refused while the
    // small entry after it is still saved.
    const juce::String huge = juce::String::repeatedString ("a", LoadSave::maxDocumentBytes + 1);
    juce::String text;
    text << "File: big.pge\n" << LoadSave::convertStringToDatastring (huge, "txp1") << "\n"
         << "File: small.pge\n" << pageData (1) << "\n";

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");
    LoadSave::handleTvlString (&page (0), text, true);

    EXPECT_FALSE (preset ("big.pge").exists());
    EXPECT_TRUE (preset ("small.pge").existsAsFile());
    EXPECT_EQ (ui.lastBox()->title, "Error");
    EXPECT_TRUE (ui.lastBox()->message.contains ("big.pge"));
}

//==============================================================================
TEST (LoadSaveImportTypes, AcceptedTypesFollowIdentityAndFlavour)
{
    // Build ids "0" and "1" of the first identity accept only txp1, build "2" and the second
    // identity also accept emp1, and the third identity gets a list holding only theType.
    EXPECT_EQ (LoadSave::getAcceptedPageTypeIds ({ "Tonalyx", "1" }), juce::StringArray ({ "txp1" }));
    EXPECT_EQ (LoadSave::getAcceptedPageTypeIds ({ "Tonalyx", "0" }), juce::StringArray ({ "txp1" }));
    EXPECT_EQ (LoadSave::getAcceptedPageTypeIds ({ "Embrosa", "0" }), juce::StringArray ({ "emp1", "txp1" }));
    EXPECT_EQ (LoadSave::getAcceptedPageTypeIds ({ "Tonalyx", "2" }), juce::StringArray ({ "emp1", "txp1" }));
    EXPECT_EQ (LoadSave::getAcceptedPageTypeIds ({ "Zindo", "1" }), juce::StringArray ({ "theType" }));
}

TEST_F (LoadSaveImport, GeneratorFlavourTakesBothPageTypesAndAsksForAReload)
{
    model.reset();
    // Rebuilt with build id "2", which accepts emp1 as well as txp1, so both entries below are
    // saved. pageData now fills page 11 of this new model.
    model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });

    ScriptedUserInteraction ui;
    ui.answerBox ("Yes");

    juce::String text;
    text << "File: e.pge\n" << pageData (1, "emp1") << "\nFile: t.pge\n" << pageData (2, "txp1") << "\n";
    LoadSave::handleTvlString (&page (0), text, true);

    EXPECT_TRUE (preset ("e.pge").existsAsFile());
    EXPECT_TRUE (preset ("t.pge").existsAsFile());
    // After a successful save, this build asks for a plug-in reload instead of pointing to the
    // preset list.
    ASSERT_EQ (ui.lastBox()->title, "Success!");
    EXPECT_EQ (ui.lastBox()->message, "Please reload the plug-in to work with the new presets.");
}
