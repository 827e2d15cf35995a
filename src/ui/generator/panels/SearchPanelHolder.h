#pragma once

#include <juce_core/juce_core.h>

// What the tag search panel asks of the side bar that holds it.
class SearchPanelHolder
{
public:
    virtual ~SearchPanelHolder() = default;
    // The package whose presets the side bar shows; empty when none.
    virtual juce::String getLastShownPackageName() const = 0;
};
