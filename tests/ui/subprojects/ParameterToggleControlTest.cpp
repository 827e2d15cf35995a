// The toggle buttons of the two-state text parameters.
#include "ui/subprojects/ParameterControlTestSupport.h"

#include "ui/shared/Palette.h"
#include "ui/shared/PluginLookAndFeel.h"

using namespace controltest;
using namespace viewharness;

namespace
{
struct ToggleCase
{
    const char* style;
    juce::StringArray entries;
    const char* start;
    // The value after each of three clicks, and whether the button shows "on" then.
    const char* values[3];
    bool on[3];
    bool onAtStart;
};

const ToggleCase toggleCases[] = {
    // "buttonInv" is on while the value is "On".
    { "buttonInv", { "On", "Off" }, "On", { "Off", "On", "Off" }, { false, true, false }, true },
    // "button" with the same entries is on while the value is "Off".
    { "button", { "On", "Off" }, "On", { "Off", "On", "Off" }, { true, false, true }, false },
    // A value that is neither state: the first click goes to the first state.
    { "button", { "On", "Off" }, "Maybe", { "On", "Off", "On" }, { false, true, false }, true },
    // Fewer than two entries: both states are empty, so a click empties the value and
    // further clicks find nothing to change.
    { "button", { "On" }, "On", { "", "", "" }, { false, false, false }, true } };
}

TEST_F (ParameterControls, TogglesSwitchBetweenTheTwoStates)
{
    for (const auto& c : toggleCases)
    {
        SCOPED_TRACE (juce::String (c.style) + " " + c.entries.joinIntoString ("/") + " from " + c.start);
        SubProjectParameterString loop (&sub, "loop", "Loop", 80, 25, 0, 0, c.entries, c.start, c.style);
        auto* button = createControlsAndFind<juce::TextButton> (loop);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getToggleState(), c.onAtStart);

        for (int i = 0; i < 3; ++i)
        {
            clickButton (*button);
            EXPECT_EQ (loop.getValue (-1), c.values[i]) << "click " << i + 1;
            EXPECT_EQ (button->getToggleState(), c.on[i]) << "click " << i + 1;
        }
    }
}

// A page switch or a loaded value shows the state without clicking anything.
TEST_F (ParameterControls, TogglesShowTheCurrentPageWithoutNotifying)
{
    SubProjectParameterString loop (&sub, "loop", "Loop", 80, 25, 0, 0, { "On", "Off" }, "On", "button");
    auto& button = *createControlsAndFind<juce::TextButton> (loop);
    loop.setValue ("Off", 4, false);

    MessageRecorder messages (loop);
    sub.setPageNumber (4, false);
    deliver();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (loop.getValue (4), "Off");
    EXPECT_EQ (messages.messages.joinIntoString (","), SubProjectParameter::changePageNumberMessage);

    sub.setPageNumber (0, false);
    deliver();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (loop.getValue (4), "Off");
    EXPECT_EQ (messages.count (SubProjectParameter::valueChangeMessage), 0);
}

TEST_F (ParameterControls, AToggleThatIsOnFillsWithTheOnColour)
{
    PluginLookAndFeel lookAndFeel;
    SubProjectParameterString loop (&sub, "loop", "Loop", 80, 25, 0, 0, { "On", "Off" }, "Off", "button");
    auto& button = *createControlsAndFind<juce::TextButton> (loop);
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 80, 25);
    ASSERT_TRUE (button.getToggleState());

    // The look and feel dims the fill of a button without focus a little.
    const juce::Point<int> inside { 5, 12 };
    EXPECT_TRUE (sameColour (paintComponent (button).getPixelAt (inside.x, inside.y), Palette::parameterButtonOn, 8));

    clickButton (button);
    ASSERT_FALSE (button.getToggleState());
    EXPECT_FALSE (sameColour (paintComponent (button).getPixelAt (inside.x, inside.y), Palette::parameterButtonOn, 8));

    button.setLookAndFeel (nullptr);
}
