#include "HeadlessWindow.h"

namespace
{
// The platform side of a window that is not shown anywhere: it keeps the bounds it is
// given and takes everything else as done.
class HeadlessPeer : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& c, int styleFlags) : juce::ComponentPeer (c, styleFlags) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize { juce::BorderSize<int>() }; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    // Never the window that keys go to: no key is sent, and a clicked component is not
    // drawn with the focus a typing user would give it.
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

// Farther apart than any double-click time.
constexpr juce::int64 pressSpacingMs = 2000;
}

HeadlessWindow::HeadlessWindow (juce::Component& c) : content (&c)
{
    setOpaque (true);
    setSize (juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()));
    addAndMakeVisible (c);
    c.setTopLeftPosition (0, 0);
    addToDesktop (0);
    setVisible (true);
}

HeadlessWindow::~HeadlessWindow()
{
    if (content != nullptr)
        removeChildComponent (content.getComponent());

    removeFromDesktop();
}

void HeadlessWindow::resized()
{
    // The window follows the content's size, not the other way round.
}

juce::ComponentPeer* HeadlessWindow::createNewPeer (int styleFlags, void*)
{
    return new HeadlessPeer (*this, styleFlags);
}

void HeadlessWindow::send (juce::Point<float> position, juce::ModifierKeys buttons, juce::int64 time)
{
    if (auto* peer = getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void HeadlessWindow::click (juce::Point<float> position)
{
    // The content may have changed its size since the last click.
    if (content != nullptr && content->getBounds() != getLocalBounds())
        setSize (juce::jmax (1, content->getRight()), juce::jmax (1, content->getBottom()));

    const auto time = juce::jmax (juce::Time::currentTimeMillis(), lastPressTime + pressSpacingMs);
    lastPressTime = time;

    const juce::WeakReference<juce::Component> alive (this);
    send (position, {}, time);
    if (alive == nullptr)
        return;
    send (position, juce::ModifierKeys::leftButtonModifier, time);
    if (alive == nullptr)
        return;
    send (position, {}, time);
    if (alive == nullptr)
        return;

    // Off the window again: nothing stays hovered.
    send ({ -100000.0f, -100000.0f }, {}, time);
}
