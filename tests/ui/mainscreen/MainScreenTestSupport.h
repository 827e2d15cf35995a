#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mainscreentest
{
// The component's drawing, children included, as an image of its size.
inline juce::Image paint (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

inline juce::Colour windowBackground()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}

// A press and release of the left button at p (in view's coordinates) on whatever child
// of view is found there; returns that child.
inline juce::Component* clickAt (juce::Component& view, juce::Point<int> p)
{
    auto* target = view.getComponentAt (p);
    if (target == nullptr)
        return nullptr;

    const auto local = target->getLocalPoint (&view, p).toFloat();
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, local, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 target, target, now, local, now, 1, false);
    };

    target->mouseDown (event (juce::ModifierKeys::leftButtonModifier));
    target->mouseUp (event ({}));
    return target;
}
}
