// How the row buttons of the chord-row sub-project show their state.
#include "ui/subprojects/RowButtonFixture.h"

#include "support/ViewHarness.h"
#include "ui/shared/Palette.h"
#include "ui/shared/PluginLookAndFeel.h"

namespace
{
using RowButtonControlView = rowbuttons::Fixture;

// One row of the table: the text written into the Edit parameter, the value of the row's
// ownPattern parameter, and the enabled state and caption the button must show after it redraws.
struct EditCase
{
    const char* state;
    const char* ownPattern;
    bool enabled;
    const char* text;
};

// The part after the bar decides enablement, and ownPattern only changes the caption of an enabled
// button. For example, "04s beat|editable" with "0|0|-|-" gives an enabled "* Edit *", while the
// same pattern under "noneditable" stays a disabled "Edit". A state with no concept part, or an
// empty state, leaves the button disabled.
const EditCase editCases[] = {
    { "04s beat|editable", "", true, "Edit" },
    { "04s beat|editable", "0|0|-|-", true, "* Edit *" },
    { "Two chords|noneditable", "", false, "Edit" },
    { "Two chords|noneditable", "0|0|-|-", false, "Edit" },
    { "editable", "0|0|-|-", false, "Edit" },   // no concept part: not a state of an editable row
    { "", "", false, "Edit" },
};
}

TEST_F (RowButtonControlView, EditShowsTheStateOfItsRow)
{
    // The same button serves every case, so each case must overwrite both values completely;
    // nothing is reset between cases.
    auto& button = buttonOf (sub.chords.edit);

    for (const auto& c : editCases)
    {
        sub.chords.edit.setValue (c.state, -1, false);
        sub.chords.ownPattern.setValue (c.ownPattern, -1, false);
        // The control reads both parameters again only when drawing is triggered. Without this
        // call, the button would still show the previous case.
        sub.chords.edit.triggerDrawing();

        // The label is streamed into each failing expectation so that a failure names the case.
        const auto what = juce::String (c.state) + " / " + c.ownPattern;
        EXPECT_EQ (button.isEnabled(), c.enabled) << what;
        EXPECT_EQ (button.getButtonText(), juce::String (c.text)) << what;

        // The colour is checked only for enabled cases; for disabled ones the table makes no claim
        // about it.
        if (c.enabled)
            EXPECT_EQ (colourOf (sub.chords.edit), Palette::rowButtonActive) << what;
    }

    // The on-colour is checked after all cases have run, to show that no case changed it.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), Palette::parameterButtonOn);
}

TEST_F (RowButtonControlView, EditIsEnabledForConceptsOfOneFileWithOneActivePattern)
{
    struct Case { SubProjectTonalyxRow* row; const char* concept; bool enabled; };
    // The same concept can give different verdicts in different rows. "Top line" is refused in the
    // chords row but accepted in the top row, because each row looks for the concept in its own
    // folder.
    const Case cases[] = {
        { &sub.chords, "04s beat", true },
        { &sub.chords, "Slow", true },
        { &sub.chords, "Two chords", false },      // two active patterns
        { &sub.chords, "Random groove", false },   // numbered variants
        { &sub.chords, "Broken", false },          // does not parse
        { &sub.chords, "Nothing", false },
        { &sub.chords, "Top line", false },        // not in the chords folder
        { &sub.top, "Top line", true },
        { &sub.bottom, "Bass line", true },
        { &sub.extra, "Two groups", false },
    };

    for (const auto& c : cases)
    {
        c.row->pattern.setValue (c.concept, -1, false);
        // The verdict is recomputed only by this call; setting the pattern alone does not refresh
        // the Edit parameter.
        sub.checkTheEditAndInputTransformButtons();

        const auto what = c.row->prefix + " " + c.concept;
        // The Edit parameter holds the concept followed by the verdict, so "Slow" becomes
        // "Slow|editable" and "Two chords" becomes "Two chords|noneditable".
        EXPECT_EQ (c.row->edit.getValue (-1), juce::String (c.concept) + (c.enabled ? "|editable" : "|noneditable")) << what;
        EXPECT_EQ (buttonOf (c.row->edit).isEnabled(), c.enabled) << what;
        EXPECT_EQ (buttonOf (c.row->edit).getButtonText(), "Edit") << what;
    }
}

TEST_F (RowButtonControlView, AConceptFileThatAppearsLaterMakesTheRowEditable)
{
    // At this point "Own line" has no file in the fixture's copy of the concepts, so the extra row
    // refuses it.
    sub.extra.pattern.setValue ("Own line", -1, false);
    sub.checkTheEditAndInputTransformButtons();
    EXPECT_FALSE (buttonOf (sub.extra.edit).isEnabled());

    // One file: editable. A second, numbered one makes the concept a set of variants.
    const auto merged = concepts.getChildFile ("merged");
    // Only the fixture's fresh copy changes, so the shared test data stays untouched. A file in
    // the "merged" folder is what the extra row finds.
    ASSERT_TRUE (merged.getChildFile ("Top line.pge").copyFileTo (merged.getChildFile ("Own line.pge")));
    // Switching to "Nothing" first makes "Own line" a real change. Setting "Own line" twice in a
    // row would keep the earlier verdict.
    const auto chooseAgain = [this]
    {
        // The state is computed again only when the row's concept changes.
        for (const char* concept : { "Nothing", "Own line" })
        {
            sub.extra.pattern.setValue (concept, -1, false);
            sub.checkTheEditAndInputTransformButtons();
        }
    };

    chooseAgain();
    EXPECT_TRUE (buttonOf (sub.extra.edit).isEnabled());

    // A second file with a numbered suffix turns the concept into a set of variants, which the row
    // no longer lets the user edit.
    ASSERT_TRUE (merged.getChildFile ("Top line.pge").copyFileTo (merged.getChildFile ("Own line 01.pge")));
    chooseAgain();
    EXPECT_FALSE (buttonOf (sub.extra.edit).isEnabled());
}

TEST_F (RowButtonControlView, TransformButtonsAreColouredByTheirText)
{
    // Each case pairs a button with the parameter that holds its transform text, plus the caption
    // the button must show; only the page-wide button reads "Page CFX".
    struct Case { InputTransformButton* button; SubProjectParameterString* data; const char* caption; };
    const Case cases[] = {
        { &sub.top.inputTransform, &sub.top.inputTransformData, "CFX" },
        { &sub.chords.inputTransform, &sub.chords.inputTransformData, "CFX" },
        { &sub.bottom.inputTransform, &sub.bottom.inputTransformData, "CFX" },
        { &sub.extra.inputTransform, &sub.extra.inputTransformData, "CFX" },
        { &sub.globalInputTransform, &sub.globalInputTransformData, "Page CFX" },
    };

    for (const auto& c : cases)
    {
        auto& button = buttonOf (*c.button);
        EXPECT_EQ (button.getButtonText(), juce::String (c.caption)) << c.button->key;

        // The sequence goes from empty to non-empty and back to empty. This shows the colour
        // follows the text both ways instead of staying active once set.
        for (const auto& [text, colour] : { std::pair<const char*, juce::Colour> { "", Palette::rowButtonIdle },
                                            { "1,0,0,0,0,0,0_0", Palette::rowButtonActive },
                                            { "", Palette::rowButtonIdle } })
        {
            c.data->setValue (text, -1, false);
            sub.checkTheEditAndInputTransformButtons();
            // Transform buttons stay enabled whatever their text; only the colour reports it.
            EXPECT_TRUE (button.isEnabled()) << c.button->key;
            EXPECT_EQ (colourOf (*c.button), colour) << c.button->key << " " << text;
        }
    }
}

TEST_F (RowButtonControlView, TheColourIsWhatTheButtonIsPaintedWith)
{
    PluginLookAndFeel laf;
    auto& button = buttonOf (sub.chords.inputTransform);
    button.setLookAndFeel (&laf);
    // The button is given the same size as a row's transform button in the layout test, so the
    // sampled pixel falls where it does in the view.
    button.setBounds (0, 0, 38, 18);

    for (const auto& [text, colour] : { std::pair<const char*, juce::Colour> { "", Palette::rowButtonIdle },
                                        { "1,0,0,0,0,0,0_0", Palette::rowButtonActive } })
    {
        sub.chords.inputTransformData.setValue (text, -1, false);
        // This updates the button's colour from the new text before painting.
        sub.chords.inputTransform.triggerDrawing();

        const auto image = viewharness::paintComponent (button);
        // Left of the caption; the look and feel tones the saturation down a little.
        const auto fill = image.getPixelAt (4, 9);
        // A tolerance of 5 per channel absorbs the look and feel's slight change of saturation.
        EXPECT_TRUE (viewharness::sameColour (fill, colour, 5)) << fill.toDisplayString (true);
    }

    // The look and feel is detached before the local object goes out of scope, so the button is
    // not left pointing at a destroyed look and feel.
    button.setLookAndFeel (nullptr);
}
