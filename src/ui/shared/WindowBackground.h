#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window background colour that component's look and feel gives; black when it has none.
inline juce::Colour windowBackgroundOf (const juce::Component& component)
{
    const auto id = juce::ResizableWindow::backgroundColourId;

    if (component.isColourSpecified (id) || component.getLookAndFeel().isColourSpecified (id))
        return component.findColour (id);

    return juce::Colours::black;
}
