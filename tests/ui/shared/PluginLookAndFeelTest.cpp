/*
 * Checks the pixels and layout that the plugin's shared look-and-feel classes produce. Each test
 * paints one drawing method, or a whole component, into an off-screen image through the harness
 * helpers paintWith and paintComponent. It then samples single pixels, or the bounds and strongest
 * colour that inkOf reports, against colours from Palette. Table-driven cases cover buttons, combo
 * boxes, bar and raster sliders, popup separators, tooltips, the folder icon, scroll bars, the
 * file browser and property rows. Tests that attach the look and feel to a component with
 * setLookAndFeel detach it again with nullptr once the checks are done.
 */
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
#include "support/ViewHarness.h"
#include "ui/shared/Palette.h"
#include "ui/shared/PluginLookAndFeel.h"
#include "ui/shared/RasterSliderLookAndFeel.h"
#include "ui/shared/TwoColourButtonLookAndFeel.h"

using namespace viewharness;

namespace
{
// Height of the ink of a capital letter in the text-button font of a button this high.
int capitalHeightInButtonFont (PluginLookAndFeel& laf, juce::TextButton& button, int buttonHeight)
{
    // Draws one centred "H" with the font the look and feel picks for a button of buttonHeight,
    // whatever the button's real size. Tests can then compare a drawn label with the font another
    // height would give, such as 26 for an 18-high button.
    const auto image = paintWith (200, 60, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::black);
        g.setFont (laf.getTextButtonFont (button, buttonHeight));
        g.drawText ("H", 0, 0, 200, 60, juce::Justification::centred);
    });
    return inkOf (image).height();
}

// Wraps a slider for the bar tests: no text box, a step of 1.0 and a fixed size, so that each
// paintAt gives the same picture for the same value.
struct BarSlider
{
    BarSlider (juce::LookAndFeel& laf, juce::Slider::SliderStyle style, double minimum, double maximum, int w, int h)
    {
        slider.setSliderStyle (style);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // With an interval of 1.0 the slider snaps to whole numbers, so every value the tests pass
        // lands exactly where the expected rows and cells assume.
        slider.setRange (minimum, maximum, 1.0);
        slider.setLookAndFeel (&laf);
        slider.setBounds (0, 0, w, h);
    }

    // Detaches the look and feel so the slider holds no pointer to it once the wrapper goes away.
    ~BarSlider() { slider.setLookAndFeel (nullptr); }

    // Sets the value without notifying listeners, then paints the whole slider at its current
    // bounds.
    juce::Image paintAt (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        return paintComponent (slider);
    }

    juce::Slider slider;
};
}

//==============================================================================
TEST (PluginLookAndFeel, SmallJoinedButtonsUseALargerFontAndDarkText)
{
    PluginLookAndFeel laf;

    // fontButtonHeight is the button height whose font the drawn text must match, so 26 for an
    // 18-high button means it borrows a larger font.
    struct Case
    {
        const char* what;
        int height;
        int edges;
        bool on;
        juce::Colour text;
        int fontButtonHeight;
    };

    // The expected normal colours come from the look and feel itself, so these cases keep passing
    // if its defaults change.
    const auto onText = laf.findColour (juce::TextButton::textColourOnId);
    const auto offText = laf.findColour (juce::TextButton::textColourOffId);
    // Only 18-high buttons joined on the left or right get black text and the 26-high font, on or
    // off. A 20-high button, a free one and one joined only above keep the toggle colour and a
    // font for their own height.
    const Case cases[] = {
        { "18 high, joined left, on", 18, juce::Button::ConnectedOnLeft, true, juce::Colours::black, 26 },
        { "18 high, joined left, off", 18, juce::Button::ConnectedOnLeft, false, juce::Colours::black, 26 },
        { "18 high, joined right, on", 18, juce::Button::ConnectedOnRight, true, juce::Colours::black, 26 },
        { "20 high, joined left", 20, juce::Button::ConnectedOnLeft, true, onText, 20 },
        { "18 high, free", 18, 0, true, onText, 18 },
        { "18 high, free, off", 18, 0, false, offText, 18 },
        { "18 high, joined only above", 18, juce::Button::ConnectedOnTop, true, onText, 18 },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("H");
        button.setLookAndFeel (&laf);
        button.setBounds (0, 0, 80, c.height);
        button.setConnectedEdges (c.edges);
        button.setToggleState (c.on, juce::dontSendNotification);

        // drawButtonText is called directly, not highlighted and not down, so only the label lands
        // on the transparent image.
        const auto image = paintWith (80, c.height, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, false, false); });
        const auto ink = inkOf (image);
        // An ASSERT here ends the whole test, not just this case, because nothing drawn leaves no
        // ink to measure.
        ASSERT_GT (ink.pixels, 0) << c.what;
        EXPECT_TRUE (sameColour (ink.strongest, c.text)) << c.what << ": " << ink.strongest.toDisplayString (true);
        // The drawn ink is measured against a second rendering, so one pixel of difference is
        // allowed.
        EXPECT_NEAR (ink.height(), capitalHeightInButtonFont (laf, button, c.fontButtonHeight), 1) << c.what;
        button.setLookAndFeel (nullptr);
    }
}

TEST (PluginLookAndFeel, SmallJoinedButtonsShowTheirStateInTheTextAlpha)
{
    PluginLookAndFeel laf;
    juce::TextButton button ("H");
    button.setBounds (0, 0, 80, 18);
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);

    // Paints only the text for the given toggle state. Both states use the same button and bounds,
    // so the ink differs only in alpha.
    auto inkWhen = [&] (bool on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        return inkOf (paintWith (80, 18, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, false, false); }));
    };

    // Same glyph, same place: the alphas differ only by the colour's alpha, 0xff on and 0xe6 off.
    const auto on = inkWhen (true), off = inkWhen (false);
    // Guards the division below; without ink on the on state the ratio means nothing.
    ASSERT_GT (on.alphaTotal, 0.0);
    EXPECT_NEAR (off.alphaTotal / on.alphaTotal, 0xe6 / 255.0, 0.01);
    // The on text must be close to opaque, so that the ratio above comes from the off state being
    // lighter.
    EXPECT_GE (on.strongest.getAlpha(), 0xe0);
}

TEST (PluginLookAndFeel, DisabledButtonsFillWithHalfTransparentDarkGrey)
{
    PluginLookAndFeel laf;

    struct Case
    {
        const char* what;
        juce::Colour background;
        bool selfEnabled, parentEnabled;
        juce::Colour fill;
    };

    // A button disabled by itself or by its parent gets the same fill whatever background it was
    // given. The enabled case shows the passed background unchanged.
    const Case cases[] = {
        { "disabled, red", juce::Colour (0xffff0000), false, true, juce::Colour (0x80303030) },
        { "disabled, accent", Palette::accent, false, true, juce::Colour (0x80303030) },
        { "parent disabled, white", juce::Colour (0xffffffff), true, false, juce::Colour (0x80303030) },
        { "enabled, grey", juce::Colour (0xff4e4e4e), true, true, juce::Colour (0xff4e4e4e) },
    };

    for (const auto& c : cases)
    {
        juce::Component parent;
        juce::TextButton button;
        // The button has to sit inside the parent for parent.setEnabled to make it count as
        // disabled, since JUCE's isEnabled also looks at the parents.
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 60, 24);
        button.setEnabled (c.selfEnabled);
        parent.setEnabled (c.parentEnabled);

        const auto image = paintWith (60, 24, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, c.background, false, false); });
        // The centre pixel, (30, 12), lies away from any rounded corner. Alpha is compared too,
        // since the disabled fill is half transparent.
        EXPECT_TRUE (sameColourAndAlpha (image.getPixelAt (30, 12), c.fill)) << c.what << ": " << image.getPixelAt (30, 12).toDisplayString (true);
    }
}

TEST (PluginLookAndFeel, ButtonCornersAreSquareOnlyOnJoinedSides)
{
    PluginLookAndFeel laf;

    struct Case
    {
        int edges;
        bool squareLeft, squareRight;
    };

    // A corner pixel is opaque only where that side is square. Joining on the top rounds neither
    // side, and joining both sides squares all four corners.
    for (const auto& c : { Case { 0, false, false }, Case { juce::Button::ConnectedOnLeft, true, false },
                           Case { juce::Button::ConnectedOnRight, false, true },
                           Case { juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, true },
                           Case { juce::Button::ConnectedOnTop, false, false } })
    {
        juce::TextButton button;
        button.setBounds (0, 0, 60, 24);
        button.setConnectedEdges (c.edges);

        const auto image = paintWith (60, 24, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, Palette::control, false, false); });
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() > 0, c.squareLeft) << "edges " << c.edges;
        EXPECT_EQ (image.getPixelAt (0, 23).getAlpha() > 0, c.squareLeft) << "edges " << c.edges;
        EXPECT_EQ (image.getPixelAt (59, 0).getAlpha() > 0, c.squareRight) << "edges " << c.edges;
        EXPECT_EQ (image.getPixelAt (59, 23).getAlpha() > 0, c.squareRight) << "edges " << c.edges;
    }
}

TEST (PluginLookAndFeel, TwoColourButtonsRunFromLeftToRightColour)
{
    TwoColourButtonLookAndFeel laf;
    // Both colours start fully transparent, so a fresh instance draws nothing until they are set.
    EXPECT_EQ (laf.leftColour, juce::Colour (0x00000000));
    EXPECT_EQ (laf.rightColour, juce::Colour (0x00000000));

    laf.leftColour = juce::Colour (0xff0000ff);
    laf.rightColour = juce::Colour (0xffff0000);

    juce::TextButton button;
    button.setBounds (0, 0, 100, 24);
    // Green is passed as the button colour; the check at x 50 shows the gradient ignores it.
    const auto image = paintWith (100, 24, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, juce::Colours::green, false, false); });

    // Pixels 5 in from each end must be close to the pure left and right colours.
    const auto left = image.getPixelAt (5, 12), right = image.getPixelAt (94, 12);
    EXPECT_GT (left.getBlue(), 200);
    EXPECT_LT (left.getRed(), 60);
    EXPECT_GT (right.getRed(), 200);
    EXPECT_LT (right.getBlue(), 60);
    EXPECT_LT (image.getPixelAt (50, 12).getGreen(), 60) << "the button's own colour is not used";

    // Once disabled, the same half-transparent fill as PluginLookAndFeel replaces the gradient at
    // both ends.
    button.setEnabled (false);
    const auto disabled = paintWith (100, 24, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, juce::Colours::green, false, false); });
    EXPECT_TRUE (sameColourAndAlpha (disabled.getPixelAt (5, 12), juce::Colour (0x80303030)));
    EXPECT_TRUE (sameColourAndAlpha (disabled.getPixelAt (94, 12), juce::Colour (0x80303030)));
}

//==============================================================================
TEST (PluginLookAndFeel, NarrowComboBoxesHaveNoArrowAndAWiderLabel)
{
    PluginLookAndFeel laf;

    struct Case
    {
        int width;
        bool arrow;
        int labelWidth;
        float fontHeight;
    };

    // 45 is the widest box without an arrow. Without one, the label fills the box inside a 1-pixel
    // border (45 wide gives 44) and uses a smaller font. With the arrow the label is 30 narrower:
    // 120 gives 90 and 46 gives 16.
    for (const auto& c : { Case { 45, false, 44, 12.8f }, Case { 46, true, 16, 13.6f }, Case { 120, true, 90, 13.6f } })
    {
        juce::ComboBox box;
        box.setLookAndFeel (&laf);
        box.setBounds (0, 0, c.width, 16);
        // The box's only child is its label, whose bounds and font the look and feel sets.
        ASSERT_EQ (box.getNumChildComponents(), 1);
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, c.labelWidth, 14)) << c.width;
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), c.fontHeight) << c.width;

        // drawComboBox is given a zero button area, so the arrow position can only come from the
        // width.
        const auto image = paintWith (c.width, 16, [&] (juce::Graphics& g) { laf.drawComboBox (g, c.width, 16, false, 0, 0, 0, 0, box); });
        // Counts bright pixels in rows 4 to 13, from 21 to 8 pixels in from the right edge. At
        // width 45 that is x 24 to 37, where the arrow would go.
        int arrowPixels = 0;
        for (int y = 4; y < 14; ++y)
            for (int x = c.width - 21; x < c.width - 7; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                    ++arrowPixels;
        EXPECT_EQ (arrowPixels > 0, c.arrow) << c.width;
        // The centre of the box shows the plain control fill, with or without an arrow.
        EXPECT_TRUE (sameColour (image.getPixelAt (c.width / 2, 8), Palette::control)) << c.width;
        box.setLookAndFeel (nullptr);
    }
}

//==============================================================================
TEST (PluginLookAndFeel, VerticalBarsOverASymmetricRangeFillFromTheMiddle)
{
    PluginLookAndFeel laf;
    BarSlider bar (laf, juce::Slider::LinearBarVertical, -4.0, 4.0, 20, 90);

    struct Case
    {
        double value;
        std::vector<int> filled, empty;   // rows at x 10
    };

    // The middle is at 45; -2 sits at 67.5 and 3 at 11.25.
    const Case cases[] = {
        { -2.0, { 47, 56, 63 }, { 5, 30, 43, 72, 85 } },
        { 3.0, { 16, 30, 43 }, { 5, 47, 60, 85 } },
    };

    // For -2 the fill runs down from the middle: rows 47 to 63 are filled, and row 43 above the
    // middle and row 72 past 67.5 stay empty. For 3 it runs up from 45 to 11.25.
    for (const auto& c : cases)
    {
        const auto image = bar.paintAt (c.value);
        for (int y : c.filled)
            EXPECT_TRUE (sameColour (image.getPixelAt (10, y), Palette::accent)) << c.value << " row " << y;
        for (int y : c.empty)
            EXPECT_TRUE (sameColour (image.getPixelAt (10, y), Palette::control)) << c.value << " row " << y;
    }
}

TEST (PluginLookAndFeel, VerticalBarsOverOtherRangesFillFromTheBottom)
{
    PluginLookAndFeel laf;
    BarSlider bar (laf, juce::Slider::LinearBarVertical, 0.0, 8.0, 20, 80);

    // On 0 to 8 over 80 rows, 2 sits at 80 - 2 / 8 × 80 = 60. Rows below it are filled and rows
    // above are not.
    const auto image = bar.paintAt (2.0);   // at 60
    for (int y : { 65, 75 })
        EXPECT_TRUE (sameColour (image.getPixelAt (10, y), Palette::accent)) << y;
    for (int y : { 20, 55 })
        EXPECT_TRUE (sameColour (image.getPixelAt (10, y), Palette::control)) << y;
}

TEST (RasterSliderLookAndFeel, LightsTheCellOfTheValueCountedFromTheMinimum)
{
    RasterSliderLookAndFeel laf;

    struct Case
    {
        double minimum, maximum, value;
        int cells, lit;
    };

    // A range has one cell per whole number, max - min + 1, and the lit cell is value - min. So -2
    // to 5 has 8 cells, and 3 lights cell 5.
    const Case cases[] = {
        { -4.0, 4.0, 0.0, 9, 4 },
        { -4.0, 4.0, -4.0, 9, 0 },
        { 0.0, 7.0, 7.0, 8, 7 },
        { 1.0, 8.0, 8.0, 8, 7 },
        { 1.0, 8.0, 1.0, 8, 0 },
        { -2.0, 5.0, -2.0, 8, 0 },
        { -2.0, 5.0, 3.0, 8, 5 },
    };

    for (const auto& c : cases)
    {
        // A bar slider draws inside a 1-pixel border: cells 10 wide, cell i from x 10 i + 1.
        BarSlider bar (laf, juce::Slider::LinearBar, c.minimum, c.maximum, 10 * c.cells + 2, 22);
        const auto image = bar.paintAt (c.value);
        const auto what = juce::String (c.minimum) + " ... " + juce::String (c.maximum) + " at " + juce::String (c.value);

        // Exactly one cell, sampled at its middle (x 10 i + 6), shows the accent colour.
        for (int i = 0; i < c.cells; ++i)
            EXPECT_EQ (sameColour (image.getPixelAt (10 * i + 6, 5), Palette::accent), i == c.lit) << what << ", cell " << i;

        // From the second cell on, the first column of each cell is the outline that separates it
        // from the cell before.
        for (int i = 1; i < c.cells; ++i)
            EXPECT_TRUE (sameColour (image.getPixelAt (10 * i + 1, 5), Palette::outline)) << what << ", line " << i;
    }
}

TEST (RasterSliderLookAndFeel, CellBackgroundOnlyWhenAsked)
{
    RasterSliderLookAndFeel laf;
    // cellBackground is an int flag that starts at 0, meaning unlit cells are left transparent.
    EXPECT_EQ (laf.cellBackground, 0);
    BarSlider bar (laf, juce::Slider::LinearBar, -4.0, 4.0, 92, 22);

    // At value 0 over -4 to 4, cell 4 is lit. x 16 lies in cell 1, which is unlit, so it shows the
    // background or nothing.
    EXPECT_EQ (bar.paintAt (0.0).getPixelAt (16, 5).getAlpha(), 0);

    laf.cellBackground = 1;
    EXPECT_TRUE (sameColourAndAlpha (bar.paintAt (0.0).getPixelAt (16, 5), Palette::control));
}

//==============================================================================
TEST (PluginLookAndFeel, PopupSeparatorIsOneLineHalfWayDown)
{
    PluginLookAndFeel laf;

    struct Case
    {
        int itemHeight, lineOffset;
    };

    // Halves go to the even neighbour: 22 high gives 10.5, drawn at 10.
    for (const auto& c : { Case { 20, 10 }, Case { 21, 10 }, Case { 22, 10 }, Case { 24, 12 }, Case { 1, 0 } })
    {
        const juce::Rectangle<int> item (0, 30, 100, c.itemHeight);
        const auto image = paintWith (100, 60, [&] (juce::Graphics& g)
        {
            // The second argument makes this a separator; the rest are the flags and empty text of
            // an ordinary item.
            laf.drawPopupMenuItem (g, item, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });

        const auto ink = inkOf (image);
        EXPECT_EQ (ink.top, 30 + c.lineOffset) << c.itemHeight;
        EXPECT_EQ (ink.bottom, 30 + c.lineOffset) << c.itemHeight;
        // The line spans x 12 to 87 of the 100-wide item at every height tried, one pixel high.
        EXPECT_EQ (ink.left, 12) << c.itemHeight;
        EXPECT_EQ (ink.right, 87) << c.itemHeight;
        EXPECT_TRUE (sameColourAndAlpha (ink.strongest, Palette::popupMenuSeparator)) << c.itemHeight;
    }

    int w = 0, h = 0;
    // A separator asks for width 50 and half the standard height: 24 gives 12. A standard height
    // of 0 gives 10 rather than 0.
    laf.getIdealPopupMenuItemSize ("x", true, 24, w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (50, 12));
    laf.getIdealPopupMenuItemSize ("x", true, 0, w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (50, 10));
}

//==============================================================================
TEST (PluginLookAndFeel, TooltipsOpenAwayFromTheNearestCorner)
{
    PluginLookAndFeel laf;
    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const juce::String tip ("Drag the chord into the host");

    struct Case
    {
        const char* quarter;
        juce::Point<int> mouse;
        bool left, above;
    };

    // Each quarter picks the side away from its nearest corner. A mouse in the right half puts the
    // box to the left, and one in the lower half puts it above.
    const Case cases[] = {
        { "lower right", { 700, 500 }, true, true },
        { "upper left", { 100, 100 }, false, false },
        { "upper right", { 700, 100 }, true, false },
        { "lower left", { 100, 500 }, false, true },
    };

    for (const auto& c : cases)
    {
        const auto box = laf.getTooltipBounds (tip, c.mouse, parent);
        // These sizes only show that the text produced a real box; the position checks below are
        // the point.
        EXPECT_GT (box.getWidth(), 40) << c.quarter;
        EXPECT_GT (box.getHeight(), 13) << c.quarter;

        // The gaps differ by side. Lower right (700, 500) gives a right edge of 688 and a bottom
        // of 494, while upper left (100, 100) gives x 124 and y 106.
        if (c.left)
            EXPECT_EQ (box.getRight(), c.mouse.x - 12) << c.quarter;
        else
            EXPECT_EQ (box.getX(), c.mouse.x + 24) << c.quarter;

        if (c.above)
            EXPECT_EQ (box.getBottom(), c.mouse.y - 6) << c.quarter;
        else
            EXPECT_EQ (box.getY(), c.mouse.y + 6) << c.quarter;
    }

    // Near an edge the box stays inside the parent.
    EXPECT_TRUE (parent.contains (laf.getTooltipBounds (tip, { 795, 2 }, parent)));
}

TEST (PluginLookAndFeel, TooltipsAreSquareWithAnOutline)
{
    PluginLookAndFeel laf;
    const auto image = paintWith (120, 40, [&] (juce::Graphics& g) { laf.drawTooltip (g, "Hi", 120, 40); });

    // Square corners, with the lighter outline over the background.
    for (auto corner : { juce::Point<int> (0, 0), { 119, 0 }, { 0, 39 }, { 119, 39 } })
    {
        const auto pixel = image.getPixelAt (corner.x, corner.y);
        EXPECT_EQ (pixel.getAlpha(), 0xff) << corner.toString();
        EXPECT_GT (pixel.getRed(), Palette::windowBackground.getRed() + 5) << corner.toString();
        EXPECT_LE (pixel.getRed(), Palette::tooltipOutline.getRed()) << corner.toString();
    }

    EXPECT_TRUE (sameColourAndAlpha (image.getPixelAt (100, 35), Palette::windowBackground));

    // The text starts at the left, inside the margin.
    const auto text = inkOf (image, { 2, 2, 116, 36 });
    // Starts past any x in the scan, so if no bright pixel is found the check below the scan
    // fails.
    int textLeft = 200;
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 118; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                textLeft = juce::jmin (textLeft, x);
    EXPECT_GT (text.pixels, 0);
    EXPECT_GE (textLeft, 5);
    EXPECT_LT (textLeft, 10);
}

//==============================================================================
TEST (PluginLookAndFeel, FolderIconIsParsedOnceAndKept)
{
    PluginLookAndFeel laf;
    // The second call returns the same pointer, so the parsed drawable is kept rather than built
    // again.
    const auto* first = laf.getDefaultFolderImage();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (laf.getDefaultFolderImage(), first);

    // Another look and feel has its own.
    PluginLookAndFeel other;
    // A different pointer from a second instance shows that the cache belongs to each object.
    EXPECT_NE (other.getDefaultFolderImage(), first);

    const auto image = paintWith (57, 51, [&] (juce::Graphics& g)
    {
        first->drawWithin (g, { 0.0f, 0.0f, 57.0f, 51.0f }, juce::RectanglePlacement::centred, 1.0f);
    });
    const auto ink = inkOf (image);
    // The icon must cover more than a third of the 57 × 51 area, that is over 969 pixels, in its
    // one light colour.
    EXPECT_GT (ink.pixels, 57 * 51 / 3);
    EXPECT_TRUE (sameColourAndAlpha (ink.strongest, juce::Colour (0xffdddddd)));
}

//==============================================================================
TEST (PluginLookAndFeel, ScrollBarThumbIsSquareAndBrightensUnderTheMouse)
{
    PluginLookAndFeel laf;
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&laf);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff000080));

    for (bool over : { false, true })
    {
        // A vertical bar with the thumb from row 20, 40 rows long, so rows 20 to 59.
        const auto image = paintWith (10, 100, [&] (juce::Graphics& g) { laf.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 40, over, false); });
        const auto thumb = over ? Palette::accent.brighter (0.25f) : Palette::accent;

        // The thumb colour at x 0 and x 9 in its first and last rows shows a square thumb across
        // the full width.
        for (auto p : { juce::Point<int> (0, 20), { 9, 20 }, { 0, 59 }, { 9, 59 }, { 5, 40 } })
            EXPECT_TRUE (sameColourAndAlpha (image.getPixelAt (p.x, p.y), thumb)) << p.toString() << (over ? " over" : "");
        // Rows 10 and 60, just outside the thumb, show the background colour set on the bar.
        for (auto p : { juce::Point<int> (5, 10), { 5, 60 } })
            EXPECT_TRUE (sameColourAndAlpha (image.getPixelAt (p.x, p.y), juce::Colour (0xff000080))) << p.toString();
    }
    bar.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, FileBrowserLayout)
{
    PluginLookAndFeel laf;
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        testenv::homeFolder(), nullptr, nullptr);
    browser.setLookAndFeel (&laf);
    browser.setBounds (0, 0, 400, 300);

    juce::Rectangle<int> pathBox, goUp, nameBox, list;
    // Children are sorted into slots by type. A second child of the same type would overwrite the
    // first.
    for (auto* child : browser.getChildren())
    {
        if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
            pathBox = child->getBounds();
        else if (dynamic_cast<juce::Button*> (child) != nullptr)
            goUp = child->getBounds();
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            nameBox = child->getBounds();
        else if (dynamic_cast<juce::DirectoryContentsDisplayComponent*> (child) != nullptr)
            list = child->getBounds();
    }

    // Inside 20 on the sides and 5 at the top and bottom: two 22-high rows and the list between.
    EXPECT_EQ (pathBox, juce::Rectangle<int> (20, 5, 310, 22));
    // The path box ends at 330, leaving a 6-pixel gap before the 44-wide button, which ends at 380
    // (400 - 20).
    EXPECT_EQ (goUp, juce::Rectangle<int> (336, 5, 44, 22));
    EXPECT_EQ (nameBox, juce::Rectangle<int> (51, 273, 329, 22));
    // The list starts 10 below the first row (5 + 22 + 10 = 37) and ends 10 above the name box
    // (273 - 10 = 263, so 226 high).
    EXPECT_EQ (list, juce::Rectangle<int> (20, 37, 360, 226));
    browser.setLookAndFeel (nullptr);
}

TEST (PluginLookAndFeel, PropertyRowsKeepANarrowNameColumn)
{
    PluginLookAndFeel laf;
    juce::Value value;
    juce::TextPropertyComponent row (value, "name", 10, false);
    row.setLookAndFeel (&laf);

    row.setSize (300, 25);
    // At 300 wide the content starts at 22. At 30 wide it starts halfway, at 15. The content is
    // one pixel shorter than the 25-high row in both.
    EXPECT_EQ (laf.getPropertyComponentContentPosition (row), juce::Rectangle<int> (22, 0, 278, 24));
    row.setSize (30, 25);
    EXPECT_EQ (laf.getPropertyComponentContentPosition (row), juce::Rectangle<int> (15, 0, 15, 24));
    row.setLookAndFeel (nullptr);
}
