#include "EditorClicker.h"

namespace
{
bool matches (juce::Component& c, const juce::String& name)
{
    if (c.getComponentID() == name || c.getName() == name)
        return true;

    auto* button = dynamic_cast<juce::Button*> (&c);
    return button != nullptr && button->getButtonText() == name;
}

// Depth first below c; hidden children and everything inside them are skipped. With
// onlyEnabled, disabled matches are passed over.
juce::Component* findVisibleChild (juce::Component& c, const juce::String& name, bool onlyEnabled)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (matches (*child, name) && (! onlyEnabled || child->isEnabled()))
            return child;

        if (auto* found = findVisibleChild (*child, name, onlyEnabled))
            return found;
    }

    return nullptr;
}

juce::MouseEvent leftMouseEvent (juce::Component& target, juce::Point<float> at, juce::Time when)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, when, at, when, 1, false);
}
}

juce::Component* EditorClicker::find (const juce::String& name) const
{
    // The editor itself is not made visible until a host puts it in a window.
    if (matches (root, name))
        return &root;

    // Several rows may have a button of the same text of which only some can be used.
    if (auto* enabled = findVisibleChild (root, name, true))
        return enabled;

    return findVisibleChild (root, name, false);
}

juce::String EditorClicker::click (const juce::String& name)
{
    auto* target = find (name);
    if (target == nullptr)
        return "nothing in the editor is called '" + name + "' (component ID, name or button text)";

    if (! target->isEnabled())
        return "'" + name + "' is disabled";

    if (auto* button = dynamic_cast<juce::Button*> (target))
    {
        button->triggerClick();
        return {};
    }

    // The component may go away in its own mouseDown.
    juce::Component::SafePointer<juce::Component> safe (target);
    const auto centre = target->getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();

    target->mouseDown (leftMouseEvent (*target, centre, now));
    if (safe != nullptr)
        safe->mouseUp (leftMouseEvent (*safe, centre, now));

    return {};
}
