#pragma once

// Paints views into images and looks at where the ink landed; no display needed.

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <functional>
#include <limits>

#include "support/MessageRecorder.h"

namespace viewharness
{
// The component and its children as they would appear on screen.
inline juce::Image paintComponent (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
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

// Same size and every pixel the same, alpha included.
inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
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

// A press and release at a local point of c, handed straight to receiver (c itself, or a
// mouse listener of c).
inline void click (juce::Component& c, juce::Point<float> position,
                   juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                   juce::MouseListener* receiver = nullptr)
{
    auto* target = receiver != nullptr ? receiver : &c;
    target->mouseDown (mouseEventAt (c, position, mods));
    target->mouseUp (mouseEventAt (c, position, juce::ModifierKeys()));
}

inline void click (juce::Component& c)
{
    click (c, c.getLocalBounds().getCentre().toFloat());
}

inline void rightClick (juce::Component& c, juce::Point<float> position, juce::MouseListener* receiver = nullptr)
{
    click (c, position, juce::ModifierKeys::rightButtonModifier, receiver);
}

// A left click on whatever child of view lies at p (view's coordinates); returns that child.
inline juce::Component* clickAt (juce::Component& view, juce::Point<int> p)
{
    auto* target = view.getComponentAt (p);
    if (target != nullptr)
        click (*target, target->getLocalPoint (&view, p).toFloat());
    return target;
}

// The window background of the default look and feel.
inline juce::Colour windowBackground()
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}

// Clicks a button as a user does and lets the message loop deliver what follows.
inline void clickButton (juce::Button& b)
{
    b.triggerClick();
    EXPECT_TRUE (testenv::deliverPostedMessages());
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

// Counts the repaints a component asks for while it is visible. It takes the component's
// cached-image slot, so the component paints nothing while a counter is attached. With
// wholeAreaOnly it counts only repaints of the whole component (its own repaint()), not
// the areas its children repaint.
struct RepaintCounter
{
    explicit RepaintCounter (juce::Component& c, bool wholeAreaOnly = false) : component (c)
    {
        c.setCachedComponentImage (new Probe (count, wholeAreaOnly));
        count = 0;   // attaching repaints once
    }

    ~RepaintCounter() { component.setCachedComponentImage (nullptr); }

    juce::Component& component;
    int count = 0;

private:
    struct Probe : juce::CachedComponentImage
    {
        Probe (int& n, bool wholeOnly) : repaints (n), wholeAreaOnly (wholeOnly) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++repaints; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { repaints += wholeAreaOnly ? 0 : 1; return true; }
        void releaseResources() override {}
        int& repaints;
        const bool wholeAreaOnly;
    };
};
}
