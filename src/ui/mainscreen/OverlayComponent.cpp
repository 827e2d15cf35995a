/*
 * A button that paints only a black fill, with alpha clamped to 0..1, and shows a pointing-hand
 * cursor.
 */
#include "ui/mainscreen/OverlayComponent.h"

OverlayComponent::OverlayComponent() : juce::Button ({})
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void OverlayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
}
