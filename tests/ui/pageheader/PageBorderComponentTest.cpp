/*
 * Tests the page header strip (PageBorderComponent) through the PageHeaderTest fixture. Each test
 * builds a model from an identity and flavour pair, builds a 900 x 50 header on page 0, and then
 * checks bounds, visibility, painted pixels or page values. Controls are found by child name,
 * button text or caption text through the local control() helper, so a renamed child or changed
 * caption fails at the lookup before any bounds check runs. Page changes reach the header as
 * posted messages, so a test calls deliver() after changing the page and before reading a control.
 * Edits made through sliders with sendNotificationSync, or through clickButton, are read back from
 * the page with no delivery in between.
 */
#include "ui/pageheader/PageHeaderFixture.h"

#include "model/PatternModel.h"
#include "subprojects/SubProjectBase.h"
#include "ui/shared/Palette.h"

namespace
{
using R = juce::Rectangle<int>;

// Expected bounds of one control in each of the two layouts. An empty rectangle does not mean the
// control is missing: the loop still requires the control to be found and to have zero bounds in
// that layout, as with New.. when there is a sub-project and presetList when there is none.
struct Placement
{
    // Resolved by control(), so this may be a child name ("octaveSlider"), a button text ("8",
    // "New..") or a caption text ("Octave").
    const char* control;
    // Left-hand controls shift 42 pixels left when there is a sub-project, for example
    // octaveSlider moves from x 131 to x 89 and the Swing caption from 73 to 31, while
    // settingsButton and clipboardButton keep the same place in both layouts.
    R withoutSubProject, withSubProject;
};

// At 900 x 50: rows at y 11, 27 high.
const Placement placements[] = {
    { "octaveSlider",    { 131, 27, 101, 11 }, { 89, 27, 101, 11 } },
    { "swingSlider",     { 131, 13, 66, 11 },  { 89, 13, 66, 11 } },
    { "8",               { 200, 13, 16, 11 },  { 158, 13, 16, 11 } },
    { "16",              { 216, 13, 16, 11 },  { 174, 13, 16, 11 } },
    { "scaleChooser",    { 273, 11, 200, 27 }, { 231, 11, 200, 27 } },
    { "New..",           { 734, 11, 53, 27 },  {} },
    { "presetList",      {},                   { 476, 11, 290, 27 } },
    { "settingsButton",  { 795, 11, 35, 27 },  { 795, 11, 35, 27 } },
    { "clipboardButton", { 838, 11, 35, 27 },  { 838, 11, 35, 27 } },
    { "Octave",          { 73, 27, 53, 12 },   { 31, 27, 53, 12 } },
    { "Swing",           { 73, 12, 53, 12 },   { 31, 12, 53, 12 } },
};

// Tries three lookups in a fixed order and returns the first hit, or null: a child with this
// component name, then a button with this text or name, then a LabelComponent whose text equals
// the string. The order means a name that matches a component name wins over a caption with the
// same text.
juce::Component* control (juce::Component& header, const juce::String& name)
{
    if (auto* c = viewharness::findChildNamed (header, name))
        return c;
    if (auto* b = viewharness::findButton (header, name))
        return b;
    return viewharness::findChild<LabelComponent> (header, [&] (LabelComponent& l) { return l.getText() == name; });
}
}

// Both layouts are checked in one test. makeModel destroys the previous header and model, so each
// pass measures a header built against its own configuration.
TEST_F (PageHeaderTest, EveryControlHasItsPlaceAt900Wide)
{
    for (const bool withSubProject : { false, true })
    {
        SCOPED_TRACE (withSubProject ? "with a sub-project" : "without a sub-project");
        // The second config entry "1" must give the model a sub-project and "0" must give none.
        // The ASSERT on the next line stops the pass before any bound is compared if that mapping
        // does not hold.
        makeModel ({ "Tonalyx", withSubProject ? "1" : "0" });
        ASSERT_EQ (model->subProject != nullptr, withSubProject);
        makeHeader();

        for (const auto& p : placements)
        {
            auto* c = control (*header, p.control);
            // Fails with the control's name when the lookup finds nothing, so a missing control is
            // reported on its own and not as a bounds mismatch.
            ASSERT_NE (c, nullptr) << p.control;
            EXPECT_EQ (c->getBounds(), withSubProject ? p.withSubProject : p.withoutSubProject) << p.control;
        }
    }
}

// Hiding a row moves its controls far below the 50-pixel strip (y 1000, or y 999 for the Swing
// caption) rather than hiding them. The row that stays moves to y 20.
TEST_F (PageHeaderTest, HiddenRowsOfASubProjectMoveOutOfSight)
{
    makeModel ({ "Tonalyx", "1" });
    makeHeader();
    auto& sub = *model->subProject;

    // The sub-project flags are assigned directly and then applied by calling resized(), so the
    // test needs no message delivery.
    sub.showSwingControls = false;
    header->resized();
    EXPECT_EQ (button ("8").getY(), 1000);
    EXPECT_EQ (button ("16").getY(), 1000);
    EXPECT_EQ (control (*header, "Swing")->getY(), 999);
    // With the swing row gone, the octave slider moves from its lower-row y of 27 up to 20.
    EXPECT_EQ (slider ("octaveSlider").getY(), 20);

    sub.showSwingControls = true;
    sub.showOctaveControls = false;
    header->resized();
    EXPECT_EQ (control (*header, "Octave")->getY(), 1000);
    EXPECT_EQ (slider ("swingSlider").getY(), 20);
    // After re-enabling swing, the 8 button comes back to y 20, the same y as the swing slider,
    // because the octave row is the one hidden now.
    EXPECT_EQ (button ("8").getY(), 20);
}

TEST_F (PageHeaderTest, ControlsShowThePageAndEditIt)
{
    // Values are set on the page before the header exists, so the first checks show what the
    // header reads at construction.
    page().setSwing (0.65);
    page().setSwingType (8);
    page().setOctaveShift (-2);
    makeHeader();

    EXPECT_DOUBLE_EQ (slider ("swingSlider").getValue(), 0.65);
    EXPECT_DOUBLE_EQ (slider ("octaveSlider").getValue(), -2.0);
    EXPECT_TRUE (button ("8").getToggleState());
    EXPECT_FALSE (button ("16").getToggleState());

    // The click takes effect at once: swingType reads 16 without a deliver(), and 8 turns off, so
    // the two buttons act as an exclusive pair.
    viewharness::clickButton (button ("16"));
    EXPECT_EQ (page().swingType, 16);
    EXPECT_FALSE (button ("8").getToggleState());

    // Synchronous notification makes the slider's listener write to the page before the next line
    // reads octaveShift.
    slider ("octaveSlider").setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (page().octaveShift, 3);
    slider ("swingSlider").setValue (0.7, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (page().swing, 0.7);

    // A change made elsewhere reaches the header through the page's messages.
    page().setOctaveShift (1);
    // Both page setters run before a single deliver(), so both queued updates reach the header
    // together.
    page().setSwingType (8);
    deliver();
    EXPECT_DOUBLE_EQ (slider ("octaveSlider").getValue(), 1.0);
    EXPECT_TRUE (button ("8").getToggleState());
}

TEST_F (PageHeaderTest, RebindingFollowsTheNewPageOnly)
{
    page (1).setOctaveShift (4);
    page (1).scaleModel.setRootNote (5);
    makeHeader();
    // The header is switched from page 0 to page 1. deliver() lets any queued refresh run before
    // the controls are read.
    header->setNewPageModel (&page (1));
    deliver();
    EXPECT_EQ (header->getPageModel(), &page (1));
    EXPECT_DOUBLE_EQ (slider ("octaveSlider").getValue(), 4.0);
    auto* chooser = viewharness::findChild<ScaleChooserComponent> (*header);
    ASSERT_NE (chooser, nullptr);
    // Tonic box item ids are offset from root notes: root note 5 appears as tonicIdOffset + 5, and
    // picking tonicIdOffset + 2 below stores root note 2.
    EXPECT_EQ (chooser->tonicBox.getSelectedId(), ScaleChooserComponent::tonicIdOffset + 5);
    // After rebinding, the scale chooser keeps the place it has in the layout without a
    // sub-project.
    EXPECT_EQ (chooser->getBounds(), R (273, 11, 200, 27));

    // The old page no longer moves the header; the scale chooser edits the new page.
    page (0).setOctaveShift (-3);
    // A change on page 0 after the rebinding must leave the slider at page 1's value of 4.
    deliver();
    EXPECT_DOUBLE_EQ (slider ("octaveSlider").getValue(), 4.0);
    chooser->tonicBox.setSelectedId (ScaleChooserComponent::tonicIdOffset + 2, juce::sendNotificationSync);
    EXPECT_EQ (page (1).scaleModel.rootNote, 2);
    // Page 0's root note stays at 0, which shows the chooser writes only to the bound page.
    EXPECT_EQ (page (0).scaleModel.rootNote, 0);
}

// Whether New.. is shown depends on the contents of the presets-new folder when the header is
// built. A refresh through setDisplayFromModel does not change it; only a header built after the
// file exists shows it.
TEST_F (PageHeaderTest, NewButtonStaysAsTheTemplatesFolderWasAtConstruction)
{
    makeHeader();
    EXPECT_FALSE (button ("New..").isVisible());

    // The tags argument "t" only marks the file. The file's presence in presetsNewDirectory is
    // what the test depends on.
    writePage (LoadSave::presetsNewDirectory().getChildFile ("Empty.pge"), "t");
    header->setDisplayFromModel();
    EXPECT_FALSE (button ("New..").isVisible());

    makeHeader();
    EXPECT_TRUE (button ("New..").isVisible());
}

TEST_F (PageHeaderTest, PaintsTheStripWithItsControls)
{
    page().setOctaveShift (0);
    makeHeader();
    const auto image = viewharness::paintComponent (*header);

    // Top line and frame in the outline colour, the strip in the bar colour.
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (450, 0), Palette::borderBarOutline));
    // The frame's left edge at x 0 is outline-coloured, while x 20 on the same row already shows
    // the bar background.
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (0, 30), Palette::borderBarOutline));
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (20, 30), Palette::borderBarBackground));
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (600, 45), Palette::borderBarBackground));

    // The octave slider lights its middle cell (value 0 of -4 ... 4) in the accent colour.
    auto accentPixels = [&] (R area)
    {
        // Tolerance 8 lets slightly shaded accent pixels count.
        return viewharness::inkOf (image, area, [] (juce::Colour c) { return viewharness::sameColour (c, Palette::pageHeaderAccent, 8); }).pixels;
    };
    const auto octave = slider ("octaveSlider").getBounds();
    // For a 101-wide slider this is a 12-pixel window starting 44 pixels in: withWidth(56)
    // followed by withTrimmedLeft(44) covers x 175 to 187 in header coordinates, around the centre
    // cell for value 0.
    EXPECT_GT (accentPixels (octave.withWidth (octave.getWidth() / 2 + 6).withTrimmedLeft (octave.getWidth() / 2 - 6)), 0);
    // The leftmost quarter (25 pixels, the low end of -4 ... 4) must carry no accent ink when the
    // value is 0.
    EXPECT_EQ (accentPixels (octave.withWidth (octave.getWidth() / 4)), 0);

    // The swing grid button that is on, and ink of both icons.
    auto greenPixels = [&] (R area)
    {
        // A pixel counts as green when its green channel exceeds red by more than 40 and blue by
        // more than 20. Grey and white, whose channels are close together, never pass.
        return viewharness::inkOf (image, area, [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 20; }).pixels;
    };
    // The test sets no swing type, so 16 is the lit button and 8 has no green at all.
    EXPECT_GT (greenPixels (button ("16").getBounds()), 40);
    EXPECT_EQ (greenPixels (button ("8").getBounds()), 0);
    for (auto* name : { "settingsButton", "clipboardButton" })
    {
        // Brightness above 0.8 picks out the near-white icon ink. More than 10 such pixels per
        // button is taken as a drawn icon.
        const auto white = viewharness::inkOf (image, button (name).getBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.8f; });
        EXPECT_GT (white.pixels, 10) << name;
    }
}

TEST_F (PageHeaderTest, PresetListChangeMessageRebuildsTheList)
{
    // Preset files are written before the header is built, because the list shows a header item
    // followed by one item per preset found.
    writePreset ("One");
    makeHeader();
    EXPECT_EQ (presetItems(), "< Presets > | One");

    writePreset ("Two");
    // The second file is written first, and the list is read only after the change message has
    // been delivered.
    page().sendActionMessage (PageModel::presetListHasChangedMessage);
    deliver();
    EXPECT_EQ (presetItems(), "< Presets > | One | Two");
}

TEST_F (PageHeaderTest, TheGeneratorFlavourIgnoresMessages)
{
    // In flavour "2" the header ignores the page's messages. The octave slider keeps 0 even after
    // a change is delivered.
    makeModel ({ "Tonalyx", "2" });
    makeHeader();
    page().setOctaveShift (2);
    deliver();
    EXPECT_DOUBLE_EQ (slider ("octaveSlider").getValue(), 0.0);
}

TEST_F (PageHeaderTest, TheScaleChooserShowsWhenThePageNeedsAScale)
{
    struct Case
    {
        const char* identity;
        const char* flavour;
        bool needsScale;
        bool chooserShown, tonicCaptionShown;
    };

    // The chooser and caption depend on identity, flavour and needsScale together. In flavour "1"
    // of the second identity the chooser follows needsScale, while flavour "0" of that identity
    // shows it regardless. The Tonic caption shows only for the first identity when a scale is
    // needed.
    const Case cases[] = {
        { "Tonalyx", "0", false, false, false },
        { "Tonalyx", "0", true, true, true },
        { "Zindo", "0", false, true, false },    // other products show it in the player anyway
        { "Zindo", "1", false, false, false },
        { "Zindo", "1", true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.identity) + " " + c.flavour + (c.needsScale ? " needs a scale" : ""));
        makeModel ({ c.identity, c.flavour });
        // Trigger type 1 is set before the transformer string is loaded. calculateNeedsAScale() is
        // called explicitly so needsAScale() reflects the new string, and the ASSERT guards that
        // precondition before the header is built.
        page().setPatternTriggerType (1);
        page().inputTransformer.setValuesFromString (c.needsScale ? "3,5,0,0,0,0,0_1000" : "");
        page().inputTransformer.calculateNeedsAScale();
        ASSERT_EQ (page().needsAScale(), c.needsScale);
        makeHeader();

        EXPECT_EQ (viewharness::findChild<ScaleChooserComponent> (*header)->isVisible(), c.chooserShown);
        EXPECT_EQ (control (*header, "Tonic")->isVisible(), c.tonicCaptionShown);
    }
}

TEST_F (PageHeaderTest, ATonicOnlyChooserSharesItsPlaceWithTheCaption)
{
    makeModel ({ "Tonalyx", "1" });
    // Set on the sub-project before makeHeader, so the layout reads it at construction.
    model->subProject->scaleChooserStyle = 1;
    makeHeader();

    // In this style the chooser takes only the top 14 pixels of a slot at x 200, and the Tonic
    // caption fills the lower 12 pixels from y 27.
    EXPECT_EQ (viewharness::findChild<ScaleChooserComponent> (*header)->getBounds(), R (200, 11, 200, 14));
    EXPECT_EQ (control (*header, "Tonic")->getBounds(), R (200, 27, 200, 12));
}

TEST_F (PageHeaderTest, ATriggerTypeChangeReachesThePatternRowsToo)
{
    makeHeader();
    auto* pattern = model->getPatternModelForId (page().patternIds[0]);
    ASSERT_NE (pattern, nullptr);
    testenv::MessageRecorder patternMessages (*pattern);

    // Toggling between 0 and 1 guarantees a real change whatever the page's starting value was.
    page().setPatternTriggerType (page().patternTriggerType == 0 ? 1 : 0);
    deliver();
    // The header forwards the page's change to the page's patterns as exactly one
    // patternTriggerTypeChange.
    EXPECT_EQ (patternMessages.count ("patternTriggerTypeChange"), 1);

    // Another page's change does not reach the patterns of the header's page.
    model->pages[1]->setPatternTriggerType (model->pages[1]->patternTriggerType == 0 ? 1 : 0);
    // The count must stay at 1, because page 1 is not the header's page and its change is not
    // forwarded to page 0's patterns.
    deliver();
    EXPECT_EQ (patternMessages.count ("patternTriggerTypeChange"), 1);
}
