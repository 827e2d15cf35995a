/*
 * Paints ClickableLabelButton and its activity-state variant offscreen and reads the ink for
 * colour, placement and size. It then checks the combo box helper that turns "---" items into
 * separators, and two GraphicTools functions: the vertical linear shadow and SVG parsing. Every
 * check goes through a painted or parsed result rather than the component's internals. inkOf,
 * paintComponent and sameColour come from viewharness.
 */
#include <gtest/gtest.h>

#include "tools/ComponentTools.h"
#include "ui/shared/ClickableLabelButton.h"
#include "ui/shared/GraphicTools.h"
#include "support/HostileXml.h"
#include "support/ViewHarness.h"

using namespace viewharness;

//==============================================================================
TEST (ClickableLabelButtons, DrawOnlyTheTextInTheLabelColour)
{
    ClickableLabelButton button (true);
    button.setBounds (0, 0, 200, 30);

    // A button with no text paints nothing at all, so any ink seen later comes from the text
    // alone.
    EXPECT_EQ (inkOf (paintComponent (button)).pixels, 0);   // no background, no outline

    button.setButtonText ("Manual");
    const auto ink = inkOf (paintComponent (button));
    ASSERT_GT (ink.pixels, 0);
    // The ink must match the default look and feel's label text colour.
    EXPECT_TRUE (sameColour (ink.strongest, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId)));
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Centred by default.
    EXPECT_NEAR ((ink.left + ink.right) / 2.0, 100.0, 6.0);
}

TEST (ClickableLabelButtons, JustificationAndFontOffset)
{
    ClickableLabelButton button (false);
    button.setBounds (0, 0, 300, 40);
    button.setButtonText ("Help");

    button.justification = juce::Justification (33);   // left, vertically centred
    const auto left = inkOf (paintComponent (button));
    // Left justification puts the text within 4 px of the button's left edge.
    EXPECT_LT (left.left, 4);

    // Adding 10 to the font height must give text more than 4 px taller and also wider, so
    // antialiasing noise alone cannot pass the check.
    button.fontHeightOffset = 10;
    const auto bigger = inkOf (paintComponent (button));
    EXPECT_GT (bigger.bottom - bigger.top, left.bottom - left.top + 4);
    EXPECT_GT (bigger.right - bigger.left, left.right - left.left);
}

TEST (ClickableLabelButtons, ActivityStateChoosesTheColour)
{
    ClickableLabelButtonWithActivityState button (true);
    button.setBounds (0, 0, 200, 30);
    button.setButtonText ("Presets");
    button.activeColour = juce::Colour (0xff20c040);   // easy to tell apart

    struct Case
    {
        int state;
        juce::Colour expected;
    };

    // State 1 paints in activeColour. States 0 and 2 both fall back to inactiveColour, whose
    // default grey is checked in the next test.
    for (const auto& c : { Case { 1, juce::Colour (0xff20c040) }, Case { 0, juce::Colour (0xff9a9a9a) },
                           Case { 2, juce::Colour (0xff9a9a9a) } })
    {
        button.setActivityState (c.state);
        EXPECT_EQ (button.activityState, c.state);
        const auto ink = inkOf (paintComponent (button));
        ASSERT_GT (ink.pixels, 0);
        EXPECT_TRUE (sameColour (ink.strongest, c.expected)) << "state " << c.state << ": " << ink.strongest.toDisplayString (true);
    }
}

TEST (ClickableLabelButtons, ActiveColourStartsAsTheDefaultLabelColour)
{
    ClickableLabelButtonWithActivityState button (false);
    EXPECT_EQ (button.activeColour, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::Label::textColourId));
    // This is the same grey the state cases expect for states 0 and 2.
    EXPECT_EQ (button.inactiveColour, juce::Colour (0xff9a9a9a));
    EXPECT_EQ (button.activityState, 0);
}

//==============================================================================
TEST (ComponentTools, SeparatorsTakeNoId)
{
    juce::ComboBox box;
    // Items starting with "---" become separators and consume no ID. The three real items
    // therefore get IDs 1, 2 and 3, counting up from the start ID of 1.
    ComponentTools::comboBoxAddItemListWithSeparators (&box, { "Major", "---", "Minor", "------ more", "Blues" }, 1);

    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "Major");   EXPECT_EQ (box.getItemId (0), 1);
    EXPECT_EQ (box.getItemText (1), "Minor");   EXPECT_EQ (box.getItemId (1), 2);
    EXPECT_EQ (box.getItemText (2), "Blues");   EXPECT_EQ (box.getItemId (2), 3);

    // Separators sit where the "---" items stood.
    juce::StringArray layout;
    // The root menu's iterator shows the separators that getNumItems leaves out.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        layout.add (it.getItem().isSeparator ? "|" : it.getItem().text);
    EXPECT_EQ (layout, juce::StringArray ({ "Major", "|", "Minor", "|", "Blues" }));

    // A null box is accepted and nothing happens.
    ComponentTools::comboBoxAddItemListWithSeparators (nullptr, { "x" }, 1);   // ignored
}

//==============================================================================
TEST (GraphicTools, ShadowFadesAwayFromY)
{
    struct Case
    {
        int height;
        int darkRow, clearRow;    // the rows next to y and at the far edge of the band
        int firstOutside, lastOutside;
    };

    // Height -8 at y 40 fills (0, 32, 300, 8): clear at row 32, dark at row 39.
    // Height 8 fills (0, 40, 300, 8): dark at row 40, clear at row 47.
    for (const auto& c : { Case { -8, 39, 32, 31, 40 }, Case { 8, 40, 47, 39, 48 } })
    {
        juce::Image image (juce::Image::ARGB, 320, 80, true);
        {
            juce::Graphics g (image);
            // The dark edge is expected near alpha 0x40 whatever the colour's own alpha is, fading
            // to below 8 at the far row.
            GraphicTools::drawLinearShadowVertical (g, 40, 300, c.height, juce::Colour (0x10ff0000));   // own alpha ignored
        }

        const auto dark = image.getPixelAt (150, c.darkRow);
        const auto clear = image.getPixelAt (150, c.clearRow);
        EXPECT_NEAR (dark.getAlpha(), 0x40, 6) << c.height;
        EXPECT_LT (clear.getAlpha(), 8) << c.height;
        // Red above blue shows that the colour's RGB is kept even though its alpha is not.
        EXPECT_GT (dark.getRed(), dark.getBlue()) << c.height;

        EXPECT_EQ (image.getPixelAt (150, c.firstOutside).getAlpha(), 0) << c.height;
        EXPECT_EQ (image.getPixelAt (150, c.lastOutside).getAlpha(), 0) << c.height;
        EXPECT_EQ (image.getPixelAt (0, c.darkRow).getAlpha(), dark.getAlpha()) << c.height;   // starts at x 0
        EXPECT_EQ (image.getPixelAt (300, c.darkRow).getAlpha(), 0) << c.height;               // ends at the width
    }

    // A height of 0 draws nothing, so every pixel in the column stays transparent.
    juce::Image untouched (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (untouched);
        GraphicTools::drawLinearShadowVertical (g, 5, 10, 0, juce::Colours::black);
    }
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ (untouched.getPixelAt (5, y).getAlpha(), 0);
}

TEST (GraphicTools, DrawableFromSvg)
{
    const char* svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
                      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";

    auto drawable = GraphicTools::createDrawableFromSVG (svg);
    ASSERT_NE (drawable, nullptr);

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        drawable->draw (g, 1.0f);
    }
    // An opaque red square drawn at opacity 1 fills the centre pixel with exactly that colour.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xffff0000));

    // Malformed text and a null pointer both give null.
    EXPECT_EQ (GraphicTools::createDrawableFromSVG ("not svg <"), nullptr);
    EXPECT_EQ (GraphicTools::createDrawableFromSVG (nullptr), nullptr);

    // Each hostile document must finish parsing without hanging and must still give no drawable.
    for (const auto& d : hostilexml::documents ("svg", "xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\""))
    {
        std::unique_ptr<juce::Drawable> hostile;
        hostilexml::endsWithoutHanging (d.name, [&] { hostile = GraphicTools::createDrawableFromSVG (d.text.toRawUTF8()); });
        EXPECT_EQ (hostile, nullptr) << d.name;
    }
}
