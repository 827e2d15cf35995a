#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tonalyx/EditorClicker.h"

namespace
{
// Records the mouse events it gets.
struct Pad : juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { events.add ("down " + e.position.toString()); }
    void mouseUp (const juce::MouseEvent& e) override
    {
        events.add (juce::String ("up ") + (e.mods.isLeftButtonDown() ? "left " : "") + e.position.toString());
    }

    juce::StringArray events;
};

struct Editor : juce::Component
{
    Editor()
    {
        addAndMakeVisible (pad);
        pad.setComponentID ("pad");
        pad.setBounds (10, 10, 40, 20);

        addAndMakeVisible (save);
        save.setBounds (60, 10, 40, 20);
        save.onClick = [this] { ++saves; };

        // Named like the pad but hidden: never the one clicked.
        addChildComponent (hiddenPad);
        hiddenPad.setName ("pad");
    }

    Pad pad, hiddenPad;
    juce::TextButton save { "Save" };
    int saves = 0;
};
}

TEST (EditorClicker, ButtonsAreClickedThroughTheMessageLoop)
{
    Editor editor;
    EditorClicker clicker (editor);

    ASSERT_EQ (clicker.click ("Save"), juce::String());
    EXPECT_EQ (editor.saves, 0);   // the framework's click arrives as a message

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (editor.saves, 1);
}

TEST (EditorClicker, OtherComponentsGetALeftClickAtTheirCentre)
{
    Editor editor;
    EditorClicker clicker (editor);

    ASSERT_EQ (clicker.click ("pad"), juce::String());
    EXPECT_EQ (editor.pad.events, juce::StringArray ({ "down 20, 10", "up left 20, 10" }));
    EXPECT_TRUE (editor.hiddenPad.events.isEmpty());
}

TEST (EditorClicker, MatchesByIdNameOrButtonTextAndSaysWhenNothingMatches)
{
    Editor editor;
    editor.save.setName ("saveButton");
    editor.save.setComponentID ("save-id");
    EditorClicker clicker (editor);

    for (auto* name : { "Save", "saveButton", "save-id" })
        EXPECT_EQ (clicker.find (name), &editor.save) << name;

    EXPECT_EQ (clicker.find ("Load"), nullptr);
    EXPECT_EQ (clicker.click ("Load"), "nothing in the editor is called 'Load' (component ID, name or button text)");

    editor.save.setEnabled (false);
    EXPECT_EQ (clicker.click ("Save"), "'Save' is disabled");
}

TEST (EditorClicker, AnEnabledMatchIsPreferredToAnEarlierDisabledOne)
{
    // Like the rows of the chord-row view: every row has an "Edit", usable only in some.
    juce::Component editor;
    juce::TextButton first { "Edit" }, second { "Edit" };
    int secondClicks = 0;
    second.onClick = [&] { ++secondClicks; };

    for (auto* b : { &first, &second })
        editor.addAndMakeVisible (b);

    first.setEnabled (false);
    EditorClicker clicker (editor);

    EXPECT_EQ (clicker.find ("Edit"), &second);
    ASSERT_EQ (clicker.click ("Edit"), juce::String());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (secondClicks, 1);

    second.setEnabled (false);
    EXPECT_EQ (clicker.click ("Edit"), "'Edit' is disabled");
}
