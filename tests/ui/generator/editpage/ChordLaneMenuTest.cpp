/*
 * Checks the chord lane's right-click menu through ScriptedUserInteraction. It covers the mapping
 * from item ids to texts, ticks on chords that fit the scale, that only the right button opens the
 * menu, that transpose items move the whole progression and the scale root, and that a chord item
 * replaces the chord under the click. Each test scripts its answer (dismiss, choose by id or
 * choose by text) before openAt opens the menu, then checks the model. The fixture sets a major
 * scale on root 0, so the first menu's ticks are judged against C major.
 */
#include "ChordLaneFixture.h"

#include "harmony/ScaleModel.h"
#include "support/ScriptedUserInteraction.h"
#include "ui/generator/editpage/ChordLaneMenu.h"

class ChordLaneMenuTest : public ChordLaneFixture
{
protected:
    void SetUp() override
    {
        ChordLaneFixture::SetUp();
        // The string gives the scale's steps, as the comment beside it says. Setting the root to 0
        // makes it C.
        gen().scaleModel.setScaleNoteJumpArrayFromString ("0221222");   // major
        gen().scaleModel.setRootNote (0);
    }

    // A right-button press and release at y 100 opens the menu. The menu returned is the last one
    // the script recorded.
    const testenv::ScriptedUserInteraction::Menu& openAt (int x)
    {
        press (x, 100, juce::ModifierKeys::rightButtonModifier);
        release (x, 100);
        const auto* menu = ui.lastMenu();
        EXPECT_NE (menu, nullptr);
        return *menu;
    }

    testenv::ScriptedUserInteraction ui;
};

TEST_F (ChordLaneMenuTest, ItemNumbersLeadBackToTheirTexts)
{
    ui.dismissMenu();
    const auto& menu = openAt (150);
    // "C +5" is id 6 and "C# +5" is id 39, so each root's chord items are 33 ids apart. B's run
    // therefore ends at 400 with "B maj9", followed by the bass-octave items 401 and 402, the bass
    // notes C..B at 403..414, and the two transpose items.
    const std::pair<int, const char*> items[] = {
        { 1, "Invert up" }, { 4, "Chord one octave down" }, { 6, "C +5" }, { 15, "C sus4" }, { 16, "C 6" },
        { 37, "C maj9" }, { 39, "C# +5" }, { 400, "B maj9" }, { 401, "Bass note one octave up" },
        { 402, "Bass note one octave down" }, { 403, "C" }, { 414, "B" },
        { 415, "Transpose all notes one semitone up" }, { 416, "Transpose all notes one semitone down" },
    };

    for (const auto& [id, text] : items)
    {
        const auto* item = menu.find (id);
        ASSERT_NE (item, nullptr) << id;
        EXPECT_EQ (item->text, text) << id;
    }

    EXPECT_EQ (menu.find (5), nullptr) << "the root title is not an item";
    EXPECT_EQ (menu.find (417), nullptr);
}

TEST_F (ChordLaneMenuTest, ChordsWhollyInTheScaleAreTickedAndFollowTheScale)
{
    struct Case { const char* chord; bool inCMajor, inDMajor; };
    // A chord is ticked when all its notes lie in the current scale. "C# major" and "C m" fit
    // neither C major nor D major.
    const Case cases[] = {
        { "C major", true, false }, { "D m", true, false }, { "B dim", true, false }, { "G 7", true, false },
        { "C# major", false, false }, { "D major", false, true }, { "F# m", false, true }, { "C m", false, false },
    };

    ui.dismissMenu();
    // The menu is copied rather than held by reference, because the next openAt records a new last
    // menu.
    const auto cMajor = openAt (150);
    gen().scaleModel.setRootNote (2);
    ui.dismissMenu();
    const auto dMajor = openAt (150);

    for (const auto& c : cases)
    {
        const auto* inC = cMajor.find (juce::String (c.chord));
        const auto* inD = dMajor.find (juce::String (c.chord));
        ASSERT_TRUE (inC != nullptr && inD != nullptr) << c.chord;
        EXPECT_EQ (inC->ticked, c.inCMajor) << c.chord;
        EXPECT_EQ (inD->ticked, c.inDMajor) << c.chord;
    }

    // Items that are not chords are never ticked.
    EXPECT_FALSE (cMajor.find ("Invert up")->ticked);
}

TEST_F (ChordLaneMenuTest, OnlyTheRightButtonOpensIt)
{
    // A left click with Ctrl held still opens nothing. Only the right button counts.
    press (150, 100, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    release (150, 100);
    EXPECT_EQ (ui.lastMenu(), nullptr);
}

TEST_F (ChordLaneMenuTest, TransposingMovesEveryNoteAndTheTonicAndTwelveStepsReturn)
{
    testenv::MessageRecorder messages (cpm());
    ui.chooseMenuItem (415);
    // x 700 lies in the last bar, yet every chord moves.
    openAt (700);   // anywhere: the whole progression moves
    EXPECT_TRUE (testenv::deliverPostedMessages());
    // One semitone up turns 48, 52, 55 into 49, 53, 56 and 43, 47, 50 into 44, 48, 51. The root
    // goes from 0 to 1.
    EXPECT_EQ (notesOf (0), (std::vector<int> { 49, 53, 56 }));
    EXPECT_EQ (notesOf (3), (std::vector<int> { 44, 48, 51 }));
    EXPECT_EQ (gen().scaleModel.rootNote, 1);
    EXPECT_TRUE (messages.messages.contains (ChordProgressionModel::updateMessage));

    // Twelve steps down move the notes an octave (49 to 37), while the root wraps back to 1.
    for (int i = 0; i < 12; ++i)
    {
        ui.chooseMenuItem (416);
        openAt (150);
    }

    EXPECT_EQ (notesOf (0), (std::vector<int> { 37, 41, 44 }));
    EXPECT_EQ (gen().scaleModel.rootNote, 1);

    // Eleven steps up give 37 + 11 = 48, and root 1 + 11 = 12 wraps to 0, which restores the
    // start.
    for (int i = 0; i < 11; ++i)
    {
        ui.chooseMenuItem (415);
        openAt (150);
    }

    EXPECT_EQ (notesOf (0), (std::vector<int> { 48, 52, 55 }));
    EXPECT_EQ (gen().scaleModel.rootNote, 0);
}

TEST_F (ChordLaneMenuTest, AChordItemChangesTheChordUnderTheClick)
{
    ui.chooseMenuItem ("A m");
    // Tick 584 lies inside the second bar, so "A m" replaces chord 1 and leaves the other chords
    // alone.
    openAt (xOf (384 + 200));   // the second chord
    const auto second = notesOf (1);
    ASSERT_FALSE (second.empty());
    // Every note must have pitch class 9, 0 or 4, and the lowest must be A, so the bass follows
    // the new chord.
    for (int note : second)
        EXPECT_TRUE (note % 12 == 9 || note % 12 == 0 || note % 12 == 4) << note;
    EXPECT_EQ (second.front() % 12, 9) << "bass included";

    ui.dismissMenu();
    const auto before = cpm().getChordProgressionDataString();
    openAt (150);
    EXPECT_EQ (cpm().getChordProgressionDataString(), before) << "dismissed: nothing changes";
}
