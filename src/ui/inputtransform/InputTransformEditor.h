#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PluginModel;

// The editor of an input transformation text, shown as a window over parent without
// waiting for it: onResult gets the edited text, or "cancel", from the message loop.
// showChordChange adds the box for the chord-change action.
class InputTransformEditor
{
public:
    InputTransformEditor() = delete;

    static void edit (const juce::String& data, bool showChordChange, juce::Component* parent, PluginModel* model,
                      std::function<void (const juce::String&)> onResult);
};
