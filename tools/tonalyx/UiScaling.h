#pragma once

#include <juce_core/juce_core.h>
#include <type_traits>
#include <utility>

// The editor's zoom as the user sets it, through the model's setUiScaling(scale, false).
// TODO: call PluginModel::setUiScaling directly once every build has it; until then a
// build without it refuses the zoom instead of pretending to zoom.
template <typename Model, typename = void>
struct HasUiScaling : std::false_type {};

template <typename Model>
struct HasUiScaling<Model, std::void_t<decltype (std::declval<Model&>().setUiScaling (1.0, false))>> : std::true_type {};

// Returns an error text, empty when the zoom was set.
template <typename Model>
juce::String applyUiScaling (Model& model, double scale)
{
    if constexpr (HasUiScaling<Model>::value)
    {
        model.setUiScaling (scale, false);
        return {};
    }
    else
    {
        juce::ignoreUnused (model, scale);
        return "--scale is not available: this build's model has no UI scaling (setUiScaling)";
    }
}
