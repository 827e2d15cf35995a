#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PageModel;
class PluginModel;

// The page header: shows and edits the page it is bound to.
class PageBorderComponent : public juce::Component,
                            public juce::ActionListener
{
public:
    explicit PageBorderComponent (PluginModel* model);

    void setNewPageModel (PageModel* page);
    PageModel* getPageModel() const noexcept { return pageModel; }

    void actionListenerCallback (const juce::String& message) override;

private:
    PluginModel* pluginModel = nullptr;
    PageModel* pageModel = nullptr;
};
