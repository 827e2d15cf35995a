/*
 * Tests the generator side bar: panels stacked from the top on a coloured band, a playback display
 * under them, an optional package picture with an underlay and an overlay read from the product's
 * data folder, and a bottom row of export, chord and settings buttons with a gain knob. The
 * fixture builds on a render-run fixture so that buttons can be clicked while a render is held.
 * holdARender starts a one-thread run whose only render blocks until release is signalled or the
 * run is cancelled, and it counts how many renders are in flight. A clipboard probe stands in as
 * the user interface: it records menus and choosers and lets a test look at state at the moment
 * the clipboard is read. SetUp turns every panel and package switch off, tests turn on what they
 * need, and make() then builds a fresh side bar.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>

#include "generator/RenderRunFixture.h"
#include "sound/SynthAudioSource.h"
#include "support/HangWatchdog.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestPictures.h"
#include "support/ViewHarness.h"
#include "tools/Tools.h"
#include "ui/generator/sidebar/ModificatorComponentsHolder.h"

using testenv::MessageRecorder;

namespace
{
// A colour distinct enough that band pixels can be told apart in a painted image.
const juce::Colour bandColour { 0xffc02040 };

// Writes a solid picture, as a JPEG at full quality or as a PNG depending on the extension. The
// ASSERTs inside this void function end only the helper when they fail.
void writePicture (const juce::File& file, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Deletes any old file first, because a JUCE FileOutputStream writes on at the end of an
    // existing file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (1.0f);
    juce::PNGImageFormat png;
    auto& format = file.hasFileExtension ("jpg") ? static_cast<juce::ImageFileFormat&> (jpeg) : png;
    ASSERT_TRUE (format.writeImageToStream (image, out));
}

// The picture the package button shows.
juce::Image buttonPicture (juce::DrawableButton& button)
{
    // Returns an empty image when the button shows no DrawableImage.
    auto* drawable = dynamic_cast<juce::DrawableImage*> (button.getNormalImage());
    return drawable != nullptr ? drawable->getImage() : juce::Image();
}
}

// Reads the clipboard as the import does, noting what ran at that moment.
struct ClipboardProbe : testenv::ScriptedUserInteraction
{
    std::function<void()> onRead;

    juce::String getTextFromClipboard() override
    {
        // Runs the hook before handing out the text, so it sees the state at the import's read.
        if (onRead)
            onRead();
        return testenv::ScriptedUserInteraction::getTextFromClipboard();
    }
};

class ModificatorComponentsHolderTest : public renderruns::RenderRunFixture
{
protected:
    void SetUp() override
    {
        renderruns::RenderRunFixture::SetUp();
        // No panel and no package picture unless a test asks for them, whatever the product ships.
        for (auto* name : { "showTagSearchField", "showSwingAndOctaveField", "showExternalInputChoiceField", "showPackageField" })
            plugin->variables.setInt (name, 0);
    }

    void TearDown() override
    {
        bar.reset();
        renderruns::RenderRunFixture::TearDown();
    }

    ModificatorComponentsHolder& make (int width = 377, int height = 600, PluginModel* model = nullptr)
    {
        bar.reset();
        bar = std::make_unique<ModificatorComponentsHolder> (model != nullptr ? model : plugin.get());
        bar->setBounds (0, 0, width, height);
        return *bar;
    }

    // The folder the tests write the underlay and overlay pictures into, under the product's base
    // directory.
    juce::File dataFolder() const { return Tools::getBaseDirectory (plugin->productIdentity(), false).getChildFile ("data"); }

    // A panel frame without content whose height the side bar takes from its numbers.
    ModificatorPanel* addPanel (const juce::String& title, int contentHeight)
    {
        // Builds a frame with no content, 377 wide. The test sets contentHeight itself and adds
        // the frame to the side bar's list by hand, then calls resized() so the layout takes it
        // in.
        auto* panel = new ModificatorPanel (plugin.get(), title, 377, nullptr);
        panel->contentHeight = contentHeight;
        bar->addAndMakeVisible (panel);
        bar->panels.add (panel);
        bar->resized();
        return panel;
    }

    // One preset held in its render until release is signalled (a cancel lets it go too).
    void holdARender()
    {
        presets = addPresets (1);
        useRender ([this] (PatchModel&, const CancellationToken& cancel)
                   {
                       // Counts renders running at once and keeps the highest count, so tests can
                       // check that no second render overlapped.
                       const int now = ++inFlight;
                       maxInFlight = juce::jmax (maxInFlight.load(), now);
                       held.signal();
                       // Polls release every 2 ms and also stops on cancellation, so a cancelled
                       // run does not hang.
                       while (! release.wait (2) && ! cancel.isCancelled()) {}
                       --inFlight;
                       return true;
                   });
        // One thread and one preset make this render the only one running.
        executor().setNumThreads (1);
        executor().startRun (false, {}, false);
        // Waits until the render is inside the loop, so a later click meets a render that is
        // really running.
        ASSERT_TRUE (held.wait (renderruns::giveUpMs));
    }

    ClipboardProbe ui;
    std::unique_ptr<ModificatorComponentsHolder> bar;
    juce::Array<PatchModel*> presets;
    juce::WaitableEvent held, release;
    std::atomic<int> inFlight { 0 }, maxInFlight { 0 };
};

//==============================================================================
TEST_F (ModificatorComponentsHolderTest, TheRowSitsAtTheBottomWithOrWithoutTheExportButton)
{
    PluginModel alverine (BuildConfig { "Alverine", "2" });

    struct Case
    {
        PluginModel* model;
        int width;
        bool exportShown;
        juce::Rectangle<int> change, edit, cog, knob, gain;
    };

    // With export shown, export spans x 14..79 and the change button starts 4 further, at 83, 105
    // wide. For Alverine, x0 = 200 - 146 = 54: change is 107 wide, edit starts at 54 + 107 + 4 =
    // 165, and the cog at 165 + 97 + 4 = 266. The gain label sits under the knob at y 586, 11
    // high.
    const Case cases[] = {
        { plugin.get(), 377, true, { 83, 560, 105, 30 }, { 192, 560, 95, 30 }, { 291, 560, 30, 30 }, { 331, 554, 33, 33 }, { 331, 586, 33, 11 } },
        // x0 = 400 / 2 - 146 with buttons 107 wide and the knob 9 further left
        { &alverine, 400, false, { 54, 560, 107, 30 }, { 165, 560, 97, 30 }, { 266, 560, 30, 30 }, { 333, 554, 33, 33 }, { 333, 586, 33, 11 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model->productIdentity());
        auto& b = make (c.width, 600, c.model);

        EXPECT_EQ (b.showExportButton, c.exportShown);
        EXPECT_EQ (b.exportButton.isVisible(), c.exportShown);
        if (c.exportShown)
            EXPECT_EQ (b.exportButton.getBounds(), juce::Rectangle<int> (14, 560, 65, 30));
        EXPECT_EQ (b.changeChordsButton.getBounds(), c.change);
        EXPECT_EQ (b.editChordsButton.getBounds(), c.edit);
        EXPECT_EQ (b.settingsButton.getBounds(), c.cog);
        EXPECT_EQ (b.gainSlider.getBounds(), c.knob);
        EXPECT_EQ (b.gainLabel.getBounds(), c.gain);

        // The other identity keeps the row as hidden children.
        for (juce::Component* child : { (juce::Component*) &b.changeChordsButton, (juce::Component*) &b.editChordsButton,
                                        (juce::Component*) &b.settingsButton, (juce::Component*) &b.gainSlider,
                                        (juce::Component*) &b.playbackDisplay })
        {
            EXPECT_EQ (child->getParentComponent(), &b);
            // Alverine keeps the row as hidden children of the side bar. The fixture's product
            // shows the row.
            EXPECT_EQ (child->isVisible(), c.exportShown);
        }

        // A refresh must not show or hide the export button.
        b.setDisplayFromModel ({});
        EXPECT_EQ (b.exportButton.isVisible(), c.exportShown) << "a refresh keeps the export button's state";
    }

    bar.reset();
}

TEST_F (ModificatorComponentsHolderTest, WithTheDefaultVariablesThereIsNoPanelNoBandAndNoPackagePicture)
{
    plugin->variables.setColour ("cModificatorComponentsHolder", bandColour);
    // The switches at their defaults, whatever the product ships.
    for (auto* name : { "showTagSearchField", "showSwingAndOctaveField", "showExternalInputChoiceField", "showPackageField" })
        plugin->variables.setInt (name, 0);
    plugin->variables.setInt ("cModificatorPanelProgressBarHeight", 3);
    auto& b = make();

    EXPECT_TRUE (b.panels.isEmpty());
    // With no panels, panelsBottom is -4, so the display, placed 4 below it, lands at y 0.
    EXPECT_EQ (b.panelsBottom, -4);
    // The display's height comes from cModificatorPanelProgressBarHeight, here 3.
    EXPECT_EQ (b.playbackDisplay.getBounds(), juce::Rectangle<int> (0, 0, 377, 3));
    EXPECT_EQ (b.packageButton.getParentComponent(), nullptr);
    EXPECT_EQ (b.packageInfoLabel.getParentComponent(), nullptr);
    EXPECT_EQ (b.packageUnderlay.getParentComponent(), nullptr);

    const auto image = viewharness::paintComponent (b);
    // Checks that not one band-coloured pixel is painted when there are no panels.
    EXPECT_EQ (viewharness::inkOf (image, [] (juce::Colour c) { return viewharness::sameColour (c, bandColour); }).pixels, 0);
}

TEST_F (ModificatorComponentsHolderTest, PanelsStackFromTheTopOnTheBandWithTheirTitleStrips)
{
    plugin->variables.setColour ("cModificatorComponentsHolder", bandColour);
    plugin->variables.setInt ("cModificatorPanelProgressBarHeight", 5);
    auto& b = make();
    auto* titled = addPanel ("Search", 100);
    auto* untitled = addPanel ({}, 50);

    // The titled frame is 100 + 38 = 138 high. The untitled one starts 4 lower, at 142, and is 50
    // + 16 = 66 high, ending at 208. The display starts at 212 with the set height of 5.
    EXPECT_EQ (titled->getBounds(), juce::Rectangle<int> (0, 0, 377, 138));     // + 38
    EXPECT_EQ (untitled->getBounds(), juce::Rectangle<int> (0, 142, 377, 66));  // 4 apart, + 16
    EXPECT_EQ (b.bandTop, 0);
    EXPECT_EQ (b.panelsBottom, 208);
    EXPECT_EQ (b.playbackDisplay.getBounds(), juce::Rectangle<int> (0, 212, 377, 5));

    // The band shows in the gap between the panels and two rows under the last one.
    const auto image = viewharness::paintComponent (b);
    // Samples one column at x 200.
    const auto band = [&] (int y) { return viewharness::sameColour (image.getPixelAt (200, y), bandColour); };
    // The band fills the gap rows 138..141 and the two rows 208 and 209 under the last panel, and
    // nothing from 210 down.
    EXPECT_TRUE (band (139));
    EXPECT_TRUE (band (141));
    EXPECT_TRUE (band (208));
    EXPECT_TRUE (band (209));
    EXPECT_FALSE (band (210));
    EXPECT_FALSE (band (300));
}

TEST_F (ModificatorComponentsHolderTest, ThePanelsTheVariablesAskForAreBuiltWithTheirTitles)
{
    struct Case
    {
        int search, swing, input;
        juce::StringArray titles;
    };

    const Case cases[] = {
        { 1, 0, 0, { "Search" } },
        { 0, 1, 0, { "Octave settings, swing, and speed" } },
        { 1, 1, 1, { "Search", "Octave settings, swing, speed, and input" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.titles.joinIntoString (" | "));
        plugin->variables.setInt ("showTagSearchField", c.search);
        plugin->variables.setInt ("showSwingAndOctaveField", c.swing);
        plugin->variables.setInt ("showExternalInputChoiceField", c.input);
        // Sets the panel width to 377, matching the side bar's width in the expected bounds.
        plugin->variables.setInt ("modificatorPanelWidth", 377);
        auto& b = make();

        juce::StringArray titles;
        int y = 0;
        for (auto* panel : b.panels)
        {
            titles.add (panel->title);
            ASSERT_NE (panel->content, nullptr);
            EXPECT_TRUE (panel->isVisible());
            // Every panel built in these cases is titled, so each is its content height plus 38,
            // and each starts 4 below the one before.
            EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, y, 377, panel->contentHeight + 38));
            y = panel->getBottom() + 4;
        }

        EXPECT_EQ (titles, c.titles);
        // The display starts 4 below the last panel.
        EXPECT_EQ (b.playbackDisplay.getY(), y);
    }
}

TEST_F (ModificatorComponentsHolderTest, ThePackagePictureCentresBetweenPanelsAndRowOrTakesExplicitTops)
{
    plugin->variables.setInt ("showPackageField", 1);
    // The sizes at their defaults, whatever the product ships.
    for (auto [name, value] : { std::pair { "packageStartX", 53 }, { "packageWidth", 267 }, { "packageHeight", 96 },
                                { "underPackageStartX", 0 }, { "underPackageWidth", 378 }, { "underPackageHeight", 200 } })
        plugin->variables.setInt (name, value);

    struct Case
    {
        int packageStartY, underPackageStartY;
        int buttonTop, underlayTop;
    };

    // 600 high, panels ending at 200: the centre line is (560 + 200) / 2 - 10 = 370.
    const Case cases[] = { { 0, 239, 322, 270 }, { 50, 239, 50, 239 }, { 12, 7, 12, 7 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.packageStartY);
        plugin->variables.setInt ("packageStartY", c.packageStartY);
        plugin->variables.setInt ("underPackageStartY", c.underPackageStartY);
        auto& b = make();
        addPanel ("Search", 162);
        ASSERT_EQ (b.panelsBottom, 200);

        EXPECT_EQ (b.packageButton.getBounds(), juce::Rectangle<int> (53, c.buttonTop, 267, 96));
        EXPECT_EQ (b.packageUnderlay.getBounds(), juce::Rectangle<int> (0, c.underlayTop, 378, 200));
        // The label is centred under the button: 53 + (267 - 112) / 2 = 130, and 92 below the
        // button's top.
        EXPECT_EQ (b.packageInfoLabel.getBounds(), juce::Rectangle<int> (53 + (267 - 112) / 2, c.buttonTop + 92, 112, 18));
        EXPECT_EQ (b.packageInfoLabel.getText(), "Active package");
        EXPECT_FALSE (b.packageUnderlay.isVisible()) << "no underlay picture in a fresh home";
        EXPECT_TRUE (b.packageButton.isVisible());
    }
}

TEST_F (ModificatorComponentsHolderTest, ThePackagePictureChangesOnlyWithANewActivePackage)
{
    plugin->variables.setInt ("showPackageField", 1);
    auto& browser = *gen().packageBrowserModel;
    // Two packages with 60 x 30 covers, red and blue.
    writePicture (browser.folder.getChildFile ("Red.jpg"), 60, 30, juce::Colours::red);
    writePicture (browser.folder.getChildFile ("Blue.jpg"), 60, 30, juce::Colours::blue);
    browser.addPackage ("Red");
    browser.addPackage ("Blue");
    // A name that climbs out of the folder finds no package and reads nothing.
    writePicture (browser.folder.getParentDirectory().getChildFile ("outside.jpg"), 60, 30, juce::Colours::green);
    // A 10 x 10 overlay colours the corner at (5, 5) but not the centre at (40, 20).
    writePicture (dataFolder().getChildFile ("packageOverlay.png"), 10, 10, juce::Colours::yellow);

    auto& b = make();
    const auto centre = [&] { return buttonPicture (b.packageButton).getPixelAt (40, 20); };
    // Allows a tolerance of 12 for JPEG colour shift.
    const auto near = [] (juce::Colour c, juce::Colour expected) { return viewharness::sameColour (c, expected, 12); };
    const auto corner = [&] { return buttonPicture (b.packageButton).getPixelAt (5, 5); };

    gen().activePackageName = "Red";
    b.setDisplayFromModel ({});
    EXPECT_TRUE (near (centre(), juce::Colours::red));
    EXPECT_TRUE (viewharness::sameColour (corner(), juce::Colours::yellow)) << "the overlay lies on the cover";
    EXPECT_EQ (browser.focusedPackageName, "Red");
    EXPECT_EQ (b.lastShownPackageName, "Red");

    // The same name again reads nothing: a changed cover stays unseen.
    writePicture (browser.folder.getChildFile ("Red.jpg"), 60, 30, juce::Colours::blue);
    // Keeps the drawable pointer to show that a repeat refresh keeps the same drawable, not just
    // the same colour.
    auto* shown = b.packageButton.getNormalImage();
    b.setDisplayFromModel ({});
    EXPECT_EQ (b.packageButton.getNormalImage(), shown);
    EXPECT_TRUE (near (centre(), juce::Colours::red));

    // An escaping name and an empty name leave the red cover in place.
    for (const auto* name : { "../outside", "" })
    {
        SCOPED_TRACE (name);
        gen().activePackageName = name;
        b.setDisplayFromModel ({});
        EXPECT_TRUE (near (centre(), juce::Colours::red));
    }

    // A different valid name loads that package's cover.
    gen().activePackageName = "Blue";
    b.setDisplayFromModel ({});
    EXPECT_TRUE (near (centre(), juce::Colours::blue));
}

// The underlay and the overlay come through the capped picture reader: a FIFO in the
// underlay's place and a picture too large to show leave them out, and nothing waits.
TEST_F (ModificatorComponentsHolderTest, PicturesThatAreNoFitAreLeftOut)
{
    plugin->variables.setInt ("showPackageField", 1);
    auto& browser = *gen().packageBrowserModel;
    writePicture (browser.folder.getChildFile ("Red.jpg"), 60, 30, juce::Colours::red);
    browser.addPackage ("Red");
    ASSERT_TRUE (dataFolder().createDirectory().wasOk());
    // Puts a FIFO in the underlay's place; opening it to read would block with no writer. The
    // overlay is a bare PNG header claiming 30000 x 30000.
    ASSERT_EQ (::mkfifo (dataFolder().getChildFile ("underThePackages.png").getFullPathName().toRawUTF8(), 0600), 0);
    const auto header = testpictures::pngHeader (30000, 30000);
    ASSERT_TRUE (dataFolder().getChildFile ("packageOverlay.png").replaceWithData (header.getData(), header.getSize()));

    // Reports a hang if the reads below never return.
    testenv::HangWatchdog watchdog ("the side bar reading a FIFO as its underlay");
    auto& b = make();
    gen().activePackageName = "Red";
    b.setDisplayFromModel ({});

    EXPECT_FALSE (b.packageUnderlay.isVisible());
    // A red corner means no yellow-free overlay was drawn over the cover.
    EXPECT_TRUE (viewharness::sameColour (buttonPicture (b.packageButton).getPixelAt (5, 5), juce::Colours::red, 12))
        << "the cover without an overlay";
}

TEST_F (ModificatorComponentsHolderTest, ThePackageButtonFocusesTheActivePackageAndShowsTheBrowser)
{
    plugin->variables.setInt ("showPackageField", 1);
    gen().packageBrowserModel->addPackage ("Keys");
    gen().activePackageName = "Keys";
    // Starts on page 2 so the move to page 3 can be seen.
    gen().currentPageIndex = 2;
    auto& b = make();

    viewharness::clickButton (b.packageButton);

    EXPECT_EQ (gen().currentPageIndex, 3);
    EXPECT_EQ (gen().packageBrowserModel->focusedPackageName, "Keys");
    ASSERT_NE (gen().packageBrowserModel->focusedPackage, nullptr);
    EXPECT_TRUE (gen().packageBrowserModel->focusedPackage->isFocused);
}

TEST_F (ModificatorComponentsHolderTest, TheGainKnobSetsTheOutputGainAndFollowsIt)
{
    auto& synth = *plugin->synthAudioSource;
    // The knob starts from volumeGain.
    synth.volumeGain = 0.8f;
    auto& b = make();

    EXPECT_DOUBLE_EQ (b.gainSlider.getValue(), 0.8);
    EXPECT_EQ (b.gainSlider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    // Expects the angles 1.2π to 2.8π, a 288-degree sweep that stops at the ends.
    EXPECT_NEAR (b.gainSlider.getRotaryParameters().startAngleRadians, 3.7699112, 1e-5);
    EXPECT_NEAR (b.gainSlider.getRotaryParameters().endAngleRadians, 8.7964592, 1e-5);
    EXPECT_TRUE (b.gainSlider.getRotaryParameters().stopAtEnd);

    // The output target is the knob times previewGain: 0.43 × 0.5 = 0.215.
    synth.previewGain = 0.5f;
    b.gainSlider.setValue (0.43, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (synth.volumeGain, 0.43f);
    EXPECT_FLOAT_EQ (synth.getOutputGainTarget(), 0.43f * 0.5f) << "the sound's own gain scales the knob";

    synth.volumeGain = 0.25f;
    // A refresh reads volumeGain into the knob and does not write it back.
    b.setDisplayFromModel ({});
    EXPECT_DOUBLE_EQ (b.gainSlider.getValue(), 0.25);
    EXPECT_FLOAT_EQ (synth.volumeGain, 0.25f) << "the refresh does not write back";
}

TEST_F (ModificatorComponentsHolderTest, TheCogButtonShowsItsIconAndOpensTheMenuWithTheSoundSource)
{
    auto& b = make();
    const auto image = viewharness::paintComponent (b);
    // Counts near-#dddddd pixels, within a tolerance of 6, inside the cog's bounds, and needs more
    // than 40.
    const auto cog = viewharness::inkOf (image, b.settingsButton.getBounds(),
                                         [] (juce::Colour c) { return viewharness::sameColour (c, juce::Colour (0xffdddddd), 6); });
    EXPECT_GT (cog.pixels, 40);

    ui.dismissMenu();
    viewharness::clickButton (b.settingsButton);
    // The cog opens one modal menu, and its first item is the sound source.
    ASSERT_EQ (ui.menus.size(), 1);
    EXPECT_EQ (ui.lastMenu()->items.front().text, "Sound source");
    EXPECT_TRUE (ui.lastMenu()->modal);
}

//==============================================================================
// The buttons that wait for renders: the click returns at once, the action follows the
// render's end, and no second render starts meanwhile.
TEST_F (ModificatorComponentsHolderTest, ButtonsActOnlyOnceTheRunningRenderHasEnded)
{
    struct Case
    {
        const char* button;
        std::function<bool()> acted;
    };

    // Each case's predicate turns true once that button's action has run: page 1, page 0, one
    // menu, or one chooser.
    const Case cases[] = {
        { "Edit chords", [this] { return gen().currentPageIndex == 1; } },
        { "Change chords", [this] { return gen().currentPageIndex == 0; } },
        { "settingsButton", [this] { return ui.menus.size() == 1; } },
        { "Export", [this] { return ui.choosers.size() == 1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        // Resets pages, menus, choosers and scripted answers so each case starts alike, and clears
        // presets so holdARender adds its own.
        gen().patchModels.clear();
        gen().currentPageIndex = 2;
        ui.menus.clear();
        ui.choosers.clear();
        ui.dismissMenu();
        ui.cancelChooser();
        // Both events were signalled in the previous case, so they are reset before the next hold.
        held.reset();
        release.reset();
        auto& b = make();
        holdARender();
        // The render count before the click shows whether a render starts while the click waits.
        const int rendersBefore = log.total();

        auto* button = viewharness::findButton (b, c.button);
        ASSERT_NE (button, nullptr);
        viewharness::clickButton (*button);   // returns while the render is held

        // Pumps messages for a fixed 30 ms while the render is still held.
        MessageRecorder::pump (30);   // a fixed time: nothing acts while the render is held
        EXPECT_FALSE (c.acted());
        EXPECT_TRUE (executor().isRunning());
        EXPECT_EQ (gen().currentPageIndex, 2);

        release.signal();
        ASSERT_TRUE (pumpUntil ([&] { return c.acted(); }));
        EXPECT_FALSE (gen().renderTaskRunning.load());
        // A max of 1 shows the held render never overlapped another.
        EXPECT_EQ (maxInFlight.load(), 1);
        EXPECT_EQ (log.total(), rendersBefore) << "no render started while waiting";
    }
}

TEST_F (ModificatorComponentsHolderTest, EditChordsKeepsTheChordsAsTheEditReference)
{
    auto& chords = gen().chordProgressionModel;
    chords.referenceStringForEdit = "stale";
    gen().currentPageIndex = 2;
    auto& b = make();

    // With no render running, the action takes effect before the call returns.
    b.editChordProgressionButtonClicked();   // no render runs: at once

    // The edit reference must be replaced with the current chord data, so "stale" is gone.
    EXPECT_EQ (chords.referenceStringForEdit, chords.getChordProgressionDataString());
    EXPECT_EQ (gen().currentPageIndex, 1);
}

TEST_F (ModificatorComponentsHolderTest, TheDeveloperExportMenuOffersItsItems)
{
    plugin->devMode = true;
    addPresets (2);
    auto& b = make();

    // Scripts this item so its result can be seen on the clipboard.
    ui.chooseMenuItem ("Get calculated patches data");
    viewharness::clickButton (b.exportButton);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    ASSERT_EQ (ui.menus.size(), 1);
    juce::StringArray items;
    for (const auto& item : ui.lastMenu()->items)
    {
        items.add (item.separator ? juce::String ("---") : item.text);
        EXPECT_TRUE (item.enabled);
        EXPECT_FALSE (item.ticked);
    }

    EXPECT_EQ (items, juce::StringArray ({ "Standard export", "---", "Get calculated patches data",
                                           "Add Tonalyx package (Import package)", "Add Tonalyx package (Paste from clipboard)" }));
    EXPECT_TRUE (ui.lastMenu()->modal);
    // With no editor set, the menu is shown on the side bar itself.
    EXPECT_EQ (ui.lastMenu()->target, &b) << "no editor: the side bar itself";
    // The chosen item put its data on the clipboard.
    EXPECT_TRUE (ui.clipboard.isNotEmpty());
    EXPECT_TRUE (ui.choosers.isEmpty()) << "no plain export in developer mode";
}

TEST_F (ModificatorComponentsHolderTest, ThePasteOfTheDeveloperMenuEmptiesTheListAndReloadsTheLibrary)
{
    plugin->devMode = true;
    auto& b = make();
    holdARender();
    gen().activePatchModel = presets[0];
    MessageRecorder recorder (gen());

    ui.chooseMenuItem ("Add Tonalyx package (Paste from clipboard)");
    // The menu is not built until the held render ends.
    viewharness::clickButton (b.exportButton);   // waits for the held render ...
    EXPECT_TRUE (ui.menus.isEmpty());
    release.signal();                             // ... which the test lets go
    // Pumps until the list is rebuilt once.
    ASSERT_TRUE (pumpUntil ([&] { return recorder.count (GeneratorModel::recreateListMessage) == 1; }));

    EXPECT_EQ (gen().activePatchModel, nullptr);
    EXPECT_EQ (recorder.count (GeneratorModel::clearListMessage), 1);
    // The list is cleared before it is rebuilt.
    EXPECT_LT (recorder.messages.indexOf (GeneratorModel::clearListMessage),
               recorder.messages.indexOf (GeneratorModel::recreateListMessage));

    // The library is the reloaded one: the test's preset is gone, the embedded ones are there.
    EXPECT_FALSE (gen().patchModels.isEmpty());
    for (auto* patch : gen().patchModels)
        EXPECT_NE (patch->name, "Preset 1");
}

TEST_F (ModificatorComponentsHolderTest, APasteWhileARenderRunsJoinsItAndDropsTheActivePresetBeforeImporting)
{
    // A render may start between the menu and its action: the paste meets it in hand.
    auto& b = make();
    holdARender();
    gen().activePatchModel = presets[0];

    // Both start at the values the test rules out, so an import that never reads the clipboard
    // fails the checks.
    bool renderRunningAtImport = true;
    PatchModel* activeAtImport = presets[0];
    ui.onRead = [&]
    {
        renderRunningAtImport = executor().isRunning() || inFlight.load() > 0;
        activeAtImport = gen().activePatchModel;
    };

    // Called directly, not through the menu, while the render is held. release is never signalled
    // here, so the render can end only through its cancellation token before the import reads the
    // clipboard.
    b.pastePackagesFromClipboard();

    EXPECT_FALSE (renderRunningAtImport) << "the render was joined before the import";
    EXPECT_EQ (activeAtImport, nullptr);
    EXPECT_FALSE (executor().isRunning());
    EXPECT_EQ (gen().activePatchModel, nullptr);
    EXPECT_FALSE (gen().patchModels.isEmpty());
    for (auto* patch : gen().patchModels)
        EXPECT_NE (patch->name, "Preset 1");
}
