#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/PatternComponent.h"

class PageModel;
class PluginModel;

// The scrolled content of the pages view: a bar with the page's trigger type and its own
// input transformation, and below it one row per pattern of the page, in page order.
//
// Message thread only. The page and its plug-in model must outlive the body.
class PageBodyComponent : public juce::Component,
                          public juce::ActionListener
{
public:
    explicit PageBodyComponent (PageModel* page);
    ~PageBodyComponent() override;

    // Brings the bar in line with the page (nothing in flavour "2").
    void setDisplayFromModel();

    // Listens to page instead and shows it; every row shows the pattern of its position
    // on that page. Null is ignored.
    void setPageModel (PageModel* page);
    PageModel* getPageModel() const noexcept { return page; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    static constexpr int barHeight = 50;
    static constexpr int rowHeight = 187;

    juce::ComboBox triggerTypeBox { "triggerTypeBox" };
    juce::TextButton pageCfxButton { "Page CFX" };
    juce::OwnedArray<PatternComponent> rows;

private:
    void editTransformation();

    PageModel* page = nullptr;
    PluginModel* const pluginModel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageBodyComponent)
};
