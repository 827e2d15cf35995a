#pragma once

class PluginModel;
namespace juce { class Component; }

// Makes the view of the model's sub-project the first time an editor opens; the
// sub-project keeps it for its life, so the models themselves never make views.
//
// Message thread only.
class SubProjectViewBuilder
{
public:
    SubProjectViewBuilder() = delete;

    // The sub-project's view, made now when the sub-project has none and is of a kind
    // this layer has a view for; null without a sub-project or without a view for it.
    static juce::Component* ensureViewFor (PluginModel& model);
};
