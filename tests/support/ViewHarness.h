#pragma once

// Paints views into images and looks at where the ink landed; no display needed.

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <functional>
#include <limits>

namespace viewharness
{
// The component and its children as they would appear on screen.
inline juce::Image paintComponent (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

// Whatever paint draws into a clear image of the given size (a single look-and-feel call).
inline juce::Image paintWith (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

struct InkBox
{
    int left = std::numeric_limits<int>::max(), right = -1, top = std::numeric_limits<int>::max(), bottom = -1;
    int pixels = 0;
    double alphaTotal = 0;    // the alphas added up, 1 for an opaque pixel
    juce::Colour strongest;   // the most opaque pixel

    int height() const { return pixels > 0 ? bottom - top + 1 : 0; }
};

// The pixels of the image (or of area) that count as ink: by default every pixel that is
// not fully transparent.
inline InkBox inkOf (const juce::Image& image, juce::Rectangle<int> area = {},
                     const std::function<bool (juce::Colour)>& isInk = {})
{
    if (area.isEmpty())
        area = image.getBounds();

    InkBox box;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (isInk ? ! isInk (c) : c.getAlpha() == 0)
                continue;

            ++box.pixels;
            box.alphaTotal += c.getFloatAlpha();
            box.left = juce::jmin (box.left, x);
            box.right = juce::jmax (box.right, x);
            box.top = juce::jmin (box.top, y);
            box.bottom = juce::jmax (box.bottom, y);

            if (c.getAlpha() > box.strongest.getAlpha())
                box.strongest = c;
        }

    return box;
}

// Red, green and blue within tolerance of each other; alpha is not compared.
inline bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// sameColour, and the alphas within tolerance too.
inline bool sameColourAndAlpha (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return sameColour (a, b, tolerance) && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// inkOf over the whole image with a test of which pixels count.
inline InkBox inkOf (const juce::Image& image, const std::function<bool (juce::Colour)>& isInk)
{
    return inkOf (image, {}, isInk);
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
