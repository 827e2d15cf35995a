#include "EditorClicker.h"

#include "HeadlessWindow.h"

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

bool isInside (juce::Component& c, juce::Component& ancestor)
{
    return &c == &ancestor || ancestor.isParentOf (&c);
}

// Scrolls every viewport around target so that target's centre shows in it; true when
// one moved.
bool scrollIntoView (juce::Component& target)
{
    bool scrolled = false;

    for (auto* c = target.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        auto* viewport = dynamic_cast<juce::Viewport*> (c);
        auto* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;

        if (viewed == nullptr || ! isInside (target, *viewed))
            continue;

        const auto area = viewed->getLocalArea (&target, target.getLocalBounds());
        const auto shown = viewport->getViewArea();

        if (! shown.contains (area.getCentre()))
        {
            viewport->setViewPosition (juce::jmax (0, area.getX() - (shown.getWidth() - area.getWidth()) / 2),
                                       juce::jmax (0, area.getY() - (shown.getHeight() - area.getHeight()) / 2));
            scrolled = true;
        }
    }

    return scrolled;
}
}

EditorClicker::EditorClicker (juce::Component& r) : root (r) {}

EditorClicker::~EditorClicker() = default;

juce::Component* EditorClicker::find (const juce::String& name) const
{
    // The editor itself is not made visible until it is put in a window.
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

    if (window == nullptr)
        window = std::make_unique<HeadlessWindow> (root);

    // The component may go away while what the scroll started runs.
    juce::Component::SafePointer<juce::Component> safe (target);

    if (scrollIntoView (*target) && afterScrolling)
        afterScrolling();

    if (safe == nullptr)
        return "'" + name + "' went away when it was scrolled into view";

    if (! target->isEnabled())
        return "'" + name + "' is disabled";

    const auto centre = root.getLocalPoint (target, target->getLocalBounds().getCentre().toFloat());
    auto* hit = root.getComponentAt (centre.roundToInt());

    // What lies on top gets the click, as on a screen: the component, a part of it, or
    // the component it belongs to; anything else means the component cannot be reached.
    if (hit == nullptr || ! (isInside (*hit, *target) || isInside (*target, *hit)))
        return "'" + name + "' cannot be clicked: "
               + (hit == nullptr ? juce::String ("nothing there takes clicks")
                                 : "it is covered by " + (hit->getName().isNotEmpty() ? "'" + hit->getName() + "'" : juce::String ("another component")));

    window->click (root.getPosition().toFloat() + centre);
    return {};
}
