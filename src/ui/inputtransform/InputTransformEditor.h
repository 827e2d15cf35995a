#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PluginModel;

// The editor of an input transformation text, shown as a window inside parent without
// waiting for it: onResult gets the edited text, or "cancel".
class InputTransformEditor
{
public:
    InputTransformEditor() = delete;

    static void edit (const juce::String& data, bool triggerTypeIs2, juce::Component* parent, PluginModel* model,
                      std::function<void (const juce::String&)> onResult);
};
