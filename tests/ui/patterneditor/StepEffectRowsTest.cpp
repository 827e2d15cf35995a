/*
 * Tests the rows of the step-effects editor: a probability slider for each of ten effect keys, a
 * code box for six of them, and pitch-bend boxes for length, curve and direction. Golden item
 * lists pin every box's texts, ids and separators in menu order. Other tests move controls on a
 * step bound through open and read the stored list for one key with listOf. They also check that
 * setDisplayFromModel shows the stored values without writing, that a probability of zero removes
 * a key's effect, and that nothing is written while no step is bound or, for a box, while its
 * probability is zero.
 */
#include <gtest/gtest.h>

#include "ui/patterneditor/StepEffectsFixture.h"

using namespace stepeffects;

namespace
{
// The items of a box in menu order: "text=id", separators as "---".
juce::StringArray itemsOf (juce::ComboBox& b)
{
    juce::StringArray items;
    // Walks the box's root menu rather than its item indices, so separators appear as '---' at
    // their places.
    for (juce::PopupMenu::MenuItemIterator it (*b.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("---") : item.text + "=" + juce::String (item.itemID));
    }
    return items;
}

juce::StringArray golden (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (auto* i : items)
        result.add (i);
    return result;
}

// Each id is 1000 plus the code it stores: choosing 993 writes -7 and 1101 writes 101, as the
// write test below checks.
juce::StringArray noteItems() { return golden ({
    "+/- 1=1101", "+/- 2=1102", "+/- 3=1103", "+/- 4=1104", "+/- 5=1105", "+/- 6=1106", "+/- 7=1107",
    "+ 1=1001", "+ 2=1002", "+ 3=1003", "+ 4=1004", "+ 5=1005", "+ 6=1006", "+ 7=1007",
    "- 1=999", "- 2=998", "- 3=997", "- 4=996", "- 5=995", "- 6=994", "- 7=993" }); }

// Shared by the v and s boxes; 995 writes -5 and 1105 writes 105.
juce::StringArray sizeItems() { return golden ({
    "Up/down S=1101", "Up/down M=1102", "Up/down L=1103", "Up/down XL=1104", "Up/down XXL=1105",
    "Up S=1001", "Up M=1002", "Up L=1003", "Up XL=1004", "Up XXL=1005",
    "Down S=999", "Down M=998", "Down L=997", "Down XL=996", "Down XXL=995" }); }

// The default shown for the o row is 1001, which writes 1.
juce::StringArray octaveItems() { return golden ({ "+/- 1=1101", "+/- 2=1102", "+ 1=1001", "+ 2=1002", "- 1=999", "- 2=998" }); }

// The two chord-note items appear only when withChordNotes is set, as in the other product config;
// without them codes 36 and 64 have no item.
juce::StringArray moveItems (bool withChordNotes)
{
    auto items = golden ({ "1 semitone up=1001", "1 semitone down=1002", "2 semitones up=1003", "2 semitones down=1004", "---",
                           "Close chord bass=1030", "Close scale tonic=1031", "Close scale 5th=1032", "Close tonic or 5th=1033" });
    if (withChordNotes)
        items.add ("Close chord note=1036");
    items.addArray (golden ({ "---", "Next or equal chord bass=1060", "Next or equal scale tonic=1061",
                              "Next or equal scale 5th=1062", "Next or equal tonic or 5th=1063" }));
    if (withChordNotes)
        items.add ("Next chord note=1064");
    items.addArray (golden ({ "---", "Close scale disharmonic=1035", "Next scale disharmonic=1066", "---",
                              "Scale +1=1067", "Scale +2=1068", "Scale +3=1069", "Scale +4=1070", "Scale +5=1071",
                              "Scale +6=1072", "Scale +7=1073",
                              "Scale -1=1077", "Scale -2=1078", "Scale -3=1079", "Scale -4=1080", "Scale -5=1081",
                              "Scale -6=1082", "Scale -7=1083" }));
    return items;
}

// The default shown for the a row is 1040, which writes 40; 1065 writes 65.
juce::StringArray addItems() { return golden ({
    "Add extra note: + 1=1002", "Add extra note: + 2=1003", "Add extra note: + 3=1004", "Add extra note: + 4=1005",
    "Add extra note: + 5=1006",
    "Add extra note: - 1=1021", "Add extra note: - 2=1022", "Add extra note: - 3=1023", "Add extra note: - 4=1024",
    "Add extra note: - 5=1025", "---", "Add extra note: + Octave=1040", "---",
    "Add extra note: + 1 (+ Oct)=1041", "Add extra note: + 2 (+ Oct)=1042", "Add extra note: + 3 (+ Oct)=1043",
    "Add extra note: + 4 (+ Oct)=1044", "Add extra note: + 5 (+ Oct)=1045",
    "Add extra note: - 1 (+ Oct)=1061", "Add extra note: - 2 (+ Oct)=1062", "Add extra note: - 3 (+ Oct)=1063",
    "Add extra note: - 4 (+ Oct)=1064", "Add extra note: - 5 (+ Oct)=1065" }); }

// Pitch boxes follow the same mapping, so 1008 stores 8 as the third pitch value.
juce::StringArray lengthItems() { return golden ({ "1 step=1001", "2 steps=1002", "3 steps=1003", "4 steps=1004",
                                                "5 steps=1005", "6 steps=1006", "7 steps=1007", "8 steps=1008" }); }
juce::StringArray curveItems() { return golden ({ "Linear=1001", "Smooth=1002", "Curve 1=1003", "Curve 2=1004" }); }
juce::StringArray directionItems() { return golden ({ "Pitch down to note=1001", "Pitch up to note=1002",
                                                   "Pitch up and back=1003", "Pitch down and back=1004" }); }

// Members are built in declaration order, so ui exists before the model, and editor refers to the
// instance created by tonalyx for as long as the fixture lives.
struct StepEffectRows : ::testing::Test
{
    testenv::ScriptedUserInteraction ui;
    ModelWithFrame tonalyx { BuildConfig { "Tonalyx", "1" } };
    PatternExtraDataComponent& editor = tonalyx.editor();

    // Replaces step 0's effects with the given string and binds the editor to that step; in this
    // build flavour binding also shows the step's values, which the probability-zero test relies
    // on.
    StepData& open (const juce::String& effects)
    {
        auto& s = tonalyx.step (0, effects);
        editor.bindToStep (&s);
        return s;
    }
};
}

TEST_F (StepEffectRows, EveryBoxHoldsItsItemsInOrder)
{
    // The v and s boxes are expected to hold the same size items.
    const std::pair<const char*, juce::StringArray> boxes[] {
        { "effect n", noteItems() }, { "effect v", sizeItems() }, { "effect o", octaveItems() }, { "effect s", sizeItems() },
        { "effect m", moveItems (false) }, { "effect a", addItems() },
        { "pitch length", lengthItems() }, { "pitch curve", curveItems() }, { "pitch direction", directionItems() } };

    for (auto& [name, items] : boxes)
        EXPECT_EQ (itemsOf (box (editor, name)).joinIntoString ("\n"), items.joinIntoString ("\n")) << name;

    // No item is chosen before the first read-back.
    EXPECT_EQ (box (editor, "effect n").getSelectedId(), 0);
}

TEST_F (StepEffectRows, OtherProductsOfferTheChordNoteMoves)
{
    // A different product config, whose move box holds the two chord-note items.
    ModelWithFrame other { BuildConfig { "Zindo", "1" } };
    EXPECT_EQ (itemsOf (box (other.editor(), "effect m")).joinIntoString ("\n"), moveItems (true).joinIntoString ("\n"));
}

TEST_F (StepEffectRows, RowLabelsHeadingsAndSlidersAreThere)
{
    // labelWithText matches only direct children of the editor, so each label must sit on the
    // editor itself.
    for (auto* text : { "Turn step into '-'", "Turn step into '#'", "Resume playing notes", "Randomize note",
                        "Randomize velocity", "Randomize octave", "Randomize strum", "Rand. note move", "Rand. add note",
                        "Probability:", "Effect:", "If step is a note:", "Pitch:", "Probability", "Intensity", "Length" })
        EXPECT_NE (labelWithText (editor, text), nullptr) << text;

    // The two pitch sliders share the track colour of the r slider.
    const std::pair<const char*, juce::uint32> sliders[] {
        { "probability -", 0xffe6194b }, { "probability #", 0xfff58231 }, { "probability r", 0xffffe119 },
        { "probability n", 0xffbfef45 }, { "probability v", 0xff3cb44b }, { "probability o", 0xff42d4f4 },
        { "probability s", 0xff4363d8 }, { "probability m", 0xff911eb4 }, { "probability a", 0xfff032e6 },
        { "pitch probability", 0xffffe119 }, { "pitch intensity", 0xffffe119 } };

    // Every probability and pitch slider runs from 0 to 100 in whole steps, drawn as a bar without
    // a text box.
    for (auto& [name, colour] : sliders)
    {
        auto& s = slider (editor, name);
        EXPECT_EQ (s.getMinimum(), 0.0) << name;
        EXPECT_EQ (s.getMaximum(), 100.0) << name;
        EXPECT_EQ (s.getInterval(), 1.0) << name;
        EXPECT_EQ (s.getSliderStyle(), juce::Slider::LinearBar) << name;
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox) << name;
        EXPECT_EQ (s.findColour (juce::Slider::trackColourId).getARGB(), colour) << name;
    }
}

TEST_F (StepEffectRows, EachControlWritesExactlyTheListOfItsRow)
{
    struct Case { const char* control; double sliderValue; int boxId; juce::juce_wchar key; const char* list; };
    // The cases run in order on one step and build on each other: probability n at 43 stores
    // 43,101 with the default box item, then box id 993 changes only the code, giving 43,-7; the
    // pitch rows carry 77 and 8 into the cases after them.
    const Case cases[] {
        { "probability -", 40, 0, '-', "40" },
        { "probability #", 41, 0, '#', "41" },
        { "probability r", 42, 0, 'r', "42" },
        { "probability n", 43, 0, 'n', "43,101" },     // with the default item shown
        { "effect n", 43, 993, 'n', "43,-7" },
        { "probability v", 44, 0, 'v', "44,101" },
        { "effect v", 44, 995, 'v', "44,-5" },
        { "probability o", 45, 0, 'o', "45,1" },
        { "effect o", 45, 998, 'o', "45,-2" },
        { "probability s", 46, 0, 's', "46,101" },
        { "effect s", 46, 1105, 's', "46,105" },
        { "probability m", 47, 0, 'm', "47,1" },
        { "effect m", 47, 1083, 'm', "47,83" },
        { "probability a", 48, 0, 'a', "48,40" },
        { "effect a", 48, 1065, 'a', "48,65" },
        { "pitch probability", 49, 0, 'p', "49,50,2,1,1" },
        { "pitch intensity", 49, 0, 'p', "49,77,2,1,1" },
        { "pitch length", 49, 1008, 'p', "49,77,8,1,1" },
        { "pitch curve", 49, 1004, 'p', "49,77,8,4,1" },
        { "pitch direction", 49, 1003, 'p', "49,77,8,4,3" },
    };

    // Showing the defaults first makes each first slider write carry its row's default code.
    auto& s = open ({});
    editor.setDisplayFromModel();

    for (auto& c : cases)
    {
        const juce::String name (c.control);
        // Box rows are set through boxId; pitch intensity always moves to 77, its sliderValue of
        // 49 being only the probability already stored; every other slider takes sliderValue.
        if (name.startsWith ("effect") || name == "pitch length" || name == "pitch curve" || name == "pitch direction")
            choose (box (editor, name), c.boxId);
        else if (name == "pitch intensity")
            move (slider (editor, name), 77);
        else
            move (slider (editor, name), c.sliderValue);

        EXPECT_EQ (listOf (s, c.key), c.list) << name;
    }

    // One list for each of the ten keys: -, #, r, n, v, o, s, m, a and p.
    EXPECT_EQ (s.extraData.size(), 10);
}

TEST_F (StepEffectRows, ReadBackShowsTheStoredStateWithoutWriting)
{
    // control, expected value (slider value or box id; 0 = no item shown)
    struct Case { const char* effects; const char* control; int expected; };
    // Worked example for the codes without an item: v code 7 would be id 1007, past the last size
    // item 1005, and m codes 36 and 64 have items only in the other product config.
    const Case cases[] {
        // no effects: the defaults
        { "", "probability -", 0 }, { "", "probability a", 0 }, { "", "effect n", 1101 }, { "", "effect v", 1101 },
        { "", "effect o", 1001 }, { "", "effect s", 1101 }, { "", "effect m", 1001 }, { "", "effect a", 1040 },
        { "", "pitch probability", 0 }, { "", "pitch intensity", 50 }, { "", "pitch length", 1002 },
        { "", "pitch curve", 1001 }, { "", "pitch direction", 1001 },
        // full lists
        { "{n(40,-3)}", "probability n", 40 }, { "{n(40,-3)}", "effect n", 997 },
        { "{a(12,62)}", "effect a", 1062 }, { "{#(7)}", "probability #", 7 },
        { "{p(30,70,5,3,4)}", "pitch probability", 30 }, { "{p(30,70,5,3,4)}", "pitch intensity", 70 },
        { "{p(30,70,5,3,4)}", "pitch length", 1005 }, { "{p(30,70,5,3,4)}", "pitch curve", 1003 },
        { "{p(30,70,5,3,4)}", "pitch direction", 1004 },
        // short lists: nothing shown for the missing values
        { "{n(40)}", "probability n", 40 }, { "{n(40)}", "effect n", 0 },
        { "{p(30)}", "pitch intensity", 0 }, { "{p(30)}", "pitch length", 0 },
        { "{p(30,70,5)}", "pitch length", 1005 }, { "{p(30,70,5)}", "pitch curve", 0 }, { "{p(30,70,5)}", "pitch direction", 0 },
        // codes without an item
        { "{v(20,7)}", "effect v", 0 }, { "{m(50,36)}", "effect m", 0 }, { "{m(50,64)}", "effect m", 0 },
        // other keys keep their defaults
        { "{n(40,-3)}", "effect v", 1101 },
    };

    for (auto& c : cases)
    {
        auto& s = open (c.effects);
        const auto before = s.getExtraDataString();
        const juce::String name (c.control);

        // Start from something else, so that a read-back that leaves a control shows.
        for (auto* child : editor.getChildren())
        {
            if (auto* cb = dynamic_cast<juce::ComboBox*> (child))
                cb->setSelectedId (cb->getItemId (1), juce::dontSendNotification);
            // 99 is a value no case expects, and dontSendNotification keeps these resets from
            // writing to the step.
            if (auto* sl = dynamic_cast<juce::Slider*> (child))
                sl->setValue (99, juce::dontSendNotification);
        }
        // The read-back must leave the stored string as it was, which the second check confirms.
        editor.setDisplayFromModel();

        const int shown = name.contains ("probability") || name == "pitch intensity"
                              ? (int) slider (editor, name).getValue()
                              : box (editor, name).getSelectedId();
        EXPECT_EQ (shown, c.expected) << c.effects << " " << name;
        EXPECT_EQ (s.getExtraDataString(), before) << c.effects;
    }
}

TEST_F (StepEffectRows, ChordNoteMovesShowInOtherProducts)
{
    ModelWithFrame other { BuildConfig { "Zindo", "1" } };
    // In the other product config the chord-note code 36 is shown as item 1036.
    auto& s = other.step (0, "{m(50,36)}");
    other.editor().bindToStep (&s);
    EXPECT_EQ (box (other.editor(), "effect m").getSelectedId(), 1036);
}

TEST_F (StepEffectRows, AnUnselectedBoxWritesItsRowsDefaultNeverMinus1000)
{
    // A stored list too short for its boxes, or a code without an item: the boxes show
    // nothing; the next write of the row keeps a stored code and fills a missing one
    // with the row's default code.
    struct Case { const char* effects; const char* control; juce::juce_wchar key; const char* list; };
    // Worked examples: moving pitch probability on {p(30)} writes 60,0,2,1,1, so the missing
    // intensity becomes 0 while length, curve and direction take 2, 1 and 1; {v(40,7)} keeps its
    // code 7 although no item shows it.
    const Case cases[] {
        { "{n(40)}", "probability n", 'n', "60,101" },
        { "{v(40)}", "probability v", 'v', "60,101" },
        { "{o(40)}", "probability o", 'o', "60,1" },
        { "{s(40)}", "probability s", 's', "60,101" },
        { "{m(40)}", "probability m", 'm', "60,1" },
        { "{a(40)}", "probability a", 'a', "60,40" },
        { "{v(40,7)}", "probability v", 'v', "60,7" },
        { "{m(40,36)}", "probability m", 'm', "60,36" },
        { "{p(30)}", "pitch probability", 'p', "60,0,2,1,1" },
        { "{p(30,70,5)}", "pitch probability", 'p', "60,70,5,1,1" },
        { "{p(30,70)}", "pitch intensity", 'p', "30,60,2,1,1" },
    };

    for (auto& c : cases)
    {
        auto& s = open (c.effects);
        move (slider (editor, c.control), 60);
        EXPECT_EQ (listOf (s, c.key), c.list) << c.effects;
        // An unselected box has id 0, so writing it through the id-minus-1000 mapping would store
        // -1000.
        EXPECT_FALSE (s.getExtraDataString().contains ("-1000")) << c.effects;
    }
}

TEST_F (StepEffectRows, ProbabilityZeroRemovesTheEffectAndTheBoxShowsItsDefaultNextTime)
{
    auto& s = open ("{v(50,-3)o(20,2)}");
    // Zero removes the whole v list and leaves the o list untouched.
    move (slider (editor, "probability v"), 0);

    EXPECT_EQ (listOf (s, 'v'), "absent");
    EXPECT_EQ (s.getExtraDataString(), "{o(20,2)}");

    // Binding again reads the step back, and with v absent the box returns to its default 1101.
    editor.bindToStep (&s);
    EXPECT_EQ (box (editor, "effect v").getSelectedId(), 1101);
}

TEST_F (StepEffectRows, ABoxChangeWithProbabilityZeroStoresNothing)
{
    auto& s = open ({});

    // Every box moves to its third item while all probabilities are zero, and even the pitch
    // intensity change below stores nothing.
    for (auto* name : { "effect n", "effect v", "effect o", "effect s", "effect m", "effect a",
                        "pitch length", "pitch curve", "pitch direction" })
        choose (box (editor, name), box (editor, name).getItemId (2));

    move (slider (editor, "pitch intensity"), 80);
    EXPECT_EQ (s.getExtraDataString(), "");
    EXPECT_TRUE (s.extraData.isEmpty());
}

TEST_F (StepEffectRows, MovingOnePitchControlWritesAllFiveValues)
{
    // Each case starts from an empty step: probability 25 writes the defaults 50, 2, 1 and 1, then
    // one box changes only its own slot, so length 1004 gives 25,50,4,1,1.
    const std::pair<const char*, const char*> cases[] {
        { "pitch probability", "25,50,2,1,1" }, { "pitch length", "25,50,4,1,1" },
        { "pitch curve", "25,50,2,2,1" }, { "pitch direction", "25,50,2,1,2" } };

    for (auto& [control, list] : cases)
    {
        // the untouched defaults of a step without pitch bend, then the one control
        auto& s = open ({});
        move (slider (editor, "pitch probability"), 25);

        const juce::String name (control);
        if (name == "pitch length")
            choose (box (editor, name), 1004);
        else if (name == "pitch curve")
            choose (box (editor, name), 1002);
        else if (name == "pitch direction")
            choose (box (editor, name), 1002);

        EXPECT_EQ (listOf (s, 'p'), list) << control;
    }
}

TEST_F (StepEffectRows, NothingIsWrittenWithoutABoundStep)
{
    auto& s = open ("{n(40,3)}");
    // After unbind the controls still move, but the step keeps its stored string.
    editor.unbind();
    move (slider (editor, "probability n"), 90);
    choose (box (editor, "pitch curve"), 1003);
    EXPECT_EQ (s.getExtraDataString(), "{n(40,3)}");
}

TEST (StepEffectRowsFlavour2, OpeningDoesNotRefreshTheControls)
{
    testenv::ScriptedUserInteraction ui;
    ModelWithFrame generator { BuildConfig { "Tonalyx", "2" } };
    auto& editor = generator.editor();
    auto& s = generator.step (0, "{n(40,3)p(10,20,3,2,2)}");

    // In build flavour 2 binding leaves the controls as they started, a slider at 0 and boxes with
    // no item, although the step holds n and p lists.
    editor.bindToStep (&s);

    EXPECT_EQ (slider (editor, "probability n").getValue(), 0.0);
    EXPECT_EQ (box (editor, "effect n").getSelectedId(), 0);
    EXPECT_EQ (box (editor, "pitch length").getSelectedId(), 0);
}
