/*
 * Checks how the step view's effects button paints and when it repaints. Each test sets the first
 * step's effect text, lets the change reach the view and paints the button into an image. It then
 * compares chosen pixels with palette colours or key colours. SetUp builds the sequencer and sizes
 * the first view, and every pixel position below depends on that size. The last test uses the
 * effects button and the main button together, since both are drag targets and should show the
 * same drag-over frame.
 */
#include "ui/patterneditor/StepViewFixture.h"

#include "ui/shared/Palette.h"

using namespace stepviews;

namespace
{
class ExtraDataButtonTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        makeSequencer();
        // Every coordinate and row number in these tests assumes this size for the button.
        view (0).setBounds (0, 0, 51, 286);   // the effects button is 49 x 17
    }

    ExtraDataButton& button() { return view (0).extraDataButton; }

    // Clearing first means each case shows only the effects in its own text. The change is
    // delivered before painting, so the image shows the new text.
    juce::Image paintWithEffects (const juce::String& effects)
    {
        step (0).clearExtraDataValues();
        step (0).setExtraDataValuesFromString (effects);
        deliver();
        return viewharness::paintComponent (button());
    }

    // A bar's colour comes from the key's place in this table, not from where the effect appears
    // in the text.
    static juce::Colour colour (int index) { return PatternExtraDataComponent::distinctColors[index]; }
};

// One bar as drawn: the columns that the outline leaves clear, its colour and its height
// above the bottom of the inner area. A button 17 high has an inner height of
// int (17 - 1.4) = 15, so a bar ends on row 14, which the outline (drawn inside
// 0.7 .. 16.3, 1.4 wide) covers by a tenth, as it does row 2.
struct Bar { int left, right, colourIndex, height; };

TEST_F (ExtraDataButtonTest, DrawsOneBarPerEffectInItsKeysColourAsHighAsItsChance)
{
    struct Case { const char* effects; std::vector<Bar> bars; };
    // Worked example: "{r(50)}" is one bar at 50 % chance of a 15-row inner height, so it is 7
    // rows high and its top row is 15 - 7 = 8.
    const Case cases[] = {
        { "{r(50)}", { { 3, 45, 2, 7 } } },
        // Bars go in key order whatever the text's order; the colour is the key's place.
        { "{p(30,50,2,1,1)-(100)}", { { 3, 22, 0, 15 }, { 24, 45, 9, 4 } } },
        { "{a(100,2)n(66,1)#(10)}", { { 3, 14, 1, 1 }, { 16, 30, 3, 9 }, { 32, 45, 8, 15 } } },
        // A tiny chance still shows one pixel.
        { "{v(1,1)}", { { 3, 45, 4, 1 } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.effects);
        const auto image = paintWithEffects (c.effects);
        ASSERT_EQ (image.getHeight(), 17);

        for (auto bar : c.bars)
            for (int x : { bar.left, (bar.left + bar.right) / 2, bar.right })
            {
                SCOPED_TRACE (x);
                const auto barColour = colour (bar.colourIndex);
                // A bar of height 4 has top 11 and fills rows 11 to 14.
                const int top = 15 - bar.height;

                // The outline covers a tenth of row 14, so that row is the bar colour blended 10 %
                // toward the outline, within a tolerance of 3.
                EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (x, 14),
                                                      barColour.interpolatedWith (Palette::stepSequencerOutline, 0.1f), 3));
                // Rows above 3 lie under the outline, so a full-height bar (top 0) is only checked
                // from row 3.
                for (int y = juce::jmax (top, 3); y < 14; ++y)
                    EXPECT_EQ (image.getPixelAt (x, y), barColour) << y;
                // The row just above the bar must show the background. This row is only checked
                // when it is clear of the outline, so tall bars skip it.
                if (top >= 4)
                    EXPECT_EQ (image.getPixelAt (x, top - 1), Palette::stepEffectsBackground);
            }
    }
}

TEST_F (ExtraDataButtonTest, BarsSplitTheWidthWithAOnePixelGapBetweenThem)
{
    // Two bars over 49 pixels: 24.5 each, the first one pixel short of the second.
    const auto image = paintWithEffects ("{-(100)#(100)}");

    // Column 22 is the first bar's last column, 23 is the one-pixel gap and 24 starts the second
    // bar. Column 45 is the second bar's last column left clear by the outline.
    EXPECT_EQ (image.getPixelAt (22, 8), colour (0));
    EXPECT_EQ (image.getPixelAt (23, 8), Palette::stepEffectsBackground);
    EXPECT_EQ (image.getPixelAt (24, 8), colour (1));
    EXPECT_EQ (image.getPixelAt (45, 8), colour (1));
}

TEST_F (ExtraDataButtonTest, BackgroundTellsWhetherTheStepHasEffectsAndTheOutlineFramesIt)
{
    struct Case { const char* effects; juce::Colour background; };

    // Empty text and any effect text give the two different backgrounds. The outline pixels must
    // be the same in both cases.
    for (auto c : { Case { "", Palette::stepNoEffectsBackground }, Case { "{r(10)}", Palette::stepEffectsBackground } })
    {
        SCOPED_TRACE (c.effects);
        const auto image = paintWithEffects (c.effects);
        EXPECT_EQ (image.getPixelAt (24, 4), c.background);
        // The outline lies inside 0.7 .. 48.3 x 0.7 .. 16.3.
        EXPECT_EQ (image.getPixelAt (24, 1), Palette::stepSequencerOutline);
        EXPECT_EQ (image.getPixelAt (1, 8), Palette::stepSequencerOutline);
        EXPECT_EQ (image.getPixelAt (47, 8), Palette::stepSequencerOutline);
        EXPECT_EQ (image.getPixelAt (24, 15), Palette::stepSequencerOutline);
    }

    // A button built with nullptr still paints, and it uses the no-effects background.
    ExtraDataButton unbound (nullptr);
    unbound.setSize (49, 17);
    EXPECT_EQ (viewharness::paintComponent (unbound).getPixelAt (24, 8), Palette::stepNoEffectsBackground);
}

TEST_F (ExtraDataButtonTest, RepaintsWhenTheEffectsTextChangesAndOnlyThen)
{
    // Both the view and the sequencer are shown first, because a hidden JUCE component ignores
    // repaint requests.
    view (0).setVisible (true);
    sequencer->setVisible (true);
    viewharness::RepaintCounter counter (button());

    step (0).setExtraDataValue ("r", { 50 });
    deliver();
    EXPECT_EQ (button().lastExtraDataString, "{r(50)}");
    EXPECT_GE (counter.count, 1);

    // Refreshing from an unchanged model keeps the same text, so it must not ask for a repaint.
    counter.count = 0;
    view (0).setDisplayFromModel();
    EXPECT_EQ (counter.count, 0);

    step (0).setExtraDataValue ("r", { 60 });
    deliver();
    EXPECT_GE (counter.count, 1);
    EXPECT_EQ (button().lastExtraDataString, "{r(60)}");
}

TEST_F (ExtraDataButtonTest, ADragOverFramesTheButtonInWhiteWithAPlusWhileCommandIsHeld)
{
    // The area near the top-left corner where the plus sign is drawn.
    const auto inTopLeft = juce::Rectangle<int> (3, 3, 7, 10);
    // Counts a pixel as white ink when it is bright and mostly opaque.
    auto whiteInk = [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getAlpha() > 128; };

    struct Case { bool over, command; bool frame, plus; };
    const Case cases[] = { { false, false, false, false }, { false, true, false, false },
                           { true, false, true, false }, { true, true, true, true } };

    for (auto c : cases)
    {
        // The four cases cross "dragged over" with "Command held". The plus needs both, and the
        // frame needs only the drag.
        SCOPED_TRACE (juce::String (c.over ? "over" : "not over") + (c.command ? ", Command" : ""));
        ScopedModifiers mods (ScopedModifiers::command (c.command));

        // Both buttons are drag targets and must meet the same expectations.
        for (juce::Button* b : { (juce::Button*) &button(), (juce::Button*) &view (0).mainButton })
        {
            auto& target = dynamic_cast<StepDragButton&> (*b);
            target.isDragOver = c.over;
            const auto image = viewharness::paintComponent (target);

            // The frame is sampled at the top-left corner and at the middle of the bottom row.
            EXPECT_EQ (whiteInk (image.getPixelAt (0, 0)), c.frame);
            EXPECT_EQ (whiteInk (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 1)), c.frame);
            EXPECT_EQ (viewharness::inkOf (image, inTopLeft, whiteInk).pixels > 0, c.plus);
            // Reset so the next button or case does not start out dragged over.
            target.isDragOver = false;
        }
    }
}
}
