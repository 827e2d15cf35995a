// The caption of a parameter: a click resets the current page to the default.
#include "ui/subprojects/ParameterControlTestSupport.h"

#include "ui/subprojects/ResetClickLabel.h"

using namespace controltest;
using namespace viewharness;

namespace
{
// One row per combination of the two caption flags and whether page 2 already holds the default;
// reset and newSeed are what the click must produce.
struct CaptionCase
{
    const char* name;
    bool resetOnCaptionClick;
    bool newSeedOnValueChange;
    bool startAtDefault;
    // Expected after the click:
    bool reset;
    bool newSeed;
};

// A seed is drawn only when both flags are set. With resetOnCaptionClick clear, the click changes
// neither the value nor the seed.
const CaptionCase captionCases[] = {
    { "resets and draws a seed", true, true, false, true, true },
    // Already at the default: still a "valueChange", so still a new seed.
    { "at the default, still a seed", true, true, true, true, true },
    { "resets without a seed", true, false, false, true, false },
    { "reset flag clear", false, true, false, false, false } };
}

TEST_F (ParameterControls, ClickingTheCaptionResetsTheCurrentPage)
{
    for (const auto& c : captionCases)
    {
        SCOPED_TRACE (c.name);
        SubProjectParameterDouble velocity (&sub, "velocity", "Velocity", 200, 25, 0, 0, 0.0, 1.0, 0.25);
        velocity.resetOnCaptionClick = c.resetOnCaptionClick;
        velocity.newSeedOnValueChange = c.newSeedOnValueChange;
        createControls();

        // Page 2 becomes current before the values are written, so the click acts on page 2 while
        // page 1 holds 0.75 to show that other pages are left alone.
        sub.setPageNumber (2, true);
        velocity.setValue (c.startAtDefault ? 0.25 : 0.75, 2, false);
        velocity.setValue (0.75, 1, false);
        deliver();
        auto* caption = captionOf (velocity);
        ASSERT_NE (caption, nullptr);
        caption->setBounds (0, 0, 200, 15);

        // The seed is read before the click so the test can tell whether the reset drew a new one.
        const int seedBefore = sub.getSeedForPage (2);
        MessageRecorder messages (velocity);
        click (*caption);
        deliver();
        // When page 2 starts at the default, 0.25 is expected whether or not a reset happens;
        // otherwise 0.75 stays unless the reset flag is set.
        EXPECT_EQ (velocity.getValue (2), c.reset || c.startAtDefault ? 0.25 : 0.75);
        EXPECT_EQ (velocity.getValue (1), 0.75);   // other pages keep theirs
        EXPECT_EQ (sub.getSeedForPage (2) != seedBefore, c.newSeed);
        // A reset sends exactly one valueChange, even when the value was already at the default.
        EXPECT_EQ (messages.count (SubProjectParameter::valueChangeMessage), c.reset ? 1 : 0);
        // The slider must follow the reset value of page 2.
        EXPECT_EQ (componentOf<juce::Slider> (velocity)->getValue(), velocity.getValue (2));
    }
}

TEST_F (ParameterControls, TheCaptionIsTheCentredDisplayName)
{
    SubProjectParameterInt length (&sub, "maxLength", "Max rhythm length", 200, 25, 0, 0, 3, 16, 12);
    // The label is built straight from the parameter, with no control factory involved.
    ResetClickLabel label (length);

    EXPECT_EQ (label.getName(), "displayLabel");
    EXPECT_EQ (label.getText(), "Max rhythm length");
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
}
