#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Clicks components of an editor that is not on the display, by name: the editor, or
// else the first visible component below it, depth first, whose component ID or name is
// the name, or a button whose text is; an enabled one is preferred to a disabled one.
// A button is clicked as the framework does for a click (triggerClick); any other
// component gets a left mouse-down and mouse-up at its centre. Message thread.
class EditorClicker
{
public:
    explicit EditorClicker (juce::Component& root) : root (root) {}

    // Returns an error text, empty when something was clicked. The caller pumps the
    // message loop afterwards, where a button's click and other async work arrive.
    juce::String click (const juce::String& name);

    // Null when nothing matches.
    juce::Component* find (const juce::String& name) const;

private:
    juce::Component& root;
};
