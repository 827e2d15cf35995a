#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace juce
{
class Component;
class LookAndFeel;
}
class PatternModel;
class CallBackReceiver;

// What the open editor lends the plug-in model: its window, its look, its content and the
// actions only the views can carry out. The editor's frame and the views set them while
// they exist and clear them when they go; with no editor open all are empty.
struct EditorHooks
{
    // The editor's window: boxes and file choosers belong to it.
    juce::Component* editor = nullptr;
    juce::LookAndFeel* lookAndFeel = nullptr;
    // The editor's full-screen content, which UI scaling transforms.
    juce::Component* mainContentComponent = nullptr;

    // Set by the editor frame: shows its MIDI converter dialog.
    std::function<void()> showMidiConverterDialog;

    // Set by the pattern page editor: opens it full-screen on a pattern of the current page;
    // false when it did not open. On confirm the editor calls the receiver's callback with
    // the pattern text ("" when it equals referenceText) and its finalize with "OK"; on
    // leaving it restores the page from pageBackupString, drops the cached state and
    // switches page selection by notes on again. While empty, a row's Edit does nothing.
    std::function<bool (PatternModel& pattern, const juce::String& referenceText, CallBackReceiver& receiver)> openPatternEditor;
};
