#pragma once

namespace juce { class Component; }

// A sub-project's view as the sub-project keeps it: made by the view layer, owned by the
// sub-project for its life and deleted through this base.
class SubProjectView
{
public:
    virtual ~SubProjectView() = default;

    // The component that shows the sub-project.
    virtual juce::Component& getViewComponent() = 0;
};
