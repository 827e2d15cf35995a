/*
 * Tests one PatternComponent row, built by makeRow at 1097 x 187 for a slot of page 0. The tests
 * cover fixed control bounds, control ranges and items, which controls show for a given slot,
 * activity, link and trigger type, the painted background, strip and dashed line, and how each
 * control edits the pattern. Pattern and page changes reach the row as posted messages, so a check
 * after a model change runs deliver() first. Control edits use synchronous notification or
 * clickButton and are read back from the model. File choosers and the transformation editor are
 * answered through the fixture's scripted ui, and painted output is measured column by column with
 * pixelsInColumn.
 */
#include "ui/pages/PagesViewFixture.h"

#include "converter/MidiConverterModel.h"
#include "ui/patterneditor/StepComponent.h"
#include "ui/shared/Palette.h"

using namespace viewharness;

namespace
{
using R = juce::Rectangle<int>;

// Item texts in index order, for comparing a whole list as one joined string.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    return texts;
}

juce::Array<int> itemIds (const juce::ComboBox& box)
{
    juce::Array<int> ids;
    for (int i = 0; i < box.getNumItems(); ++i)
        ids.add (box.getItemId (i));
    return ids;
}

// Pixels of column x, from y 1 to 182, in the colour.
int pixelsInColumn (const juce::Image& image, int x, juce::Colour colour)
{
    // The alpha threshold of 0xc0 leaves out mostly transparent pixels, and tolerance 6 admits
    // slightly shaded line pixels.
    return inkOf (image, { x, 1, 1, 182 }, [colour] (juce::Colour c) { return c.getAlpha() > 0xc0 && sameColour (c, colour, 6); })
        .pixels;
}
}

TEST_F (PagesViewTest, EveryControlHasItsFixedPlace)
{
    // Slot 1 is used because slot 0 is built as the first row.
    auto& row = makeRow (1);

    // The backdrops enclose their buttons. repeatBackdrop at (310, 113, 92, 22) surrounds the
    // three repeat buttons, and linkBackdrop starts 3 pixels above the row's top edge.
    const std::pair<juce::Component*, R> places[] {
        { &row.activeButton, { 24, 62, 38, 38 } },        { &row.cfxButton, { 24, 104, 38, 22 } },
        { &row.startHereButton, { 24, 130, 38, 22 } },    { &row.inputSourceButton, { 117, 5, 24, 12 } },
        { &row.linkBackdrop, { 109, -3, 40, 26 } },       { &row.modeBox, { 104, 57, 194, 29 } },
        { &row.stepSizeBox, { 309, 57, 93, 29 } },        { &row.repeatNewButton, { 316, 116, 22, 16 } },
        { &row.repeatOnceButton, { 344, 118, 22, 12 } },  { &row.repeatKeepButton, { 373, 117, 22, 15 } },
        { &row.repeatBackdrop, { 310, 113, 92, 22 } },    { &row.weightSlider, { 168, 116, 102, 11 } },
        { &row.octaveSlider, { 168, 130, 102, 11 } },     { &row.stepView, { 426, 10, 550, 167 } },
        { &row.resetButton, { 1000, 10, 71, 20 } },       { &row.copyButton, { 1000, 35, 71, 20 } },
        { &row.pasteButton, { 1000, 54, 71, 20 } },       { &row.loadButton, { 1000, 73, 71, 20 } },
        { &row.saveButton, { 1000, 92, 71, 20 } },        { &row.importButton, { 1000, 111, 71, 20 } },
        { &row.lengthSlider, { 1000, 151, 71, 24 } },     { &row.weightCaption, { 110, 115, 53, 12 } },
        { &row.octaveCaption, { 110, 130, 53, 12 } },     { &row.modeCaption, { 110, 83, 46, 15 } },
        { &row.stepSizeCaption, { 325, 83, 61, 15 } },    { &row.runModeCaption, { 325, 133, 61, 15 } },
    };

    // The places do not follow the row's size.
    for (auto size : { juce::Point<int> (rowWidth, rowHeight), juce::Point<int> (400, 60) })
    {
        // Shrinking the row to 400 x 60 must leave every bound unchanged.
        row.setSize (size.x, size.y);

        for (const auto& [control, bounds] : places)
            EXPECT_EQ (control->getBounds(), bounds) << control->getName() << " " << size.toString();
    }

    // Captions: two point at their sliders, the backdrops are empty pills behind their buttons.
    const std::tuple<LabelComponent*, const char*, bool> captions[] {
        { &row.weightCaption, "Weight", true },      { &row.octaveCaption, "Octave", true },
        { &row.modeCaption, "Mode", false },         { &row.stepSizeCaption, "Step size", false },
        { &row.runModeCaption, "Run mode", false },  { &row.repeatBackdrop, "", false },
        { &row.linkBackdrop, "", false },
    };

    // Only the weight and octave captions draw an arrow. The two backdrops are captions with empty
    // text.
    for (const auto& [caption, text, arrow] : captions)
    {
        EXPECT_EQ (caption->getText(), juce::String (text));
        EXPECT_EQ (caption->showsArrow(), arrow) << text;
    }

    // A lower child index is painted first, so each backdrop stays behind the buttons it frames.
    EXPECT_LT (row.getIndexOfChildComponent (&row.repeatBackdrop), row.getIndexOfChildComponent (&row.repeatNewButton));
    EXPECT_LT (row.getIndexOfChildComponent (&row.linkBackdrop), row.getIndexOfChildComponent (&row.inputSourceButton));
}

TEST_F (PagesViewTest, ControlsHaveTheirRangesAndItems)
{
    auto& row = makeRow (1);

    EXPECT_EQ (itemTexts (row.stepSizeBox).joinIntoString (","),
               "1,1/2,1/4,1/4 T,1/8,1/8 T,1/16,1/16 T,1/32,1/32 T,1/64,1/64 T");
    // Ids halve with each straight step (1/4 is 96, 1/8 is 48), and each triplet id is two thirds
    // of its straight value, for example 1/4 T is 64.
    EXPECT_EQ (itemIds (row.stepSizeBox), juce::Array<int> ({ 384, 192, 96, 64, 48, 32, 24, 16, 12, 8, 6, 4 }));

    struct SliderCase
    {
        juce::Slider* slider;
        double minimum, maximum;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition textBox;
    };
    // Every slider steps by whole numbers. Only the length slider has a text box and increment
    // buttons.
    const SliderCase sliders[] { { &row.octaveSlider, -4, 4, juce::Slider::LinearBar, juce::Slider::NoTextBox },
                                 { &row.lengthSlider, 1, 512, juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft },
                                 { &row.weightSlider, 0, 50, juce::Slider::LinearBar, juce::Slider::NoTextBox } };

    for (const auto& c : sliders)
    {
        SCOPED_TRACE (c.slider->getName().toStdString());
        EXPECT_EQ (c.slider->getMinimum(), c.minimum);
        EXPECT_EQ (c.slider->getMaximum(), c.maximum);
        EXPECT_EQ (c.slider->getInterval(), 1.0);
        EXPECT_EQ (c.slider->getSliderStyle(), c.style);
        EXPECT_EQ (c.slider->getTextBoxPosition(), c.textBox);
    }

    EXPECT_EQ (row.lengthSlider.getTextBoxWidth(), 32);
    EXPECT_EQ (row.lengthSlider.getTextBoxHeight(), 24);
    EXPECT_TRUE (row.lengthSlider.isTextBoxEditable());
    EXPECT_TRUE (sameColour (row.octaveSlider.findColour (juce::Slider::trackColourId), Palette::patternAccent, 0));
    EXPECT_TRUE (sameColour (row.weightSlider.findColour (juce::Slider::trackColourId), Palette::patternAccent, 0));
    EXPECT_EQ (&row.octaveSlider.getLookAndFeel(), &row.rasterLookAndFeel);
    // The weight slider's text adds a suffix, so 12 reads "12 relative weight".
    EXPECT_EQ (row.weightSlider.getTextFromValue (12.0), "12 relative weight");

    // All three repeat buttons share one radio group id, so turning one on turns the other two
    // off.
    for (auto* b : { &row.repeatNewButton, &row.repeatOnceButton, &row.repeatKeepButton })
        EXPECT_EQ (b->getRadioGroupId(), 22489);
}

TEST_F (PagesViewTest, ModeListFollowsTheTriggerTypeOfTheCurrentPage)
{
    const juce::String chords = "Input notes,All input notes together,Scale,Scale (safe),Input notes + scale,"
                                "Input notes + scale (safe),Bass note + scale,Bass note + scale (safe)";
    const juce::String singleNotes = "Input note,Scale,Scale (safe),Input + scale,Input + scale (safe)";

    struct Case
    {
        int triggerType;
        juce::String texts;
        juce::Array<int> ids;
    };
    // Single notes leave out id 2 and ids 7 and 8. Both chord types list all eight ids with the
    // same texts.
    const Case cases[] { { 0, singleNotes, { 1, 3, 4, 5, 6 } },
                         { 1, chords, { 1, 2, 3, 4, 5, 6, 7, 8 } },
                         { 2, chords, { 1, 2, 3, 4, 5, 6, 7, 8 } } };

    auto& row = makeRow (1);

    for (const auto& c : cases)
    {
        // The pages view forwards the change to every pattern of the page.
        page().setPatternTriggerType (c.triggerType);
        // The message is sent by hand because no page body exists here to forward the page's
        // change to the row.
        page().sendNewMessageToAllPatterns ("patternTriggerTypeChange");
        deliver();
        EXPECT_EQ (itemTexts (row.modeBox).joinIntoString (","), c.texts) << c.triggerType;
        EXPECT_EQ (itemIds (row.modeBox), c.ids) << c.triggerType;
    }
}

TEST_F (PagesViewTest, SingleNotesShowChordModesAsTheirNeighboursWithoutChangingThem)
{
    struct Case
    {
        int mode, shownWithSingleNotes;
    };
    // Under single notes, chord-only modes show as a neighbouring item: mode 2 as 1, mode 7 as 5,
    // and mode 8 as 6. The other modes show as themselves.
    const Case cases[] { { 1, 1 }, { 2, 1 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 5 }, { 8, 6 } };

    auto& row = makeRow (1);

    for (int triggerType : { 0, 1 })
    {
        page().setPatternTriggerType (triggerType);

        for (const auto& c : cases)
        {
            pattern (1).setMode (c.mode);
            deliver();
            // With trigger type 1 the box shows the stored mode unchanged, and in both cases the
            // pattern's mode value is never rewritten.
            const int expected = triggerType == 0 ? c.shownWithSingleNotes : c.mode;
            EXPECT_EQ (row.modeBox.getSelectedId(), expected) << "trigger type " << triggerType << ", mode " << c.mode;
            EXPECT_EQ (pattern (1).mode, c.mode);
        }
    }

    page().setPatternTriggerType (0);
    pattern (1).setMode (2);
    deliver();
    // Mode 2 under single notes shows the text of id 1, "Input note", while the pattern keeps 2.
    EXPECT_EQ (row.modeBox.getText(), "Input note");
    EXPECT_EQ (pattern (1).mode, 2);
}

TEST_F (PagesViewTest, WhatARowShowsFollowsPositionActivityLinkAndTriggerType)
{
    struct Case
    {
        int slot;
        bool active, child;
        int triggerType;
        bool link, cfx, startHere, weight, rest;
    };
    // An inactive row shows only its active button. An active row shows the link only in slot 1,
    // hides CFX under trigger type 0, and hides start-here and weight when linked.
    const Case cases[] {
        { 0, true, false, 1, false, true, true, true, true },
        { 1, true, false, 1, true, true, true, true, true },
        { 1, true, true, 1, true, true, false, false, true },
        { 1, true, false, 0, true, false, true, true, true },
        { 1, true, true, 2, true, true, false, false, true },
        { 1, false, false, 1, false, false, false, false, false },
        { 1, false, true, 2, false, false, false, false, false },
        { 0, false, false, 1, false, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("slot " + juce::String (c.slot) + (c.active ? " active" : " inactive") + (c.child ? " child" : "")
                      + " trigger type " + juce::String (c.triggerType));
        page().setPatternTriggerType (c.triggerType);
        pattern (c.slot).setActive (c.active ? 1 : 0, false);
        // Input source -1 links to the pattern above and 0 unlinks, as the link button's cases
        // elsewhere in this file confirm.
        pattern (c.slot).setInputSource (c.child ? -1 : 0);
        // Each case drops the previous row and builds a fresh one, so the row reads the new state
        // when it is constructed.
        rows.clear();
        auto& row = makeRow (c.slot);

        EXPECT_TRUE (row.activeButton.isVisible());
        EXPECT_EQ (row.activeButton.getToggleState(), c.active);
        EXPECT_EQ (row.inputSourceButton.isVisible(), c.link);
        EXPECT_EQ (row.linkBackdrop.isVisible(), c.link);
        EXPECT_EQ (row.cfxButton.isVisible(), c.cfx);
        EXPECT_EQ (row.startHereButton.isVisible(), c.startHere);
        EXPECT_EQ (row.weightSlider.isVisible(), c.weight);
        EXPECT_EQ (row.weightCaption.isVisible(), c.weight);

        for (auto* other : std::initializer_list<juce::Component*> {
                 &row.resetButton, &row.modeBox, &row.stepSizeBox, &row.copyButton, &row.pasteButton,
                 &row.saveButton, &row.loadButton, &row.importButton, &row.octaveSlider, &row.repeatNewButton,
                 &row.repeatOnceButton, &row.repeatKeepButton, &row.lengthSlider, &row.stepView,
                 &row.octaveCaption, &row.modeCaption, &row.stepSizeCaption, &row.runModeCaption,
                 &row.repeatBackdrop })
            EXPECT_EQ (other->isVisible(), c.rest) << other->getName();

        EXPECT_EQ (row.inputSourceButton.getToggleState(), c.child);
    }
}

TEST_F (PagesViewTest, RowColourComesFromThePatternIdModuloFour)
{
    // Ids 0 and 4 get the same colour because the lookup repeats every four ids.
    const juce::Colour expected[] { juce::Colour (0xff6cba7a), juce::Colour (0xffd0635f), juce::Colour (0xffba6cac),
                                    juce::Colour (0xff4db9be), juce::Colour (0xff6cba7a) };

    for (int id = 0; id < 5; ++id)
        EXPECT_EQ (PatternComponent::rowColourFor (id), expected[id]) << id;

    // A row draws its line and colours its buttons in the colour of its pattern's id.
    for (int slot = 1; slot < 5; ++slot)
    {
        pattern (slot).setActive (1, false);
        // The pattern is switched on and given a transformation, so the CFX toggle is on and the
        // row's line is drawn.
        pattern (slot).inputTransformer.setValuesFromString ("6,0,0,0,0,0,0_");
        auto& row = makeRow (slot);
        const auto colour = expected[pattern (slot).id % 4];

        // More than 100 of the 182 sampled pixels in column 75 are in the row's colour.
        EXPECT_GT (pixelsInColumn (paintComponent (row), 75, colour), 100) << slot;
        EXPECT_EQ (row.cfxButton.findColour (juce::TextButton::buttonOnColourId), colour);
        EXPECT_EQ (row.activeButton.findColour (juce::TextButton::buttonOnColourId), colour);
        EXPECT_EQ (row.startHereButton.findColour (juce::TextButton::buttonOnColourId), colour);
        EXPECT_TRUE (row.cfxButton.getToggleState());
    }
}

TEST_F (PagesViewTest, BackgroundStripAndDashedLineShowActivityAndLink)
{
    const auto colour = PatternComponent::rowColourFor (pattern (1).id);

    struct Case
    {
        bool active, child;
        juce::Colour background, strip;
        int lineAt75, lineAt85;   // at least this many pixels in the row colour, or none (0)
    };
    // Active rows draw the dashed line at x 75 when unlinked. When linked, they draw it at x 85
    // over the child strip. Inactive rows draw no line and no distinct strip.
    const Case cases[] {
        { true, false, Palette::patternRowActive, Palette::patternRowActive, 120, 0 },
        { true, true, Palette::patternRowActive, Palette::patternRowChildStrip, 0, 120 },
        { false, false, Palette::patternRowInactive, Palette::patternRowInactive, 0, 0 },
        { false, true, Palette::patternRowInactive, Palette::patternRowInactive, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.active ? "active" : "inactive") + (c.child ? " child" : ""));
        pattern (1).setActive (c.active ? 1 : 0, false);
        pattern (1).setInputSource (c.child ? -1 : 0);
        rows.clear();
        // The image comes from a newly built row, so it reflects the state set just above.
        const auto image = paintComponent (makeRow (1));

        EXPECT_TRUE (sameColour (image.getPixelAt (500, 180), c.background, 1)) << image.getPixelAt (500, 180).toString();
        EXPECT_TRUE (sameColour (image.getPixelAt (81, 150), c.strip, 1)) << image.getPixelAt (81, 150).toString();
        // The strip is 11 pixels wide, from x 76.
        EXPECT_TRUE (sameColour (image.getPixelAt (88, 150), c.background, 1));
        // The outline runs along the top edge at y 0 and the bottom edge at y 183.
        EXPECT_TRUE (sameColour (image.getPixelAt (600, 0), Palette::patternRowOutline, 1));
        EXPECT_TRUE (sameColour (image.getPixelAt (600, 183), Palette::patternRowOutline, 1));
        EXPECT_EQ (image.getPixelAt (600, 185).getAlpha(), 0);   // the 3 pixels below the row
        EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0);      // the 75 pixels at the left

        for (auto [x, least] : { std::pair<int, int> { 75, c.lineAt75 }, { 85, c.lineAt85 } })
        {
            // Where a case expects a line, at least 120 pixels of the column must be
            // line-coloured. Otherwise there must be none, so that a line drawn at the wrong x
            // fails the test.
            const int pixels = pixelsInColumn (image, x, colour);
            if (least > 0)
                EXPECT_GE (pixels, least) << x;
            else
                EXPECT_EQ (pixels, 0) << x;
        }

        // Dashes of 3 with gaps of 1: every fourth pixel or so is a gap.
        if (c.active)
            EXPECT_LE (pixelsInColumn (image, c.child ? 85 : 75, colour), 150);
    }
}

TEST_F (PagesViewTest, EveryControlEditsThePattern)
{
    pattern (1).setActive (1, false);
    auto& row = makeRow (1);
    auto& p = pattern (1);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
    };
    // The cases run in order and build on one another: the second start-here click turns it back
    // off, unlinking undoes the link just made, and the last repeat click leaves repeat at 0. The
    // step size id is stored unchanged as noteLength, and switching off also sets hasBeenTouched.
    const Case cases[] {
        { "start here on", [&] { clickButton (row.startHereButton); }, [&] { return p.startHere == 1; } },
        { "start here off", [&] { clickButton (row.startHereButton); }, [&] { return p.startHere == 0; } },
        { "link to the pattern above", [&] { clickButton (row.inputSourceButton); }, [&] { return p.inputSource == -1; } },
        { "unlink", [&] { clickButton (row.inputSourceButton); }, [&] { return p.inputSource == 0; } },
        { "mode", [&] { row.modeBox.setSelectedId (7, juce::sendNotificationSync); }, [&] { return p.mode == 7; } },
        { "step size", [&] { row.stepSizeBox.setSelectedId (16, juce::sendNotificationSync); }, [&] { return p.noteLength == 16; } },
        { "octave", [&] { row.octaveSlider.setValue (-3.0, juce::sendNotificationSync); }, [&] { return p.octShift == -3; } },
        { "length", [&] { row.lengthSlider.setValue (37.0, juce::sendNotificationSync); }, [&] { return p.length == 37; } },
        { "weight", [&] { row.weightSlider.setValue (23.0, juce::sendNotificationSync); }, [&] { return p.weight == 23; } },
        { "play once", [&] { clickButton (row.repeatOnceButton); }, [&] { return p.repeat == -1; } },
        { "never choose anew", [&] { clickButton (row.repeatKeepButton); }, [&] { return p.repeat == -2; } },
        { "new choice each cycle", [&] { clickButton (row.repeatNewButton); }, [&] { return p.repeat == 0; } },
        { "off", [&] { clickButton (row.activeButton); }, [&] { return p.active == 0 && p.hasBeenTouched == 1; } },
        { "on", [&] { clickButton (row.activeButton); }, [&] { return p.active == 1; } },
    };

    for (const auto& c : cases)
    {
        // Each action is followed by a delivery, so effects that arrive through messages are
        // included before the check.
        c.act();
        deliver();
        EXPECT_TRUE (c.done()) << c.what;
    }

    // The row shows what it set.
    EXPECT_EQ (row.modeBox.getSelectedId(), 7);
    // The step size, mode and repeat buttons still show the last values set through them.
    EXPECT_EQ (row.stepSizeBox.getSelectedId(), 16);
    EXPECT_TRUE (row.repeatNewButton.getToggleState());
    EXPECT_FALSE (row.repeatKeepButton.getToggleState());
}

TEST_F (PagesViewTest, ResetStartsThePatternAfreshSwitchedOn)
{
    auto& p = pattern (1);
    // The pattern is given many steps, a mode, a weight, a link and a transformation, so each
    // default restored by the reset can be seen.
    p.setFromPatternString ("0|1|2|3|4|5|6|7|8");
    p.setMode (5);
    p.setWeight (40);
    p.setInputSource (-1);
    p.inputTransformer.setValuesFromString ("6,0,0,0,0,0,0_");
    auto& row = makeRow (1);
    testenv::MessageRecorder messages (p);

    clickButton (row.resetButton);
    deliver();
    EXPECT_EQ (p.active, 1);
    EXPECT_EQ (p.hasBeenTouched, 1);
    EXPECT_EQ (p.length, 4);
    // After the reset the length is 4 and the first four steps match pattern 5, which this test
    // leaves unchanged.
    EXPECT_EQ (p.getPatternStringForArea (0, p.length), pattern (5).getPatternStringForArea (0, 4));
    EXPECT_EQ (p.mode, 1);
    // Weight 10 is the same value the weight slider's double-click restores.
    EXPECT_EQ (p.weight, 10);
    EXPECT_EQ (p.inputSource, 0);
    EXPECT_TRUE (p.inputTransformer.dataString.isEmpty());
    // Exactly one doReset is sent, and the row then shows the pattern as switched on with length
    // 4.
    EXPECT_EQ (messages.count ("doReset"), 1);
    EXPECT_TRUE (row.modeBox.isVisible());
    EXPECT_EQ (row.lengthSlider.getValue(), 4.0);
}

TEST_F (PagesViewTest, RepeatButtonsShowTheRepeatValue)
{
    struct Case
    {
        int repeat;
        bool newChoice, once, keep;
    };
    // Only 0, -1 and -2 light a button. Other values such as 3 or 1 leave all three off but are
    // still stored. The final -1 after 1 checks that a button lights again.
    const Case cases[] { { 0, true, false, false }, { -1, false, true, false }, { -2, false, false, true },
                         { 3, false, false, false }, { 1, false, false, false }, { -1, false, true, false } };

    auto& row = makeRow (1);

    for (const auto& c : cases)
    {
        pattern (1).setRepeat (c.repeat);
        deliver();
        EXPECT_EQ (row.repeatNewButton.getToggleState(), c.newChoice) << c.repeat;
        EXPECT_EQ (row.repeatOnceButton.getToggleState(), c.once) << c.repeat;
        EXPECT_EQ (row.repeatKeepButton.getToggleState(), c.keep) << c.repeat;
        EXPECT_EQ (pattern (1).repeat, c.repeat);
    }
}

TEST_F (PagesViewTest, PasteWaitsForTheFirstCopyOfTheInstance)
{
    auto& source = makeRow (1);
    auto& target = makeRow (2);
    // Paste stays disabled in every row of a model until a copy has been made there.
    EXPECT_FALSE (source.pasteButton.isEnabled());
    EXPECT_FALSE (target.pasteButton.isEnabled());

    pattern (1).setActive (1, true);   // an untouched pattern is copied as an empty one
    pattern (1).setFromPatternString ("0|1|-|2|3");
    clickButton (source.copyButton);
    deliver();
    EXPECT_TRUE (source.pasteButton.isEnabled());
    EXPECT_TRUE (target.pasteButton.isEnabled());

    clickButton (target.pasteButton);
    deliver();
    EXPECT_EQ (pattern (2).getPatternStringForArea (0, pattern (2).length), "0|1|-|2|3");

    // A row made after a copy can paste at once; another model's rows cannot.
    EXPECT_TRUE (makeRow (3).pasteButton.isEnabled());
    // A second model proves the copied state belongs to one model: its row cannot paste even after
    // delivery.
    PluginModel other (BuildConfig { "Tonalyx", "0" });
    PatternComponent otherRow (other.pages[0]->getPatternModels()[1], false, &other);
    deliver();
    EXPECT_FALSE (otherRow.pasteButton.isEnabled());
}

TEST_F (PagesViewTest, SaveLoadAndImportWorkOnTheRowsPattern)
{
    pattern (1).setActive (1, true);
    pattern (1).setFromPatternString ("0|2|4|-");
    auto& source = makeRow (1);
    auto& target = makeRow (2);
    const auto file = home.getChildFile ("row.ptn");

    // Each save or load click opens a file chooser that the scripted ui answers with this file.
    // Two choosers are counted afterwards.
    ui.chooseFile (file);
    clickButton (source.saveButton);
    deliver();
    ASSERT_TRUE (file.existsAsFile());

    ui.chooseFile (file);
    clickButton (target.loadButton);
    deliver();
    EXPECT_EQ (pattern (2).getPatternStringForArea (0, pattern (2).length), "0|2|4|-");
    EXPECT_EQ (ui.choosers.size(), 2);

    int shown = 0;
    // The hook is replaced with a counter, so import opens no dialog. The click must point the
    // converter at the row's pattern and call the hook once.
    model->editorHooks.showMidiConverterDialog = [&shown] { ++shown; };
    clickButton (target.importButton);
    EXPECT_EQ (model->midiConverterModel->patternModel, &pattern (2));
    EXPECT_EQ (shown, 1);
}

TEST_F (PagesViewTest, CancellingTheTransformationEditorChangesNothing)
{
    const juce::String before = "6,0,0,0,0,0,0_";
    pattern (1).inputTransformer.setValuesFromString (before);
    auto& row = makeRow (1);

    for (int triggerType : { 1, 2 })
    {
        page().setPatternTriggerType (triggerType);
        clickButton (row.cfxButton);
        auto* editor = openTransformEditor();
        ASSERT_NE (editor, nullptr);
        // The chord-change action is offered only with chords in sequence.
        EXPECT_EQ (editor->chordChangeBox != nullptr, triggerType == 2);

        clickButton (editor->resetButton);
        clickButton (editor->cancelButton);
        deliver();
        EXPECT_EQ (pattern (1).inputTransformer.dataString, before);
        // The toggle stays on because the transformation string is unchanged after each cancel.
        EXPECT_TRUE (row.cfxButton.getToggleState());
    }

    // OK after the same reset empties it.
    clickButton (row.cfxButton);
    // Trigger type 2 is still in force from the loop, so the editor opened here also offers the
    // chord-change box.
    auto* editor = openTransformEditor();
    ASSERT_NE (editor, nullptr);
    clickButton (editor->resetButton);
    clickButton (editor->okButton);
    deliver();
    EXPECT_TRUE (pattern (1).inputTransformer.dataString.isEmpty());
    EXPECT_FALSE (row.cfxButton.getToggleState());
}

TEST_F (PagesViewTest, ModeAndTransformationChangesReachTheHostAndThePageHeader)
{
    // Armed so that forwarded changes raise the model's internal change number, which the loop
    // checks.
    model->hostNotificationArmed = true;
    makeRow (1);
    makeRow (2);
    testenv::MessageRecorder pageMessages (page());

    struct Case
    {
        const char* message;
        std::function<void()> change;
    };
    const Case cases[] {
        { "modeChange", [this] { pattern (1).setMode (4); } },
        { "setInputTransformerValues", [this] { pattern (2).inputTransformer.setValuesFromString ("6,0,0,0,0,0,0_"); } },
    };

    // Rows for both patterns exist, so either pattern's message is forwarded by its own row.
    testenv::MessageRecorder first (pattern (1)), second (pattern (2));

    for (const auto& c : cases)
    {
        const int changeNumber = model->internalChangeNumber;
        c.change();
        deliver();
        // As often as the pattern sent it (setting a transformation resets it first).
        const int sent = first.count (c.message) + second.count (c.message);
        EXPECT_GE (sent, 1) << c.message;
        // Each forwarded change raises internalChangeNumber.
        EXPECT_NE (model->internalChangeNumber, changeNumber) << c.message;
        // The page receives each message exactly as often as the patterns sent it.
        EXPECT_EQ (pageMessages.count (c.message), sent) << c.message;
    }

    // Other changes reach neither.
    const int changeNumber = model->internalChangeNumber;
    const int pageMessageCount = pageMessages.messages.size();
    // Weight is not among the forwarded changes, so neither the change number nor the page's
    // messages move.
    pattern (1).setWeight (30);
    deliver();
    EXPECT_EQ (model->internalChangeNumber, changeNumber);
    EXPECT_EQ (pageMessages.messages.size(), pageMessageCount);
}

TEST_F (PagesViewTest, RepaintsFollowActivityLinkResetAndTheModelsRequest)
{
    auto& row = makeRow (1);
    // The row is made visible before counting.
    row.setVisible (true);

    struct Case
    {
        const char* what;
        std::function<void()> send;
        bool repaints;
    };
    const Case cases[] {
        { "activeChange", [this] { pattern (1).setActive (1, false); }, true },
        { "inputSourceChange", [this] { pattern (1).setInputSource (-1); }, true },
        { "doReset", [this] { pattern (1).sendActionMessage ("doReset"); }, true },
        { "repaintEverything", [this] { model->sendActionMessage (PluginModel::repaintEverythingMessage); }, true },
        { "weightChange", [this] { pattern (1).setWeight (44); }, false },
    };

    for (const auto& c : cases)
    {
        // A new counter per case keeps each count separate.
        RepaintCounter counter (row, true);
        c.send();
        deliver();
        EXPECT_EQ (counter.count > 0, c.repaints) << c.what;
    }
}

TEST_F (PagesViewTest, DraggingAndDoubleClickingTheWeightSlider)
{
    pattern (1).setActive (1, false);
    auto& row = makeRow (1);
    auto& slider = row.weightSlider;

    // Dragging from x 5 to x 80 across the 102-wide bar sets the weight to roughly 80 / 102 of the
    // range 0 to 50, about 39, which is above 30.
    slider.mouseDown (mouseEventAt (slider, { 5.0f, 5.0f }));
    slider.mouseDrag (mouseEventAt (slider, { 80.0f, 5.0f }));
    slider.mouseUp (mouseEventAt (slider, { 80.0f, 5.0f }, {}));
    deliver();
    EXPECT_GT (pattern (1).weight, 30);
    // After the drag the tooltip is empty.
    EXPECT_EQ (slider.getTooltip(), "");

    // A double-click resets the weight to 10.
    slider.mouseDoubleClick (mouseEventAt (slider, { 80.0f, 5.0f }));
    deliver();
    EXPECT_EQ (pattern (1).weight, 10);
}

TEST_F (PagesViewTest, RowsOfTheGeneratorFlavourStayAsTheyWereBuilt)
{
    for (const auto* flavour : { "0", "2" })
    {
        makeModel ({ "Tonalyx", flavour });
        pattern (1).setWeight (33);
        pattern (1).setActive (1, false);
        auto& row = makeRow (1);
        pattern (1).setLength (9);
        deliver();
        // In flavour "0" the row reflects the weight set before it was built and the length set
        // after. In flavour "2" it shows neither, and its mode box has no items.
        const bool refreshes = juce::String (flavour) == "0";
        EXPECT_EQ (row.weightSlider.getValue() == 33.0, refreshes) << flavour;
        EXPECT_EQ (row.lengthSlider.getValue() == 9.0, refreshes) << flavour;
        EXPECT_EQ (row.modeBox.getNumItems() > 0, refreshes) << flavour;
    }
}

TEST_F (PagesViewTest, TheStepViewIsMadeAndBoundOnlyWhileThePatternIsOn)
{
    auto& p = pattern (1);
    p.setFromPatternString ("0|1|#|3");
    p.setActive (0, false);
    deliver();
    auto& row = makeRow (1);

    // Off: no step views yet, and nothing of the pattern is listened to.
    EXPECT_EQ (row.stepView.patternModel, nullptr);
    // While the pattern is off, no step views exist and the step view has no pattern.
    EXPECT_EQ (row.stepView.getNumStepViews(), 0);

    // Switching the pattern on binds the step view and creates 16 step views, more than the four
    // steps of the pattern string.
    p.setActive (1, true);
    deliver();
    ASSERT_EQ (row.stepView.patternModel, &p);
    ASSERT_EQ (row.stepView.getNumStepViews(), 16);
    EXPECT_TRUE (row.stepView.isVisible());

    // Switched off again, the views let go of the steps (a change there reaches no view).
    p.setActive (0, true);
    // Switching off unbinds the pattern and hides the step view, but keeps all 16 views with their
    // stepData cleared.
    deliver();
    EXPECT_EQ (row.stepView.patternModel, nullptr);
    EXPECT_FALSE (row.stepView.isVisible());
    EXPECT_EQ (row.stepView.getNumStepViews(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (row.stepView.getStepView (i)->stepData, nullptr) << i;

    // A page switch onto an active pattern binds it at once.
    auto& other = pattern (1, 1);
    // Another page's pattern is switched on before the switch, so the bind can happen without any
    // message.
    other.setFromPatternString ("#|#|0");
    other.setActive (1, true);
    deliver();
    // setPatternModel binds the new pattern at once, with no delivery. Step view 2 then points at
    // that pattern's third step.
    row.setPatternModel (&other);
    EXPECT_EQ (row.stepView.patternModel, &other);
    EXPECT_EQ (row.stepView.getStepView (2)->stepData, other.steps[2]);
}
