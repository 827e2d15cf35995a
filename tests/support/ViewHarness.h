#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>

// Paint-and-inspect and mouse helpers for view tests: no display is needed.
namespace viewharness
{
inline juce::Image paintComponent (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

struct InkBox
{
    int left = std::numeric_limits<int>::max(), right = -1, top = std::numeric_limits<int>::max(), bottom = -1;
    int pixels = 0;
    juce::Colour strongest;   // the most opaque pixel
};

// The box around the pixels that count as ink: by default every pixel that is not clear.
inline InkBox inkOf (const juce::Image& image, const std::function<bool (juce::Colour)>& isInk = {})
{
    InkBox box;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (isInk ? ! isInk (c) : c.getAlpha() == 0)
                continue;

            ++box.pixels;
            box.left = juce::jmin (box.left, x);
            box.right = juce::jmax (box.right, x);
            box.top = juce::jmin (box.top, y);
            box.bottom = juce::jmax (box.bottom, y);

            if (c.getAlpha() > box.strongest.getAlpha())
                box.strongest = c;
        }

    return box;
}

inline bool sameColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
        && std::abs (a.getBlue() - b.getBlue()) <= 2;
}

inline juce::Component* findChildNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

// A left click (press and release) at a local point, made from the desktop's main mouse
// source and handed straight to the component.
inline void click (juce::Component& c, juce::Point<float> position)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();

    auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &c, &c, now, position, now, 1, false);
    };

    c.mouseDown (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    c.mouseUp (event (juce::ModifierKeys()));
}

inline void click (juce::Component& c)
{
    click (c, c.getLocalBounds().getCentre().toFloat());
}

// Counts the repaints a component asks for while it is visible. It takes the component's
// cached-image slot, so the component paints nothing while a counter is attached.
struct RepaintCounter
{
    explicit RepaintCounter (juce::Component& c) : component (c)
    {
        c.setCachedComponentImage (new Probe (count));
        count = 0;   // attaching repaints once
    }

    ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

    juce::Component& component;
    int count = 0;

private:
    struct Probe : juce::CachedComponentImage
    {
        explicit Probe (int& n) : repaints (n) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++repaints; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return true; }
        void releaseResources() override {}
        int& repaints;
    };
};
}
