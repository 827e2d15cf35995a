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

// The pixels of the image (or of area) that are not fully transparent.
inline InkBox inkOf (const juce::Image& image, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();

    InkBox box;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() == 0)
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
}
