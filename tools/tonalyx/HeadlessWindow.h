#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A desktop window without a display: it holds one component at its top left and hands
// it mouse input as the platform's window would, so that clicks pass through the
// framework's own mouse handling (the component under the pointer, enter and exit, every
// mouse listener, double clicks). Its peer draws nothing and has no native window.
// Message thread only.
class HeadlessWindow : public juce::Component
{
public:
    // Puts content into the window, at the window's top left, and the window on the
    // desktop. The content goes back out of the window when the window goes.
    explicit HeadlessWindow (juce::Component& content);
    ~HeadlessWindow() override;

    // A press and release of the left button at a point of the window, with the pointer
    // moved there first and away from the window afterwards. Each press is taken for a
    // single click: presses are spaced beyond the double-click time.
    void click (juce::Point<float> position);

    void resized() override;

protected:
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindow) override;

private:
    void send (juce::Point<float> position, juce::ModifierKeys buttons, juce::int64 time);

    juce::Component::SafePointer<juce::Component> content;
    juce::int64 lastPressTime = 0;

    JUCE_DECLARE_NON_COPYABLE (HeadlessWindow)
};
