#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pageheader/PageBorderComponent.h"
#include "ui/pages/PageBodyComponent.h"

class PageModel;

// The pages view of one page: its pattern rows in a scrolled body, with the page header
// along the bottom.
//
// Message thread only. The page and its plug-in model must outlive the view.
class PageComponent : public juce::Component
{
public:
    explicit PageComponent (PageModel* page);
    ~PageComponent() override;

    // Shows page instead: the header, the body and every row follow it. Null is ignored.
    // The scroll position is left to the caller.
    void setPageModel (PageModel* page);
    PageModel* getPageModel() const noexcept { return body.getPageModel(); }

    // Scrolls the body back to its top-left corner.
    void scrollToTop();
    // Repaints every pattern row.
    void repaintRows();

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int headerHeight = 50;
    static constexpr int bodyWidth = 1100;   // less the scroll-bar thickness
    static constexpr int scrollBarThickness = 8;

    PageBorderComponent header;   // built without the preset list
    juce::Viewport viewport;      // views the body without owning it
    PageBodyComponent body;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageComponent)
};
