/*
 * Checks that ScaleChooserComponent lists the tonics and scales in two combo boxes bound to a
 * ScaleModel, and that it keeps them and the model in step. Tests read each box's menu with
 * layoutOf and drive selections with synchronous notifications. Model updates reach the boxes
 * through posted messages, so a test calls testenv::deliverPostedMessages before checking them.
 * ChangeCounter counts combo box callbacks, to show that selections made because of a model
 * message don't call back. The build flavour decides which scales are listed, and the style
 * decides which boxes are shown.
 */
#include <gtest/gtest.h>

#include "harmony/ScaleModel.h"
#include "support/MessageRecorder.h"
#include "ui/shared/ScaleChooserComponent.h"

namespace
{
// The menu as "text:id" entries, "|" for a separator.
juce::StringArray layoutOf (juce::ComboBox& box)
{
    // Walks the root menu in order, so the result shows item order, ids and where the separators
    // fall.
    juce::StringArray layout;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        layout.add (it.getItem().isSeparator ? juce::String ("|") : it.getItem().text + ":" + juce::String (it.getItem().itemID));
    return layout;
}

// Ids are the model's scale number plus one: id 2 is scaleNumber 1 and id 14 is 13. Ids 4 and 6
// are not listed.
const juce::StringArray fullScaleList { "Major:1", "Minor:2", "Chromatic:3", "|", "Harmonic Minor:5",
                                        "Major Pentatonic:7", "Minor Pentatonic:8", "Blues:9", "|",
                                        "Ionian:10", "Dorian:11", "Phrygian:12", "Lydian:13", "Mixolydian:14",
                                        "Aeolian:15", "Locrian:16", "Dorian Pentatonic:17", "Mixolydian Pentatonic:18" };

// Registers in the constructor and removes itself in the destructor. Each instance is declared
// after the chooser so that it goes first.
struct ChangeCounter : juce::ComboBox::Listener
{
    explicit ChangeCounter (juce::ComboBox& b) : box (b) { box.addListener (this); }
    ~ChangeCounter() override { box.removeListener (this); }
    void comboBoxChanged (juce::ComboBox*) override { ++count; }

    juce::ComboBox& box;
    int count = 0;
};
}

TEST (ScaleChooserComponent, TonicBoxListsTheTwelveSharpNames)
{
    ScaleModel model;
    ScaleChooserComponent chooser (&model, 0);

    // Tonic ids are the root note plus one, from C at 1 to B at 12.
    EXPECT_EQ (layoutOf (chooser.tonicBox),
               juce::StringArray ({ "C:1", "C#:2", "D:3", "D#:4", "E:5", "F:6", "F#:7", "G:8", "G#:9", "A:10", "A#:11", "B:12" }));
}

TEST (ScaleChooserComponent, ScaleBoxItemsDependOnTheFlavourAndTheScale)
{
    // The generator list is the full list without the four pentatonic entries. The separators
    // stay.
    juce::StringArray withoutPentatonics (fullScaleList);
    withoutPentatonics.removeString ("Major Pentatonic:7");
    withoutPentatonics.removeString ("Minor Pentatonic:8");
    withoutPentatonics.removeString ("Dorian Pentatonic:17");
    withoutPentatonics.removeString ("Mixolydian Pentatonic:18");

    struct Case
    {
        const char* flavour;
        const char* scale;
        const juce::StringArray& expected;
    };

    // Only the generator flavour hides the pentatonic scales, and only for a scale that is not one.
    for (const auto& c : { Case { "1", "Major", fullScaleList }, Case { "0", "Blues", fullScaleList },
                           Case { "3", "Minor", fullScaleList }, Case { "2", "Major", withoutPentatonics },
                           Case { "2", "User defined", withoutPentatonics },
                           Case { "2", "Minor Pentatonic", fullScaleList },
                           Case { "2", "Mixolydian Pentatonic", fullScaleList } })
    {
        ScaleModel model;
        model.setScaleNameFromString (c.scale);
        // The second field of BuildConfig is the flavour string that picks the list.
        ScaleChooserComponent chooser (&model, 0, BuildConfig { "Tonalyx", c.flavour });

        EXPECT_EQ (layoutOf (chooser.scaleBox).joinIntoString (", "), c.expected.joinIntoString (", "))
            << "flavour " << c.flavour << ", " << c.scale;
    }
}

TEST (ScaleChooserComponent, ShowsTheModelAndHidesScalesItDoesNotOffer)
{
    struct Case
    {
        int root;
        const char* scale;
        int tonicId;
        juce::String tonicText;
        int scaleId;                 // 0: empty box
        juce::String scaleText;
    };

    // A scale the box does not offer, such as "User defined" or "Melodic Minor", leaves the box
    // empty with id 0 and no text.
    for (const auto& c : { Case { 9, "Blues", 10, "A", 9, "Blues" }, Case { 0, "Major", 1, "C", 1, "Major" },
                           Case { 11, "Mixolydian Pentatonic", 12, "B", 18, "Mixolydian Pentatonic" },
                           Case { 2, "User defined", 3, "D", 0, "" }, Case { 6, "Melodic Minor", 7, "F#", 0, "" } })
    {
        ScaleModel model;
        model.setRootNote (c.root);
        model.setScaleNameFromString (c.scale);
        ScaleChooserComponent chooser (&model, 0);
        // Delivers the messages the chooser's construction or the model setters posted, so the
        // boxes show the model.
        EXPECT_TRUE (testenv::deliverPostedMessages());

        EXPECT_EQ (chooser.tonicBox.getSelectedId(), c.tonicId) << c.scale;
        EXPECT_EQ (chooser.tonicBox.getText(), c.tonicText) << c.scale;
        EXPECT_EQ (chooser.scaleBox.getSelectedId(), c.scaleId) << c.scale;
        EXPECT_EQ (chooser.scaleBox.getText(), c.scaleText) << c.scale;

        // Choosing from the box sets the model, also from an empty box.
        chooser.scaleBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (model.scaleNumber, 1) << c.scale;
        chooser.tonicBox.setSelectedId (5, juce::sendNotificationSync);
        EXPECT_EQ (model.rootNote, 4) << c.scale;

        // The model's messages then bring the boxes back to the values just chosen.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (chooser.scaleBox.getText(), "Minor") << c.scale;
        EXPECT_EQ (chooser.tonicBox.getText(), "E") << c.scale;
    }
}

TEST (ScaleChooserComponent, AnyModelMessageReselectsWithoutCallingBack)
{
    ScaleModel model;
    ScaleChooserComponent chooser (&model, 0);
    ChangeCounter tonicChanges (chooser.tonicBox);
    ChangeCounter scaleChanges (chooser.scaleBox);
    testenv::MessageRecorder recorder (model);

    // Fields written without a message, then a message about something else.
    model.rootNote = 7;
    model.scaleNumber = 13;
    model.sendActionMessage ("somethingElse");
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (chooser.tonicBox.getSelectedId(), 8);
    EXPECT_EQ (chooser.scaleBox.getSelectedId(), 14);
    // Reselecting from the model must not reach the listeners. Otherwise every model message would
    // echo back as a user choice.
    EXPECT_EQ (tonicChanges.count, 0);
    EXPECT_EQ (scaleChanges.count, 0);

    // A real change through the setters follows as well, still without callbacks.
    model.setRootNote (3);
    model.setScaleNumber (0);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (chooser.tonicBox.getText(), "D#");
    EXPECT_EQ (chooser.scaleBox.getText(), "Major");
    EXPECT_EQ (tonicChanges.count, 0);
    EXPECT_EQ (scaleChanges.count, 0);
    // The recorder shows that setScaleNumber posts two messages, scaleNoteJumpArrayChange and then
    // scaleNumberChange, after the single rootNoteChange.
    EXPECT_EQ (recorder.messages,
               juce::StringArray ({ "somethingElse", "rootNoteChange", "scaleNoteJumpArrayChange", "scaleNumberChange" }));
}

TEST (ScaleChooserComponent, EmptiedTonicBoxLeavesTheModelAlone)
{
    ScaleModel model;
    model.setRootNote (5);
    ScaleChooserComponent chooser (&model, 0);

    // Id 0 is no selection; neither box passes it on to the model.
    chooser.tonicBox.setSelectedId (0, juce::sendNotificationSync);
    chooser.scaleBox.setSelectedId (0, juce::sendNotificationSync);

    EXPECT_EQ (model.rootNote, 5);
    // 2 is the scale number a new ScaleModel starts with, left as it was.
    EXPECT_EQ (model.scaleNumber, 2);
}

TEST (ScaleChooserComponent, StyleOneShowsOnlyTheTonicBox)
{
    struct Case
    {
        int style;
        juce::Rectangle<int> tonic, scale;
        bool scaleVisible;
    };

    // Style 0 gives the tonic 60 pixels, a 5-pixel gap and the remaining 135 to the scale box.
    // Style 1 gives the tonic the whole width and leaves the scale box empty-sized and hidden,
    // though still a child.
    for (const auto& c : { Case { 0, { 0, 0, 60, 20 }, { 65, 0, 135, 20 }, true },
                           Case { 1, { 0, 0, 200, 20 }, { 205, 0, 0, 0 }, false } })
    {
        ScaleModel model;
        ScaleChooserComponent chooser (&model, c.style);
        chooser.setBounds (0, 0, 200, 20);

        EXPECT_EQ (chooser.tonicBox.getBounds(), c.tonic) << c.style;
        EXPECT_EQ (chooser.scaleBox.getBounds(), c.scale) << c.style;
        EXPECT_TRUE (chooser.tonicBox.isVisible()) << c.style;
        EXPECT_EQ (chooser.scaleBox.isVisible(), c.scaleVisible) << c.style;
        EXPECT_EQ (chooser.scaleBox.getParentComponent(), &chooser) << c.style;
    }
}

TEST (ScaleChooserComponent, WithoutAModelTheBoxesStayEmpty)
{
    // Without a model the tonic box still gets its twelve names, but no scales are listed, and a
    // tonic choice has nowhere to go.
    ScaleChooserComponent chooser (nullptr, 0);
    chooser.tonicBox.setSelectedId (3, juce::sendNotificationSync);

    EXPECT_EQ (chooser.scaleBox.getNumItems(), 0);
    EXPECT_EQ (chooser.tonicBox.getNumItems(), 12);
}
