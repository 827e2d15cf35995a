#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;

// The full-window editor of one pattern of the current page: a dimmed overlay with a
// centred panel holding the step sequencer, the pattern's length, the "Actions..." menu,
// copy, paste, load, save and import, OK and Cancel. It edits the live page; leaving it
// restores the page from the backup its opener made, and OK hands the edited pattern
// back to the opener as a pattern string.
//
// Message thread only.
class PatternPageComponent : public juce::Component
{
public:
    explicit PatternPageComponent (PluginModel* model);
    ~PatternPageComponent() override;

private:
    PluginModel* pluginModel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternPageComponent)
};
