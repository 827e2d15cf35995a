/*
 * Drives the presets view of a real plugin model over a fresh documents folder. Four presets are
 * written from the current page with different tags and scanned into the tag database before the
 * view is built, and the browser's clock is replaced by a field that tests move forward. Tests
 * click rows, toggle tags, type search text and send package, tag-data and rescan messages,
 * delivering posted messages after each action. They then check the database fields, the counted
 * messages, the tags left on the current page and the bounds and pixels of the browser's children.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "library/TagBrowserDataModel.h"
#include "model/PageModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "library/PackageZipSupport.h"
#include "support/ViewHarness.h"
#include "ui/mainscreen/MainScreenPresetsComponent.h"
#include "ui/presets/PresetCover.h"
#include "ui/presets/TagBrowserComponent.h"
#include "ui/presets/ToggleButtonPropertyComponent.h"

using testenv::MessageRecorder;
using namespace viewharness;

namespace
{
// The name given here comes back as the prefix of the progress title that the rescan and import
// tests expect.
const BuildConfig player { "Tonalyx", "0" };

// The presets view of a page-player instance over four presets, each with its own page
// tags so that the current page tells which one was loaded last.
class TagBrowser : public FreshDocumentsFolder
{
protected:
    // Order matters: the fresh folder comes first, then the model, the presets, a blocking scan,
    // and the view last, so that the view is built over a database that is already filled.
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        model = std::make_unique<PluginModel> (player);

        writePreset ("Calm/alpha.pge", "Mood:Calm,Speed:Slow");
        writePreset ("Calm/beta.pge", "Mood:Calm,Speed:Fast");
        writePreset ("Drive/gamma.pge", "Mood:Drive,Speed:Fast");
        writePreset ("delta.pge", "Speed:Slow");
        // Each writePreset leaves its tags on the page, so without this the page would already
        // hold "Speed:Slow" from delta.pge, and loading delta could not be told apart from loading
        // nothing.
        model->getCurrentPage()->setTags ("");

        database().scanBaseDirectoryNonThreaded (nullptr);
        database().wasScannedInThisInstance = true;   // the presets page would scan again
        // Messages posted by the scan are delivered here, before any view exists to receive them.
        EXPECT_TRUE (testenv::deliverPostedMessages());

        view = std::make_unique<MainScreenPresetsComponent> (model.get());
        // At 1100 by 610 the browser gets the bounds (22, 10, 1056, 590) that the layout test
        // checks.
        view->setSize (1100, 610);
        view->setVisible (true);   // hit tests skip hidden components
        // Every gate decision now reads nowMs, so a test moves time by adding to it; the fixture
        // outlives the view, so the captured this stays valid.
        browser().clock = [this] { return nowMs; };
    }

    void TearDown() override
    {
        // The view goes first because it was built over the model's raw pointer, and messages
        // posted while it is torn down are delivered while the model still exists.
        view.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    TagBrowserDataModel& database() { return *model->tagBrowserDataModel; }

    TagBrowserComponent& browser()
    {
        // The browser is looked up by component ID on every call, so each helper sees the child
        // the view currently holds.
        auto* b = dynamic_cast<TagBrowserComponent*> (view->findChildWithID ("tagBrowser"));
        EXPECT_NE (b, nullptr);
        return *b;
    }

    juce::File presets() const { return LoadSave::presetsDirectory(); }
    // Joined with "/" so that the result has the form used by displayedFiles and selectedFile,
    // which rowOf and the equality checks rely on.
    juce::String fullPath (const juce::String& relative) const { return presets().getFullPathName() + "/" + relative; }

    // A preset is a saved copy of the current page, so its tags are whatever the page carries when
    // it is written; an ASSERT failing here ends only this helper, not the calling test.
    void writePreset (const juce::String& relative, const juce::String& tags)
    {
        auto* page = model->getCurrentPage();
        page->setTags (tags);
        const auto file = presets().getChildFile (relative);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (model->loadSave->getXmlForPageModel (page, 0, false)->writeTo (file));
    }

    juce::StringArray listed()
    {
        juce::StringArray names;
        for (const auto& f : browser().displayedFiles)
            names.add (database().getStringWithoutBaseDirectory (f));
        return names;
    }

    // Returns -1 when the preset is not displayed, for example when a filter has hidden it.
    int rowOf (const juce::String& relative) { return browser().displayedFiles.indexOf (fullPath (relative)); }

    // The component that draws a row of the list.
    juce::Component* rowComponent (const juce::String& relative)
    {
        auto& list = browser().presetList;
        const int row = rowOf (relative);
        // The hit test looks at x = 50 on the vertical centre of the row, in the list's own
        // coordinates, so it lands on the component drawing that row; a missing row gives nullptr.
        auto* c = row >= 0 ? list.getComponentAt (50, list.getRowPosition (row, false).getCentreY()) : nullptr;
        EXPECT_NE (c, nullptr) << relative;
        // Landing on the list itself would mean the point hit empty list area rather than a row.
        EXPECT_NE (c, &list) << relative;
        return c;
    }

    // A click on a row as the list receives it: selection on mouse-down, click on mouse-up.
    void clickRow (const juce::String& relative)
    {
        if (auto* row = rowComponent (relative))
            click (*row);
    }

    void doubleClickRow (const juce::String& relative)
    {
        // With nowMs unchanged, the second click on the same file falls inside the 400 ms window,
        // so the double-click test sees a single load.
        clickRow (relative);

        if (auto* row = rowComponent (relative))
        {
            click (*row);
            // The double-click event is sent directly at (10, 10) in row coordinates, after the
            // two clicks, in the order a real double click produces.
            row->mouseDoubleClick (mouseEventAt (*row, { 10.0f, 10.0f }));
        }
    }

    bool sectionIsOpen (const juce::String& category)
    {
        // An unknown category gives index -1, which is recorded as a failure before the panel is
        // asked.
        const int index = browser().tagPanel.getSectionNames().indexOf (category);
        EXPECT_GE (index, 0) << category;
        return browser().tagPanel.isSectionOpen (index);
    }

    // Each preset was written with its own tags, so the page's tags tell which preset was loaded
    // last.
    juce::String loadedTags() { return model->getCurrentPage()->tags; }

    ToggleButtonPropertyComponent* toggleFor (const juce::String& tag)
    {
        const auto wanted = TagInfo::fromString (tag);
        // The toggle is matched by its parsed tag, not its text; tests use the null result to
        // check absence and the pointer to check whether the panel was rebuilt.
        return findChild<ToggleButtonPropertyComponent> (browser().tagPanel, [&] (ToggleButtonPropertyComponent& t)
        {
            return t.tag == wanted;
        });
    }

    std::unique_ptr<PluginModel> model;
    std::unique_ptr<MainScreenPresetsComponent> view;
    double nowMs = 1.0e9 + 100.0;   // a tenth into a wall-clock second
};
}

TEST_F (TagBrowser, ListsEveryPresetByRelativePath)
{
    // Relative paths are listed in code-point order, so "delta.pge" sorts after the capitalised
    // folders.
    EXPECT_EQ (listed(), (juce::StringArray { "Calm/alpha.pge", "Calm/beta.pge", "Drive/gamma.pge", "delta.pge" }));
    EXPECT_EQ (browser().getNumRows(), 4);
    EXPECT_EQ (database().filteredFiles, browser().displayedFiles);
    EXPECT_EQ (browser().presetList.getNumSelectedRows(), 0);

    // A row draws its relative path; a selected row is highlighted behind it.
    const auto highlight = browser().findColour (juce::PopupMenu::highlightedBackgroundColourId);
    const auto plain = paintWith (300, 22, [&] (juce::Graphics& g) { browser().paintListBoxItem (0, g, 300, 22, false); });
    const auto selected = paintWith (300, 22, [&] (juce::Graphics& g) { browser().paintListBoxItem (0, g, 300, 22, true); });
    // Pixel (290, 2) lies right of the text: clear in a plain row, the highlight colour in a
    // selected row.
    EXPECT_EQ (plain.getPixelAt (290, 2).getAlpha(), 0);
    EXPECT_TRUE (sameColour (selected.getPixelAt (290, 2), highlight));
    const auto text = inkOf (plain);
    EXPECT_GE (text.left, 5);
    EXPECT_LT (text.right, 120);
    EXPECT_GT (text.pixels, 50);
    // Row 9 is beyond the four rows and paints no ink.
    const auto beyond = paintWith (300, 22, [&] (juce::Graphics& g) { browser().paintListBoxItem (9, g, 300, 22, false); });
    EXPECT_EQ (inkOf (beyond).pixels, 0);
}

TEST_F (TagBrowser, ChoosingAPresetLoadsItIntoTheCurrentPageOnce)
{
    MessageRecorder sent (browser());
    clickRow ("Calm/beta.pge");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (sent.count ("newPresetSelected"), 1);   // mouse-down and mouse-up: one load
    // The selected file is kept as a full path, not a relative one.
    EXPECT_EQ (database().selectedFile, fullPath ("Calm/beta.pge"));
    EXPECT_EQ (loadedTags(), "Mood:Calm,Speed:Fast");
}

// Two presets chosen within one wall-clock second both load.
TEST_F (TagBrowser, ASecondPresetChosenAtOnceLoadsToo)
{
    MessageRecorder sent (browser());

    clickRow ("Calm/alpha.pge");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (loadedTags(), "Mood:Calm,Speed:Slow");

    // The clock moves from 100 to 250 ms within one wall-clock second; a different file is not
    // held back by the gate.
    nowMs += 150.0;
    clickRow ("Drive/gamma.pge");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (sent.count ("newPresetSelected"), 2);
    EXPECT_EQ (database().selectedFile, fullPath ("Drive/gamma.pge"));
    EXPECT_EQ (loadedTags(), "Mood:Drive,Speed:Fast");
}

TEST_F (TagBrowser, ClickingTheChosenPresetAgainReloadsItUnlessWithin400Ms)
{
    MessageRecorder sent (browser());
    clickRow ("delta.pge");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    ASSERT_EQ (loadedTags(), "Speed:Slow");

    // A reload would overwrite this marker with "Speed:Slow", so the page's tags show whether the
    // click loaded anything.
    model->getCurrentPage()->setTags ("edited");
    // 399 ms after the first load is still inside the 400 ms window, so this click is dropped.
    nowMs += 399.0;
    clickRow ("delta.pge");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (sent.count ("newPresetSelected"), 1);
    EXPECT_EQ (loadedTags(), "edited");

    // Now 400 ms have passed since the load, so the same file loads again and the marker is
    // replaced.
    nowMs += 1.0;
    clickRow ("delta.pge");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (sent.count ("newPresetSelected"), 2);
    EXPECT_EQ (loadedTags(), "Speed:Slow");
}

TEST_F (TagBrowser, DoubleClickLoadsAndShowsThePagesView)
{
    // Starting on page 1 makes the switch to page 0 visible and lets exactly one page-change
    // message be counted.
    model->setMainScreenPage (1);
    MessageRecorder sent (browser());
    MessageRecorder modelMessages (*model);

    doubleClickRow ("Calm/alpha.pge");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (sent.count ("tagBrowserDoubleclick"), 1);
    EXPECT_EQ (sent.count ("newPresetSelected"), 1);
    EXPECT_EQ (loadedTags(), "Mood:Calm,Speed:Slow");
    EXPECT_EQ (model->mainScreenPage, 0);
    EXPECT_EQ (modelMessages.count (PluginModel::mainScreenPageChangeMessage), 1);
}

TEST_F (TagBrowser, SearchTextFiltersTheList)
{
    MessageRecorder databaseMessages (database());

    browser().searchEditor.setText ("GAMMA", juce::sendNotification);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // The database keeps the text as typed, in capitals, while the filter itself ignores letter
    // case.
    EXPECT_EQ (database().searchString, "GAMMA");
    EXPECT_EQ (databaseMessages.count ("searchStringChange"), 1);
    EXPECT_EQ (listed(), juce::StringArray { "Drive/gamma.pge" });

    browser().searchEditor.setText ("calm/", juce::sendNotification);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (listed(), (juce::StringArray { "Calm/alpha.pge", "Calm/beta.pge" }));

    // A refresh leaves the field as the model has it and sends nothing.
    browser().setDisplayFromModel (false);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (browser().searchEditor.getText(), "calm/");
    // The count stays at 2, one for each setText call above.
    EXPECT_EQ (databaseMessages.count ("searchStringChange"), 2);
}

TEST_F (TagBrowser, TagTogglesAddAndRemoveSearchTags)
{
    // Sections appear in the database's category order.
    EXPECT_EQ (browser().tagPanel.getSectionNames(), database().categories);
    EXPECT_TRUE (database().categories.contains ("Mood") && database().categories.contains ("Speed"));
    MessageRecorder databaseMessages (database());

    struct Step
    {
        const char* toggle;
        juce::StringArray listed;
    };
    // Traced: Fast shows beta and gamma; with Calm, only beta; Fast off leaves Calm (alpha, beta);
    // Slow with Calm leaves alpha; Calm off leaves Slow (alpha, delta).
    const Step steps[] {
        { "Speed:Fast", { "Calm/beta.pge", "Drive/gamma.pge" } },
        { "Mood:Calm", { "Calm/beta.pge" } },
        { "Speed:Fast", { "Calm/alpha.pge", "Calm/beta.pge" } },
        { "Speed:Slow", { "Calm/alpha.pge" } },
        { "Mood:Calm", { "Calm/alpha.pge", "delta.pge" } },
    };

    int step = 0;
    for (const auto& s : steps)
    {
        auto* toggle = toggleFor (s.toggle);
        ASSERT_NE (toggle, nullptr) << s.toggle;
        const bool wasOn = database().activeSearchTags.contains (toggle->tag);
        // The toggle's state mirrors whether its tag was active before the click.
        EXPECT_EQ (toggle->button.getToggleState(), wasOn);

        clickButton (toggle->button);

        EXPECT_EQ (database().activeSearchTags.contains (toggle->tag), ! wasOn) << s.toggle;
        EXPECT_EQ (toggle->button.getToggleState(), ! wasOn) << s.toggle;
        EXPECT_EQ (toggle->button.getButtonText(), toggle->tag.value);
        EXPECT_EQ (listed(), s.listed) << "step " << step;
        // Each click sends exactly one tag-change message.
        EXPECT_EQ (databaseMessages.count ("searchTagChange"), ++step);
    }
}

TEST_F (TagBrowser, TagPanelIsRebuiltOnlyWhenCategoriesOrValuesChange)
{
    // The pointer is kept so that a later lookup can show whether the panel's rows were rebuilt or
    // reused.
    auto* before = toggleFor ("Speed:Fast");
    ASSERT_NE (before, nullptr);
    for (int i = 0; i < database().categories.size(); ++i)
        EXPECT_FALSE (browser().tagPanel.isSectionOpen (i)) << database().categories[i];

    // Adding an active tag without changing categories or values only refilters the list.
    database().activeSearchTags.add ({ "Speed", "Fast" });
    database().sendActionMessage ("tagDataChange");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (toggleFor ("Speed:Fast"), before);   // same rows: only the list was filtered
    EXPECT_EQ (listed(), (juce::StringArray { "Calm/beta.pge", "Drive/gamma.pge" }));

    // A new value of a known category rebuilds, and the section with an active tag opens.
    database().valuesByCategory.set ("Speed", { "Fast", "Medium", "Slow" });
    // Adding the new value "Medium" makes the data differ, so the panel is rebuilt and the section
    // holding an active tag is reopened.
    database().sendActionMessage ("tagDataChange");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_NE (toggleFor ("Speed:Medium"), nullptr);
    EXPECT_FALSE (sectionIsOpen ("Mood"));
    EXPECT_TRUE (sectionIsOpen ("Speed"));

    // A new category rebuilds the panel again; Speed stays open and its Fast toggle stays on
    // because the tag is still active.
    database().categories.add ("Zest");
    database().valuesByCategory.set ("Zest", { "Pop" });
    database().sendActionMessage ("tagDataChange");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (browser().tagPanel.getSectionNames(), database().categories);
    EXPECT_TRUE (sectionIsOpen ("Speed"));
    EXPECT_FALSE (sectionIsOpen ("Zest"));
    EXPECT_TRUE (toggleFor ("Speed:Fast")->button.getToggleState());
}

TEST_F (TagBrowser, PackageClickShowsOnlyThatPackage)
{
    auto& strip = browser().packageStrip;
    MessageRecorder databaseMessages (database());
    // A search text and a tag are set in advance so that the package click can be seen to clear
    // both.
    database().searchString = "zzz";
    database().activeSearchTags.add ({ "Speed", "Slow" });

    juce::Image cover (juce::Image::RGB, 20, 10, true);
    strip.clickedTag = "Mood:Calm";   // stands for a package's tag
    strip.clickedInfo = "Calm presets";
    strip.clickedImage = cover;
    strip.sendActionMessage ("packageClicked");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_TRUE (database().searchString.isEmpty());
    EXPECT_EQ (browser().searchEditor.getText(), "");
    // Only the package's tag remains; the earlier "Speed:Slow" is gone.
    EXPECT_EQ (database().activeSearchTags, juce::Array<TagInfo> ({ TagInfo { "Mood", "Calm" } }));
    EXPECT_EQ (databaseMessages.count ("searchStringChange"), 1);
    EXPECT_EQ (databaseMessages.count ("searchTagChange"), 2);   // emptied, then the package's tag
    EXPECT_EQ (browser().coverImage.getImage(), cover);
    EXPECT_EQ (browser().coverImage.getTooltip(), "Calm presets");
    // "Mood:Calm" alone matches alpha and beta.
    EXPECT_EQ (listed(), (juce::StringArray { "Calm/alpha.pge", "Calm/beta.pge" }));
    EXPECT_TRUE (sectionIsOpen ("Mood"));
    EXPECT_FALSE (sectionIsOpen ("Speed"));

    // All packages: no filter, the help picture and the (empty) info text.
    strip.clickedTag = {};
    // With an empty tag the click stands for all packages.
    strip.clickedInfo = {};
    strip.sendActionMessage ("packageClicked");
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (database().activeSearchTags.isEmpty());
    // The search string was already empty, so no second search-string change is sent.
    EXPECT_EQ (databaseMessages.count ("searchStringChange"), 1);
    EXPECT_EQ (browser().coverImage.getImage().getBounds(), juce::Rectangle<int> (0, 0, 368, 186));
    EXPECT_EQ (browser().coverImage.getTooltip(), "");
    EXPECT_EQ (listed().size(), 4);
}

TEST_F (TagBrowser, ChosenPresetShowsItsPackageCoverAndInfo)
{
    juce::Image calmCover (juce::Image::RGB, 40, 20, true);
    juce::PNGImageFormat png;
    {
        // The stream is scoped so that the file is flushed and closed before anything reads the
        // cover.
        juce::FileOutputStream out (presets().getChildFile ("Calm/cover.png"));
        ASSERT_TRUE (png.writeImageToStream (calmCover, out));
    }
    presets().getChildFile ("Calm/info.txt").replaceWithText ("Quiet things");
    // A preset one folder deeper inside Calm checks that the cover and info are found in the
    // folder above.
    writePreset ("Calm/deeper/epsilon.pge", "Mood:Calm");

    struct Case
    {
        const char* preset;
        juce::Rectangle<int> picture;
        const char* info;
    };
    const Case cases[] { { "Calm/alpha.pge", { 0, 0, 40, 20 }, "Quiet things" },
                         { "Calm/deeper/epsilon.pge", { 0, 0, 40, 20 }, "Quiet things" },   // the folder above
                         { "Drive/gamma.pge", { 0, 0, 376, 190 }, "" },                     // built-in cover
                         { "delta.pge", { 0, 0, 376, 190 }, "" } };

    for (const auto& c : cases)
    {
        // Presets in a folder without a cover get the built-in 376 by 190 picture and empty info.
        const auto cover = PresetCover::forPreset (juce::File (fullPath (c.preset)));
        EXPECT_EQ (cover.image.getBounds(), c.picture) << c.preset;
        EXPECT_EQ (cover.info, c.info) << c.preset;
    }

    // A row click alone puts the preset's package cover in the browser and its info text in the
    // tooltip.
    clickRow ("Calm/beta.pge");
    EXPECT_EQ (browser().coverImage.getImage().getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_EQ (browser().coverImage.getTooltip(), "Quiet things");
}

TEST_F (TagBrowser, BusyBarShowsAfterAChoiceAndWhileAScanRuns)
{
    auto& b = browser();
    EXPECT_FALSE (b.busyBar.isVisible());

    clickRow ("delta.pge");
    // A row click shows the bar and starts the timer straight away, before any message is
    // delivered.
    EXPECT_TRUE (b.busyBar.isVisible());
    EXPECT_TRUE (b.isTimerRunning());
    EXPECT_EQ (b.busyProgress, 2.0);

    // While the database reports a scan, the timer callback keeps the bar shown and ticks every
    // 100 ms.
    database().isScanning = true;
    b.timerCallback();
    EXPECT_TRUE (b.busyBar.isVisible());
    EXPECT_EQ (b.getTimerInterval(), 100);

    database().isScanning = false;
    // Once the scan ends, one callback hides the bar, stops the timer and resets the progress to
    // 0.
    b.timerCallback();
    EXPECT_FALSE (b.busyBar.isVisible());
    EXPECT_FALSE (b.isTimerRunning());
    EXPECT_EQ (b.busyProgress, 0.0);
}

TEST_F (TagBrowser, RescanFindsNewPresetsAndRebuildsThePackageStrip)
{
    // The scripted interaction records every progress title that is shown instead of opening
    // windows.
    testenv::ScriptedUserInteraction ui;
    writePreset ("Fresh/zeta.pge", "Mood:Fresh");
    writePreset ("More/eta.pge", "Mood:More");
    // Two package folders give a strip of 172, two rows of 86.
    const int stripBefore = browser().packageStripHeight;

    clickButton (browser().rescanButton);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (ui.progressTitles, juce::StringArray ("Tonalyx: Updating preset database..."));
    EXPECT_TRUE (listed().contains ("Fresh/zeta.pge"));
    EXPECT_NE (toggleFor ("Mood:Fresh"), nullptr);
    EXPECT_EQ (browser().packageStripHeight, stripBefore + 86);   // four package folders: a third row
}

TEST_F (TagBrowser, LayoutFollowsTheWidthAndTheStripHeight)
{
    auto& b = browser();
    // The browser sits inside the 1100 by 610 view set in SetUp.
    ASSERT_EQ (b.getBounds(), juce::Rectangle<int> (22, 10, 1056, 590));

    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    // The package viewport runs from y = 252 down to 590, the browser's full height.
    const Case cases[] { { &b.searchLabel, { 0, 0, 60, 30 } },       { &b.searchEditor, { 60, 0, 190, 30 } },
                         { &b.tagPanel, { 10, 40, 240, 550 } },      { &b.presetList, { 260, 0, 418, 590 } },
                         { &b.busyBar, { 261, 579, 416, 10 } },      { &b.coverImage, { 688, 1, 450, 186 } },
                         { &b.packageViewport, { 688, 252, 364, 338 } },
                         { &b.packageStrip, { 0, 0, 364, 172 } },    // two packages: two rows
                         { &b.addPackageButton, { 1024, 211, 24, 20 } },
                         { &b.rescanButton, { 960, 211, 60, 20 } } };

    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.child->getName();

    // The strip in the viewport holds a button per package folder ("Calm", "Drive").
    EXPECT_EQ (b.packageViewport.getViewedComponent(), &b.packageStrip);
    // The strip has one button per package folder in the presets folder.
    EXPECT_EQ (b.packageStrip.packageButtons.size(), 2u);
    EXPECT_EQ (b.coverImage.getImagePlacement().getFlags(),
               juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);

    // A strip taller than its room scrolls: the viewport moves up and the strip leaves room
    // for the scroll bar.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE (presets().getChildFile ("Pack " + juce::String (i)).createDirectory().wasOk());
    // The six new folders hold no presets; only the package-browser message is sent, and the strip
    // is rebuilt from the folders on disk.
    database().sendActionMessage (TagBrowserDataModel::rescanPackageBrowserMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Eight folders give five rows of 86; the viewport moves up by 10 and the strip narrows by the
    // scroll bar's thickness.
    EXPECT_EQ (b.packageStripHeight, 5 * 86);
    EXPECT_EQ (b.packageViewport.getBounds(), juce::Rectangle<int> (688, 242, 364, 338));
    EXPECT_EQ (b.packageStrip.getBounds(),
               juce::Rectangle<int> (0, 0, 364 - b.packageViewport.getScrollBarThickness(), 5 * 86));
}

TEST_F (TagBrowser, PaintsThePackageHeaderAndFrame)
{
    auto& b = browser();
    const auto image = paintComponent (b);

    // The probes fall in four areas: x = 5 lies left of the tag panel, (695, 230) in the package
    // header, (900, 500) inside the package viewport, and x = 687 on the frame just left of the
    // viewport, matched with a tolerance of 30.
    EXPECT_TRUE (sameColour (image.getPixelAt (5, 300), b.findColour (juce::ResizableWindow::backgroundColourId)));
    EXPECT_TRUE (sameColour (image.getPixelAt (695, 230), b.findColour (juce::TextButton::buttonColourId)));
    EXPECT_TRUE (sameColour (image.getPixelAt (900, 500), b.findColour (juce::ListBox::backgroundColourId)));
    EXPECT_TRUE (sameColour (image.getPixelAt (687, 400), b.findColour (juce::ListBox::outlineColourId), 30));

    // "Available packages:" in white inside the header, left of the buttons.
    const auto text = inkOf (image, { 687, 204, 270, 32 }, [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
    // Only near-white pixels in the header band count as text, and they must end before the rescan
    // button at x = 960.
    EXPECT_GT (text.pixels, 80);
    EXPECT_GT (text.left, 687);
    EXPECT_LT (text.right, 960);
}

TEST_F (TagBrowser, ThePlusButtonImportsAPackageAndTheBrowserShowsIt)
{
    testenv::ScriptedUserInteraction ui;

    // A package made from a preset of this instance, zipped under one folder.
    writePreset ("Imported source.pge", "Mood:Bright");
    const auto source = presets().getChildFile ("Imported source.pge");
    // The zip lies outside the presets folder, and the source preset is deleted, so the preset can
    // only reach the list by being imported.
    const auto zip = presets().getParentDirectory().getChildFile ("Bright Keys.zip");
    const auto bytes = packagezips::makeZip ({ packagezips::text ("Bright Keys/bright.pge", source.loadFileAsString()) });
    ASSERT_TRUE (zip.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (source.deleteFile());
    ASSERT_EQ (browser().packageStrip.packageButtons.size(), 2u);

    // The next file chooser returns this zip without showing a dialog.
    ui.chooseFile (zip);
    clickButton (browser().addPackageButton);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_TRUE (presets().getChildFile ("Bright Keys/bright.pge").existsAsFile());
    EXPECT_EQ (ui.progressTitles, juce::StringArray ("Tonalyx: Updating preset database..."));
    EXPECT_TRUE (listed().contains ("Bright Keys/bright.pge")) << listed().joinIntoString (", ");
    EXPECT_NE (toggleFor ("Mood:Bright"), nullptr);
    // The import also rebuilds the strip, from two package buttons to three.
    EXPECT_EQ (browser().packageStrip.packageButtons.size(), 3u);   // the strip has the new package
}
