/*
 * Tests the side bar built on the fixture's plugin model. They check the order of its children,
 * the names and texts of its labels, and the logo image it shows. They also trace how the logo's
 * height sets the layout, and how page messages light one label and show the export label.
 * Painting is checked pixel by pixel against the palette. The static depth-first component search
 * and the lookup of the frame's generator view are tested on small trees and on a full frame.
 */
#include "ui/generator/alverine/AlverineFrameFixture.h"

#include "ui/generator/GeneratorViewWrapperComponent.h"
#include "ui/generator/editpage/ChordProgressionEditComponent.h"
#include "ui/generator/presetpage/GeneratorMainComponent.h"
#include "ui/generator/sidebar/ModificatorComponentsHolder.h"
#include "ui/shared/Palette.h"

using testenv::MessageRecorder;

namespace
{
// The three labels whose activity state follows the current page; export and settings are left out
// because the page test checks only their visibility.
juce::Array<ClickableLabelButtonWithActivityState*> sectionLabels (AlverineSideBarComponent& bar)
{
    return { &bar.startLabel, &bar.chordsLabel, &bar.packagesLabel };
}
}

using AlverineSideBarComponentTest = AlverineFrameFixture;

TEST_F (AlverineSideBarComponentTest, BuildsItsLabelsWithNamesTextsAndOrder)
{
    // Each test builds its own bar on the fixture's model, so no state carries over between tests.
    AlverineSideBarComponent bar (plugin.get());

    struct Expected
    {
        ClickableLabelButtonWithActivityState* label;
        const char* name;
        const char* text;
    };

    const Expected expected[] = {
        { &bar.startLabel, "startLabel", "Home" },
        { &bar.chordsLabel, "chordsLabel", "Chords" },
        { &bar.packagesLabel, "packagesLabel", "Packages" },
        { &bar.exportLabel, "exportLabel", "Export" },
        { &bar.settingsLabel, "settingsLabel", "Settings" },
    };

    // The progress line, the logo, then the labels in their order.
    ASSERT_EQ (bar.getNumChildComponents(), 7);
    // In JUCE, later children paint on top, so the progress line at index 0 lies under the logo
    // and the labels.
    EXPECT_EQ (bar.getChildComponent (0), &bar.playbackDisplay);
    EXPECT_EQ (bar.getChildComponent (1), &bar.logoButton);
    // The progress line's timer runs from construction at its start interval, before any page is
    // shown.
    EXPECT_TRUE (bar.playbackDisplay.isTimerRunning());
    EXPECT_EQ (bar.playbackDisplay.getTimerInterval(), PlaybackDisplayComponent::startIntervalMs);

    // The labels sit at child indices 2 to 6, so expected[i] is compared with child 2 + i; the
    // assert on seven children keeps those indices in range.
    for (int i = 0; i < 5; ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.text);
        EXPECT_EQ (bar.getChildComponent (2 + i), e.label);
        EXPECT_EQ (e.label->getName(), e.name);
        EXPECT_EQ (e.label->getButtonText(), e.text);
        // The flag is wrapped in a Justification so that the comparison uses the same type as the
        // label's field.
        EXPECT_EQ (e.label->justification, juce::Justification (juce::Justification::centredLeft));
    }
}

// The logo is 244 by 60, transparent at its edges, and carries white ink only.
TEST_F (AlverineSideBarComponentTest, TheLogoIsTheProductNameInWhiteOnAClearGround)
{
    AlverineSideBarComponent bar (plugin.get());
    const auto& logo = bar.logoImage;

    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 244);
    EXPECT_EQ (logo.getHeight(), 60);

    // 243 and 59 are the last column and row, so all four corner pixels must be fully clear.
    for (const auto corner : { juce::Point<int> (0, 0), { 243, 0 }, { 0, 59 }, { 243, 59 } })
        EXPECT_EQ (logo.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();

    // The ink is white and lies in the middle: the name across most of the width.
    const auto white = viewharness::inkOf (logo, [] (juce::Colour c) { return c.getAlpha() > 0xf0 && c.getBrightness() > 0.97f; });
    // Any pixel that is fairly opaque and saturated above 0.05 counts as tinted, and none may
    // exist.
    const auto coloured = viewharness::inkOf (logo, [] (juce::Colour c) { return c.getAlpha() > 0x40 && c.getSaturation() > 0.05f; });
    EXPECT_GT (white.pixels, 1000);
    EXPECT_EQ (coloured.pixels, 0);
    // The white ink spans more than 122 pixels, half the image width.
    EXPECT_GT (white.right - white.left, 244 / 2);
    // The ink touches neither the top row nor the bottom row, so the name has a margin above and
    // below.
    EXPECT_GT (white.top, 0);
    EXPECT_LT (white.bottom, 59);

    // The button shows it in every state.
    EXPECT_TRUE (bar.logoButton.isVisible());
    // The normal and the pressed image both have the logo's width, so pressing does not swap in
    // another picture.
    EXPECT_EQ (bar.logoButton.getNormalImage().getWidth(), 244);
    EXPECT_EQ (bar.logoButton.getDownImage().getWidth(), 244);
}

// The logo is drawn 122 wide at (30, 44), with height logoHeight * 122 / logoWidth; the first
// label starts 30 below it, and at 35 when there is no logo.
TEST_F (AlverineSideBarComponentTest, LaysOutLogoAndLabelsFromTheLogosHeight)
{
    struct Case
    {
        // Worked rows: 61 * 122 / 244 = 30.5 rounds to 31, giving 44 + 31 + 30 = 105; 61 * 122 /
        // 245 = 30.38 rounds to 30, giving 104; 0.122 is raised to 1, giving 75.
        int logoWidth, logoHeight;      // 0 x 0: no logo
        int logoButtonHeight;
        int firstLabelY;
    };

    // The logo is shown 122 wide; its height rounds half away from zero, at least 1.
    const Case cases[] = {
        { 244, 60, 30, 104 },
        { 244, 61, 31, 105 },       // 30.5
        { 245, 61, 30, 104 },       // 30.38
        { 122, 200, 200, 274 },
        { 1000, 1, 1, 75 },         // 0.122
        { 0, 0, 0, 35 },
    };

    // One bar serves every case; only its logo image changes between passes.
    AlverineSideBarComponent bar (plugin.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.logoWidth) + "x" + juce::String (c.logoHeight));
        // The no-logo case gets a null image rather than a zero-sized one.
        bar.logoImage = c.logoWidth > 0 ? juce::Image (juce::Image::ARGB, c.logoWidth, c.logoHeight, true) : juce::Image();
        // The bounds are the same on every pass, so setBounds triggers a relayout only the first
        // time.
        bar.setBounds (0, 41, 225, 469);
        // An explicit call makes each new logo image take effect.
        bar.resized();

        // Only when there is a logo is the button placed; without one its bounds are not checked.
        if (c.logoWidth > 0)
            EXPECT_EQ (bar.logoButton.getBounds(), juce::Rectangle<int> (30, 44, 122, c.logoButtonHeight));

        const int y = c.firstLabelY;
        EXPECT_EQ (bar.playbackDisplay.getBounds(), juce::Rectangle<int> (0, 0, 225, 2));
        // The top labels are 180 by 22 at x 30 and step 32 down: 22 high plus a 10 pixel gap.
        EXPECT_EQ (bar.startLabel.getBounds(), juce::Rectangle<int> (30, y, 180, 22));
        EXPECT_EQ (bar.chordsLabel.getBounds(), juce::Rectangle<int> (30, y + 32, 180, 22));
        EXPECT_EQ (bar.packagesLabel.getBounds(), juce::Rectangle<int> (30, y + 64, 180, 22));
        // Export and settings hang from the bottom edge, at 469 - 86 = 383 and 469 - 54 = 415,
        // whatever the logo.
        EXPECT_EQ (bar.exportLabel.getBounds(), juce::Rectangle<int> (30, 469 - 86, 180, 22));
        EXPECT_EQ (bar.settingsLabel.getBounds(), juce::Rectangle<int> (30, 469 - 54, 180, 22));
    }
}

TEST_F (AlverineSideBarComponentTest, AnIdentityWithoutALogoHasNoLogoButtonAndLabelsFromThirtyFive)
{
    // The plain identity embeds no logo of its own.
    PluginModel plain (BuildConfig { "Tonalyx", "2" });
    // The bar is built on a local model of its own instead of the fixture's.
    AlverineSideBarComponent bar (&plain);
    bar.setSize (225, 469);

    EXPECT_FALSE (bar.logoImage.isValid());
    // Without a logo the button is never added as a child, not merely hidden.
    EXPECT_EQ (bar.logoButton.getParentComponent(), nullptr);
    EXPECT_FALSE (bar.logoButton.isVisible());
    // 35 and 35 + 64 = 99 match the no-logo row of the layout table above.
    EXPECT_EQ (bar.startLabel.getY(), 35);
    EXPECT_EQ (bar.packagesLabel.getY(), 99);
}

// Page 0 lights the home label and page 1 the chords label. Every page from 2 upward lights
// packages and shows export, while settings stays visible throughout.
TEST_F (AlverineSideBarComponentTest, LightsTheLabelOfThePageAndShowsExportFromThePresetPageOn)
{
    struct Case
    {
        int page;
        int home, chords, packages;
        bool exportShown;
    };

    // The final row returns to page 0, which proves that the packages light and the export label
    // are cleared again.
    const Case cases[] = {
        { 0, 1, 0, 0, false },
        { 1, 0, 1, 0, false },
        { 2, 0, 0, 1, true },
        { 3, 0, 0, 1, true },
        { 7, 0, 0, 1, true },
        { 0, 1, 0, 0, false },
    };

    AlverineSideBarComponent bar (plugin.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("page " + juce::String (c.page));
        showPage (c.page);

        EXPECT_EQ (bar.startLabel.activityState, c.home);
        EXPECT_EQ (bar.chordsLabel.activityState, c.chords);
        EXPECT_EQ (bar.packagesLabel.activityState, c.packages);
        EXPECT_EQ (bar.exportLabel.isVisible(), c.exportShown);
        EXPECT_TRUE (bar.settingsLabel.isVisible());
    }

    // Only the page message sets them: another message leaves them as they are.
    gen().currentPageIndex = 1;
    // The page index now says 1, but only a sound-name message goes out; the labels keep the
    // page-0 state from the last case.
    gen().sendActionMessage (GeneratorModel::soundNameChangeMessage);
    // The message is delivered before anything is checked.
    settle();
    EXPECT_EQ (bar.startLabel.activityState, 1);
    EXPECT_EQ (bar.chordsLabel.activityState, 0);
}

TEST_F (AlverineSideBarComponentTest, PaintsItsGroundItsEdgeAndTheLitLabelInTheTextColour)
{
    // The bar is painted at full size with the chords page lit.
    AlverineSideBarComponent bar (plugin.get());
    bar.setSize (225, 469);
    showPage (1);

    const auto image = viewharness::paintComponent (bar);
    // (10, 300) lies between the top labels and the bottom ones, so it shows bare ground; column
    // 224 is the last and holds the edge colour from top to bottom.
    EXPECT_EQ (image.getPixelAt (10, 300), Palette::AlverineFrame::sideBarBackground);
    EXPECT_EQ (image.getPixelAt (224, 10), Palette::AlverineFrame::sideBarEdge);
    EXPECT_EQ (image.getPixelAt (224, 468), Palette::AlverineFrame::sideBarEdge);

    // Each label's text in its own colour: the lit one ("Chords") bright, the others grey.
    for (auto* label : sectionLabels (bar))
    {
        SCOPED_TRACE (label->getButtonText());
        // The label lit by page 1 is expected in its active colour and the others in their
        // inactive colour.
        const auto colour = label->activityState == 1 ? label->activeColour : label->inactiveColour;
        const auto ink = viewharness::inkOf (image, label->getBounds(),
                                             [colour] (juce::Colour c) { return viewharness::sameColour (c, colour, 8); });
        EXPECT_GT (ink.pixels, 10);
        // No ink of the label's colour lies left of the label, so the text starts inside its own
        // bounds.
        EXPECT_GE (ink.left, label->getX());
    }

    // Without distinct colours the loop above could not tell lit from unlit.
    EXPECT_NE (bar.chordsLabel.activeColour, bar.chordsLabel.inactiveColour);
}

// The search looks at the root first, then descends each child in order, and returns the first
// component of the class.
TEST_F (AlverineSideBarComponentTest, FindsTheFirstComponentOfAClassDepthFirst)
{
    juce::Component root, a, b;
    juce::Label inA, inB;
    a.addChildComponent (inA);
    b.addChildComponent (inB);
    root.addChildComponent (a);
    root.addChildComponent (b);

    // A null root yields null.
    EXPECT_EQ (AlverineSideBarComponent::findDescendantComponent<juce::Label> (nullptr), nullptr);
    // Child a comes before b, so the label inside a is found even though b holds one as well.
    EXPECT_EQ (AlverineSideBarComponent::findDescendantComponent<juce::Label> (&root), &inA);
    // The root itself counts when it is of the class.
    EXPECT_EQ (AlverineSideBarComponent::findDescendantComponent<juce::Label> (&inB), &inB);
    EXPECT_EQ (AlverineSideBarComponent::findDescendantComponent<juce::Component> (&root), &root);
    // With no match anywhere in the tree the result is null.
    EXPECT_EQ (AlverineSideBarComponent::findDescendantComponent<juce::TextButton> (&root), nullptr);
}

TEST_F (AlverineSideBarComponentTest, FindsTheViewOfItsFrameAndItsPagesInIt)
{
    AlverineMainComponentHolder frame (plugin.get());
    auto& bar = frame.sideBarComponent;
    // Inside a frame the bar reaches the frame's generator view.
    auto* view = bar.findGeneratorView();

    ASSERT_EQ (view, frame.generatorView.get());
    // The chord editor found in the view is the view's own editor page.
    EXPECT_EQ (AlverineSideBarComponent::findDescendantComponent<ChordProgressionEditComponent> (view), &view->editorPage);
    auto* tileList = AlverineSideBarComponent::findDescendantComponent<GeneratorMainComponent> (view);
    ASSERT_NE (tileList, nullptr);
    // The modificator holder is looked for under the tile list rather than the whole view.
    EXPECT_NE (AlverineSideBarComponent::findDescendantComponent<ModificatorComponentsHolder> (tileList), nullptr);

    // A bar on its own finds nothing.
    AlverineSideBarComponent alone (plugin.get());
    // A bar that belongs to no frame has no view to find.
    EXPECT_EQ (alone.findGeneratorView(), nullptr);
}
