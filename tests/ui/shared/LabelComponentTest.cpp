/*
 * Paints LabelComponent at height 16 and reads its pixels. The component is a rounded caption pill
 * with an optional arrow pointing right. The tests check where the pill ends, where the arrow's
 * tip lies, how the caption is coloured and placed, how it is cut short, and when changes repaint.
 * isPillInk and isTextInk sort pixels by colour. textRuns groups neighbouring columns of text ink,
 * so the dots of an ellipsis can be told apart from letters.
 */
#include <gtest/gtest.h>

#include "support/ViewHarness.h"
#include "ui/shared/LabelComponent.h"
#include "ui/shared/Palette.h"

using namespace viewharness;

namespace
{
// This value must equal Palette::captionBackground, which the first test checks.
const juce::Colour pillColour (0xff1d1d1d);
const juce::Colour textColour (0xffa5a5a5);

// Pill ink: the pill colour, all but opaque (edges are anti-aliased a little).
bool isPillInk (juce::Colour c)
{
    // Anti-aliased edges fall below alpha 0xf0 and are left out, so only the pill's body counts.
    return c.getAlpha() >= 0xf0 && sameColour (c, pillColour);
}

// Text ink: clearly lighter than the pill.
bool isTextInk (juce::Colour c)
{
    // Text is told from the pill by its red channel being more than 0x20 above the pill's.
    return c.getAlpha() > 0 && c.getRed() > pillColour.getRed() + 0x20;
}

juce::Image paintLabel (LabelComponent& label, int w, int h)
{
    label.setBounds (0, 0, w, h);
    return paintComponent (label);
}

// Column runs of text ink, left to right, with the rows each run covers.
struct Run
{
    int left, right, top, bottom;
};

// Scans the columns from left to right. A column with text ink either starts a new run or extends
// the current one, widening the run's top and bottom; a column with no ink ends the run. For
// example, ink in columns 3 to 5 and in column 8 gives the runs 3..5 and 8..8.
juce::Array<Run> textRuns (const juce::Image& image)
{
    juce::Array<Run> runs;
    bool inRun = false;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        int top = -1, bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (isTextInk (image.getPixelAt (x, y)))
            {
                // The first inked row sets top; later rows only move bottom down.
                top = top < 0 ? y : top;
                bottom = y;
            }

        if (top < 0)
        {
            inRun = false;
            continue;
        }

        if (! inRun)
            runs.add ({ x, x, top, bottom });

        // The last run is always the current one, whether it was just added or is being continued.
        auto& run = runs.getReference (runs.size() - 1);
        run.right = x;
        run.top = juce::jmin (run.top, top);
        run.bottom = juce::jmax (run.bottom, bottom);
        inRun = true;
    }

    return runs;
}
}

TEST (LabelComponent, ColoursAreNamedInThePalette)
{
    EXPECT_EQ (Palette::captionBackground, pillColour);
    EXPECT_EQ (Palette::captionText, textColour);
}

TEST (LabelComponent, PillLeavesRoomForTheArrow)
{
    struct Case
    {
        int width;
        bool arrow;
        int pillWidth;
    };

    // Rows 0 to 4 lie above the arrow (it covers y 5.5 to 10.5 at height 16).
    for (const auto& c : { Case { 60, false, 60 }, Case { 60, true, 55 }, Case { 4, true, 0 }, Case { 4, false, 4 } })
    {
        LabelComponent label;
        label.setShowsArrow (c.arrow);
        const auto image = paintLabel (label, c.width, 16);
        const auto context = juce::String (c.width) + (c.arrow ? " with arrow" : " without arrow");

        // Only rows 0 to 4 are read, above the arrow, so any ink there belongs to the pill.
        juce::Image top (image.getClippedImage ({ 0, 0, c.width, 5 }));
        const auto pill = inkOf (top.createCopy());
        if (c.pillWidth == 0)
        {
            EXPECT_EQ (pill.pixels, 0) << context;
            continue;
        }

        EXPECT_EQ (pill.left, 0) << context;
        EXPECT_EQ (pill.right, c.pillWidth - 1) << context;
        EXPECT_TRUE (isPillInk (image.getPixelAt (c.pillWidth - 1, 8))) << context;
        EXPECT_TRUE (isPillInk (image.getPixelAt (c.pillWidth / 2, 1))) << context;
        // A partly transparent corner pixel shows that the corner is rounded.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0xff) << context;   // rounded corner
    }
}

TEST (LabelComponent, ArrowPointsRightWithItsTipAtTheVerticalCentre)
{
    for (const int width : { 60, 4 })
    {
        LabelComponent label;
        label.setShowsArrow (true);
        const auto image = paintLabel (label, width, 16);

        // The arrow: the five columns on the right, rows below the pill's top part.
        double weightedY = 0, weight = 0;
        // jmax keeps the scan inside the image when the width is under 5. At width 4 the scan
        // starts at x 0 instead of -1.
        for (int x = juce::jmax (0, width - 5); x < width; ++x)
            for (int y = 5; y < 16; ++y)
            {
                const auto a = image.getPixelAt (x, y).getFloatAlpha();
                // This is the alpha-weighted mean of the pixel centres (y + 0.5). A result of 8.0
                // puts the arrow's centre on the middle line of the 16 px height.
                weightedY += a * (y + 0.5);
                weight += a;
            }
        ASSERT_GT (weight, 0.0) << width;
        EXPECT_NEAR (weightedY / weight, 8.0, 0.1) << width;

        // It narrows towards the tip at x = width: the last column has ink only in rows 7 and 8.
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ (image.getPixelAt (width - 1, y).getAlpha() > 0, y == 7 || y == 8) << width << " row " << y;

        // Three columns in from the right, row 8 lies inside the arrow in the pill colour, while
        // row 12 lies below its lower edge and stays clear.
        EXPECT_TRUE (isPillInk (image.getPixelAt (width - 3, 8))) << width;
        EXPECT_EQ (image.getPixelAt (width - 3, 12).getAlpha(), 0) << width;
    }
}

TEST (LabelComponent, CaptionIsGreyAndCentredInThePill)
{
    struct Case
    {
        int width;
        bool arrow;
        double centre;
    };

    // Width 85 minus the arrow's 5 columns leaves an 80 px pill, so the caption's centre stays at
    // 40 in both cases.
    for (const auto& c : { Case { 80, false, 40.0 }, Case { 85, true, 40.0 } })
    {
        LabelComponent label;
        label.setText ("Tonic");
        label.setShowsArrow (c.arrow);
        const auto ink = inkOf (paintLabel (label, c.width, 16), isTextInk);

        ASSERT_GT (ink.pixels, 0) << c.width;
        // The +1 is needed because right is the last inked column, counted inclusively: ink in
        // columns 30 to 49 gives a centre of 40.
        EXPECT_NEAR ((ink.left + ink.right + 1) / 2.0, c.centre, 1.5) << c.width;
        EXPECT_NEAR ((ink.top + ink.bottom + 1) / 2.0, 8.0, 1.5) << c.width;
        // Set in the default typeface at height 11; the ink leaves out the side bearings.
        EXPECT_NEAR (ink.right - ink.left + 1, juce::Font (11.0f).getStringWidthFloat ("Tonic"), 2.5) << c.width;

        // Small glyphs hardly reach full cover: the lightest pixel is a grey close to the text colour.
        juce::Colour brightest;
        // The brightest pixel is chosen by its red channel alone, starting from a transparent
        // black.
        const auto image = paintLabel (label, c.width, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < c.width; ++x)
                if (image.getPixelAt (x, y).getRed() > brightest.getRed())
                    brightest = image.getPixelAt (x, y);
        EXPECT_NEAR (brightest.getRed(), textColour.getRed(), 8) << c.width;
        // Equal channels show that the text is a neutral grey.
        EXPECT_EQ (brightest.getGreen(), brightest.getRed()) << c.width;
        EXPECT_EQ (brightest.getBlue(), brightest.getRed()) << c.width;
    }
}

TEST (LabelComponent, LongCaptionEndsInAnEllipsisInsideThePill)
{
    LabelComponent label;
    label.setText ("Transposition range");
    label.setShowsArrow (true);
    // At width 50 with an arrow, the pill ends at 45, so the text must stay within columns 1 to
    // 44.
    const auto image = paintLabel (label, 50, 16);

    const auto ink = inkOf (image, isTextInk);
    ASSERT_GT (ink.pixels, 0);
    EXPECT_GE (ink.left, 1);
    EXPECT_LE (ink.right, 44);   // the pill ends at 45

    // The last three runs of ink are dots on the baseline, not letters.
    const auto runs = textRuns (image);
    ASSERT_GE (runs.size(), 4);
    // Ellipsis dots lie on the baseline, below the middle of the ink, and each is at most 3 by 3
    // px.
    const auto middle = (ink.top + ink.bottom) / 2;
    for (int i = runs.size() - 3; i < runs.size(); ++i)
    {
        const auto& r = runs.getReference (i);
        EXPECT_LE (r.right - r.left, 2) << "run " << i;
        EXPECT_LE (r.bottom - r.top, 2) << "run " << i;
        EXPECT_GT (r.top, middle) << "run " << i;
    }
    // The run just before the dots must be a letter, taller than 3 px.
    const auto& letter = runs.getReference (runs.size() - 4);
    EXPECT_GT (letter.bottom - letter.top, 3);
}

TEST (LabelComponent, ChangingTheTextOrArrowRepaints)
{
    LabelComponent label;
    label.setBounds (0, 0, 80, 16);
    label.setVisible (true);

    {
        // The label was made visible first, so its repaint requests reach the counter while it is
        // in scope.
        RepaintCounter repaints (label);

        label.setText ("Swing");
        EXPECT_EQ (repaints.count, 1);
        // Setting the same text again must not ask for a repaint.
        label.setText ("Swing");
        EXPECT_EQ (repaints.count, 1);   // unchanged text
        label.setShowsArrow (true);
        EXPECT_EQ (repaints.count, 2);
    }

    const auto shortInk = inkOf (paintComponent (label), isTextInk);
    EXPECT_GT (shortInk.pixels, 0);

    label.setText ("Swing 66%");
    const auto longInk = inkOf (paintComponent (label), isTextInk);
    // The longer caption must give ink more than 10 px wider.
    EXPECT_GT (longInk.right - longInk.left, shortInk.right - shortInk.left + 10);
    EXPECT_EQ (label.getText(), "Swing 66%");
}
