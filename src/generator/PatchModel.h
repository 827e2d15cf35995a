#pragma once

#include <juce_events/juce_events.h>

class PluginModel;

// One preset of the generator: a named set of page scripts rendered through a plug-in model.
class PatchModel : public juce::ActionBroadcaster
{
public:
    explicit PatchModel (PluginModel* model = nullptr) : pluginModel (model) {}

    PluginModel* pluginModel = nullptr;
    juce::String name;
};

// One entry of the generator's chord-change list.
struct ChordChangeInfo
{
    int tick = 0;
    juce::Array<int> notes;
};
