#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PageModel;

// The strip of page-wide controls that a sub-project's view shows under its own controls.
// The views make it (createPageHeader); the engine only places it and tells it which
// page to show. Message thread only.
class PageHeaderView : public juce::Component
{
public:
    // Shows page from now on; null is ignored.
    virtual void setNewPageModel (PageModel* page) = 0;
    virtual PageModel* getPageModel() const noexcept = 0;
};
