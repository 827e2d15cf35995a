/*
 * Tests EditorClicker, which finds a component in an editor by component ID, name or button text
 * and clicks it with mouse events, returning an empty string when it clicked or a reason when it
 * did not. The small components below record the events they get, so each test can check what a
 * click really delivered. The tests cover these cases: a button fires once, on release; other
 * components get a left press and release at their centre; an enabled match wins over an earlier
 * disabled one; listeners hear single clicks; a component in a viewport is scrolled into view
 * first; and a covered component is refused.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PumpUntil.h"
#include "tonalyx/EditorClicker.h"

namespace
{
// Records the mouse events it gets.
struct Pad : juce::Component
{
    // The position is local to the pad, so a centre click on the 40x20 pad reads "20, 10".
    void mouseDown (const juce::MouseEvent& e) override { events.add ("down " + e.position.toString()); }
    void mouseUp (const juce::MouseEvent& e) override
    {
        // "left" shows that the release still carries the left-button modifier, as the release of
        // a real left press does.
        events.add (juce::String ("up ") + (e.mods.isLeftButtonDown() ? "left " : "") + e.position.toString());
    }

    juce::StringArray events;
};

// Holds a pad found by its component ID, a Save button found by its text, and an invisible
// component that shares the pad's name.
struct Editor : juce::Component
{
    Editor()
    {
        addAndMakeVisible (pad);
        pad.setComponentID ("pad");
        pad.setBounds (10, 10, 40, 20);

        addAndMakeVisible (save);
        save.setBounds (60, 10, 40, 20);
        // Counts onClick calls, so a test can tell one click from two.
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

TEST (EditorClicker, AButtonIsClickedOnceByItsPressAndRelease)
{
    Editor editor;
    editor.setSize (200, 100);
    EditorClicker clicker (editor);

    // An empty string means the click was made.
    ASSERT_EQ (clicker.click ("Save"), juce::String());
    EXPECT_EQ (editor.saves, 1);   // on the release, as under a real pointer

    // Runs the message loop for 50 ms, so any late second click would have landed before the count
    // is checked again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);   // a fixed time: no second save
    EXPECT_EQ (editor.saves, 1);
    // The clicker moves the pointer off the button after the release, so the button no longer
    // shows as hovered.
    EXPECT_FALSE (editor.save.isOver()) << "the pointer has left the button again";
}

TEST (EditorClicker, OtherComponentsGetALeftClickAtTheirCentre)
{
    Editor editor;
    editor.setSize (200, 100);
    EditorClicker clicker (editor);

    ASSERT_EQ (clicker.click ("pad"), juce::String());
    // The pad is at 10,10 with size 40x20, so its centre in its own coordinates is 20,10.
    EXPECT_EQ (editor.pad.events, juce::StringArray ({ "down 20, 10", "up left 20, 10" }));
    // The hidden pad also matches "pad" by name, but only the visible pad may receive the click.
    EXPECT_TRUE (editor.hiddenPad.events.isEmpty());
}

TEST (EditorClicker, MatchesByIdNameOrButtonTextAndSaysWhenNothingMatches)
{
    Editor editor;
    // Gives the button a name and an ID, so all three kinds of key can be tried on one button.
    editor.save.setName ("saveButton");
    editor.save.setComponentID ("save-id");
    EditorClicker clicker (editor);

    for (auto* name : { "Save", "saveButton", "save-id" })
        EXPECT_EQ (clicker.find (name), &editor.save) << name;

    EXPECT_EQ (clicker.find ("Load"), nullptr);
    EXPECT_EQ (clicker.click ("Load"), "nothing in the editor is called 'Load' (component ID, name or button text)");

    editor.save.setEnabled (false);
    // A disabled match is reported instead of clicked.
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

    // first comes earlier in child order but is disabled, so lookup must pass over it.
    first.setEnabled (false);
    editor.setSize (200, 100);
    first.setBounds (0, 0, 50, 20);
    second.setBounds (60, 0, 50, 20);
    EditorClicker clicker (editor);

    EXPECT_EQ (clicker.find ("Edit"), &second);
    ASSERT_EQ (clicker.click ("Edit"), juce::String());
    // Posted messages are delivered before the click count is read; the call must report true.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (secondClicks, 1);

    second.setEnabled (false);
    // With no enabled match left, the disabled one is the one reported.
    EXPECT_EQ (clicker.click ("Edit"), "'Edit' is disabled");
}

namespace
{
// Hears the mouse events of the components it listens to, as a page hears its labels.
struct Listener : juce::MouseListener
{
    // Records the click count, so a merged double click would show as 2.
    void mouseDown (const juce::MouseEvent& e) override
    {
        events.add ("down " + e.eventComponent->getName() + " " + juce::String (e.getNumberOfClicks()));
    }

    void mouseUp (const juce::MouseEvent& e) override { events.add ("up " + e.eventComponent->getName()); }
    void mouseDoubleClick (const juce::MouseEvent&) override { events.add ("double click"); }
    juce::StringArray events;
};
}

TEST (EditorClicker, EveryMouseListenerHearsTheClick)
{
    // Like the version label of the chord chooser page: a label whose clicks its page hears.
    juce::Component editor;
    juce::Label label ("versionLabel", "v1");
    editor.setSize (200, 100);
    label.setBounds (20, 20, 80, 20);
    editor.addAndMakeVisible (label);

    // page listens to the label alone; everything listens to the editor and, through the true
    // flag, to all its children.
    Listener page, everything;
    label.addMouseListener (&page, false);
    editor.addMouseListener (&everything, true);

    EditorClicker clicker (editor);
    ASSERT_EQ (clicker.click ("versionLabel"), juce::String());

    EXPECT_EQ (page.events, juce::StringArray ({ "down versionLabel 1", "up versionLabel" }));
    EXPECT_EQ (everything.events, juce::StringArray ({ "down versionLabel 1", "up versionLabel" }));

    // Two clicks in a row are two single clicks, not a double click.
    ASSERT_EQ (clicker.click ("versionLabel"), juce::String());
    // The second press still counts 1 and no "double click" entry appears, so clicks in a row are
    // never merged.
    EXPECT_EQ (page.events, juce::StringArray ({ "down versionLabel 1", "up versionLabel", "down versionLabel 1", "up versionLabel" }));

    label.removeMouseListener (&page);
    editor.removeMouseListener (&everything);
}

TEST (EditorClicker, AComponentOutOfAViewportsViewIsScrolledToFirst)
{
    juce::Component editor, list;
    juce::Viewport viewport;
    Pad far;
    far.setName ("far");
    editor.setSize (200, 100);
    viewport.setBounds (0, 0, 200, 100);
    list.setSize (200, 1000);
    // The component sits at y 800 in a 1000-high list, while the viewport shows only 100, so it
    // starts out of view.
    far.setBounds (10, 800, 50, 40);
    list.addAndMakeVisible (far);
    viewport.setViewedComponent (&list, false);
    editor.addAndMakeVisible (viewport);

    EditorClicker clicker (editor);
    ASSERT_EQ (clicker.click ("far"), juce::String());

    // The component is 50x40, so its centre in its own coordinates is 25,20.
    EXPECT_EQ (far.events, juce::StringArray ({ "down 25, 20", "up left 25, 20" }));
    EXPECT_TRUE (viewport.getViewArea().contains (far.getBounds()));
}

TEST (EditorClicker, ACoveredComponentIsNotClicked)
{
    juce::Component editor;
    Pad under, over;
    under.setName ("under");
    over.setName ("over");
    editor.setSize (100, 100);
    under.setBounds (10, 10, 40, 40);
    // over is added after under and fills the editor, so it lies on top of under.
    over.setBounds (0, 0, 100, 100);
    editor.addAndMakeVisible (under);
    editor.addAndMakeVisible (over);

    EditorClicker clicker (editor);
    // The refusal names the component on top, and neither component gets any event.
    EXPECT_EQ (clicker.click ("under"), "'under' cannot be clicked: it is covered by 'over'");
    EXPECT_TRUE (under.events.isEmpty());
    EXPECT_TRUE (over.events.isEmpty());
}
