#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <functional>

#include "support/MessageRecorder.h"

namespace testenv
{
// Paints a component with its children into a new image of its size.
inline juce::Image paintComponent (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Colours equal within a small tolerance per channel (antialiasing, rounding).
inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// A mouse event at a position of component c (its own coordinates), made from the main
// mouse source as the framework makes them.
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
}

// A press and release on c; receiver gets the events (c itself, or a mouse listener of c).
inline void click (juce::Component& c, juce::Point<float> position,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                   juce::MouseListener* receiver = nullptr)
{
    auto* target = receiver != nullptr ? receiver : &c;
    target->mouseDown (mouseEventAt (c, position, mods));
    target->mouseUp (mouseEventAt (c, position, juce::ModifierKeys()));
}

inline void rightClick (juce::Component& c, juce::Point<float> position, juce::MouseListener* receiver = nullptr)
{
    click (c, position, juce::ModifierKeys::rightButtonModifier, receiver);
}

// Clicks a button as a user does and lets the message loop deliver what follows.
inline void clickButton (juce::Button& b)
{
    b.triggerClick();
    MessageRecorder::pump();
}

// The first child (at any depth) of type T that matches.
template <typename T>
T* findChild (juce::Component& parent, std::function<bool (T&)> matches = {})
{
    for (auto* child : parent.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child))
            if (! matches || matches (*t))
                return t;

        if (auto* deeper = findChild<T> (*child, matches))
            return deeper;
    }

    return nullptr;
}

// The button whose text or component name is this.
inline juce::Button* findButton (juce::Component& parent, const juce::String& textOrName)
{
    return findChild<juce::Button> (parent, [&] (juce::Button& b)
    {
        return b.getButtonText() == textOrName || b.getName() == textOrName;
    });
}
}
