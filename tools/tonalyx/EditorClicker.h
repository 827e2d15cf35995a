#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class HeadlessWindow;

// Clicks components of an editor that is not on the display, by name: the editor, or
// else the first visible component below it, depth first, whose component ID or name is
// the name, or a button whose text is; an enabled one is preferred to a disabled one.
// The click is a left press and release at the component's centre, sent as a window
// sends mouse input (the editor is put into a window without a display on the first
// click): whatever lies on top there gets it, with every mouse listener. A component
// inside a viewport is scrolled into view first. Message thread.
class EditorClicker
{
public:
    explicit EditorClicker (juce::Component& root);
    ~EditorClicker();

    // Returns an error text, empty when something was clicked. The caller pumps the
    // message loop afterwards, where async work arrives.
    juce::String click (const juce::String& name);

    // Null when nothing matches.
    juce::Component* find (const juce::String& name) const;

    // Called when a viewport was scrolled to show the component, before it is clicked:
    // the time for what the scroll starts (a view renders what came into sight).
    std::function<void()> afterScrolling;

private:
    juce::Component& root;
    std::unique_ptr<HeadlessWindow> window;
};
