/*
 * Checks a combo box wrapped between left and right arrow buttons. The fixture fills the inner box
 * with items around a separator and a section heading, with one text repeated, and counts onChange
 * calls. The tests click the arrows, found by component name, and check which id is selected, that
 * one change is reported only once posted messages are delivered, and that nothing changes at the
 * ends or for unknown text. They also check where the arrows sit and the direction of the brackets
 * they draw.
 */
#include <gtest/gtest.h>

#include "support/MessageRecorder.h"
#include "support/ViewHarness.h"
#include "ui/shared/ComboBoxWithArrows.h"

using namespace viewharness;

namespace
{
struct ComboBoxWithArrowsTest : ::testing::Test
{
    ComboBoxWithArrowsTest()
    {
        box.setBounds (0, 0, 200, 24);

        // Separators and headings take no place in the stepping order; "Beta" stands twice.
        auto& c = *box.comboBox;
        // The ids are not in list order (10, 20, 30, 50, 40), so the cases show that stepping
        // follows list position rather than id.
        c.addItem ("Alpha", 10);
        c.addSeparator();
        c.addItem ("Beta", 20);
        c.addSectionHeading ("More");
        c.addItem ("Gamma", 30);
        c.addItem ("Beta", 50);
        c.addItem ("Delta", 40);
        c.onChange = [this] { ++changes; };
    }

    juce::Component& arrow (const char* name)
    {
        auto* button = findChildNamed (box, name);
        EXPECT_NE (button, nullptr) << name;
        // Falling back to the box keeps the reference valid after the failure has been recorded.
        return button != nullptr ? *button : box;
    }

    ComboBoxWithArrows box;
    int changes = 0;
};
}

TEST_F (ComboBoxWithArrowsTest, ArrowsStepThroughTheItemsAndStopAtTheEnds)
{
    struct Case
    {
        int selectedId;              // 0: show the text instead
        const char* shownText;
        const char* arrowName;
        int expectedId;              // 0: nothing happens
    };

    // Traced: "Gamma  " is trimmed to Gamma (30), so right gives 50; "Beta " matches the later
    // Beta (50), so right gives Delta (40) and left gives Gamma (30).
    const Case cases[] = {
        { 10, "", "arrowRight", 20 },         // over the separator
        { 20, "", "arrowRight", 30 },         // over the heading
        { 30, "", "arrowLeft", 20 },
        { 40, "", "arrowLeft", 50 },
        { 10, "", "arrowLeft", 0 },           // first item: no wrap
        { 40, "", "arrowRight", 0 },          // last item: no wrap
        { 0, "Gamma  ", "arrowRight", 50 },   // trailing blanks are cut
        { 0, "Gamma\t ", "arrowLeft", 20 },
        { 0, "Beta ", "arrowRight", 40 },     // the last "Beta" counts
        { 0, "Beta ", "arrowLeft", 30 },
        { 0, " Gamma", "arrowRight", 0 },     // leading blanks are kept
        { 0, "Epsilon", "arrowLeft", 0 },
        { 0, "", "arrowRight", 0 },
    };

    for (const auto& c : cases)
    {
        const auto context = juce::String (c.selectedId) + " '" + c.shownText + "' " + c.arrowName;

        // Text that is no exact item text leaves the selected id at 0, which the ASSERT confirms
        // before the click.
        if (c.selectedId != 0)
            box.comboBox->setSelectedId (c.selectedId, juce::dontSendNotification);
        else
            box.comboBox->setText (c.shownText, juce::dontSendNotification);
        ASSERT_EQ (box.comboBox->getSelectedId(), c.selectedId) << context;
        // The text is saved so that a case where nothing happens can show that the text was kept
        // as well.
        const auto textBefore = box.comboBox->getText();
        // The counter is reset for each case because the fixture is shared by the whole loop.
        changes = 0;

        click (arrow (c.arrowName));
        // The change callback only runs from the message loop, so messages are delivered before
        // counting.
        EXPECT_TRUE (testenv::deliverPostedMessages());

        if (c.expectedId == 0)
        {
            EXPECT_EQ (box.comboBox->getSelectedId(), c.selectedId) << context;
            EXPECT_EQ (box.comboBox->getText(), textBefore) << context;
            EXPECT_EQ (changes, 0) << context;
        }
        else
        {
            EXPECT_EQ (box.comboBox->getSelectedId(), c.expectedId) << context;
            EXPECT_EQ (changes, 1) << context;
        }
    }
}

TEST_F (ComboBoxWithArrowsTest, StepNotifiesAfterTheClick)
{
    box.comboBox->setSelectedId (10, juce::dontSendNotification);

    // The step moves the selection straight away; only the callback waits.
    box.goUpOrDown (1);
    EXPECT_EQ (box.comboBox->getSelectedId(), 20);
    EXPECT_EQ (changes, 0);   // the owner's callback runs from the message loop

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (changes, 1);
}

TEST_F (ComboBoxWithArrowsTest, ArrowsFlankTheBox)
{
    // In a 200-wide box the 13-wide arrows sit at both edges, with 2-pixel gaps around the
    // 170-wide box from 15 to 185.
    EXPECT_EQ (box.comboBox->getBounds(), juce::Rectangle<int> (15, 0, 170, 24));
    EXPECT_EQ (arrow ("arrowLeft").getBounds(), juce::Rectangle<int> (0, 0, 13, 24));
    EXPECT_EQ (arrow ("arrowRight").getBounds(), juce::Rectangle<int> (187, 0, 13, 24));
    EXPECT_TRUE (box.comboBox->isVisible());
    EXPECT_TRUE (arrow ("arrowLeft").isVisible());
    EXPECT_TRUE (arrow ("arrowRight").isVisible());
}

TEST_F (ComboBoxWithArrowsTest, ArrowsShowLightAngleBracketsPointingOutwards)
{
    for (const auto* name : { "arrowLeft", "arrowRight" })
    {
        auto& button = arrow (name);
        button.setBounds (0, 0, 52, 96);   // larger, so that the shape is easy to read
        const auto image = paintComponent (button);

        const auto ink = inkOf (image);
        ASSERT_GT (ink.pixels, 0) << name;
        // The strongest ink in each arrow must match the given colour.
        EXPECT_TRUE (sameColour (ink.strongest, juce::Colour (0xffdddddd))) << name;

        // A bracket's middle row reaches further towards the side it points to than its top.
        auto inkCentreOfRow = [&] (int y)
        {
            // The lambda averages the x of pixels above half alpha in one row and returns -1 for a
            // row with no ink, which the ASSERTs below catch.
            double sum = 0, n = 0;
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                {
                    sum += x;
                    ++n;
                }
            return n > 0 ? sum / n : -1.0;
        };

        const auto middle = inkCentreOfRow ((ink.top + ink.bottom) / 2);
        // Compares the middle row with a row an eighth of the ink's height below its top.
        const auto upper = inkCentreOfRow (ink.top + (ink.bottom - ink.top) / 8);
        ASSERT_GE (middle, 0.0) << name;
        ASSERT_GE (upper, 0.0) << name;
        // A left bracket's middle must lie more than 5 pixels further left than its upper row, and
        // a right bracket's more than 5 pixels further right.
        if (juce::String (name) == "arrowLeft")
            EXPECT_LT (middle, upper - 5) << name;
        else
            EXPECT_GT (middle, upper + 5) << name;
    }
}
