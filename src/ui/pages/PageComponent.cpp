/*
 * Lays out one page, with the header along the bottom and a viewport above it scrolling the body.
 * The body is a member and is never owned by the viewport. setPageModel hands a new page to the
 * header and body together.
 */
#include "ui/pages/PageComponent.h"

#include "ui/shared/WindowBackground.h"

PageComponent::PageComponent (PageModel* p) : header (p, false), body (p)
{
    // Set, so that the body leaves room for the vertical bar and needs no horizontal one.
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setViewedComponent (&body, false);
    addAndMakeVisible (viewport);
    addAndMakeVisible (header);
}

PageComponent::~PageComponent()
{
    // Detached first, so the viewport does not refer to a body being destroyed.
    viewport.setViewedComponent (nullptr, false);
}

void PageComponent::setPageModel (PageModel* newPage)
{
    if (newPage == nullptr)
        return;

    header.setNewPageModel (newPage);
    body.setPageModel (newPage);
}

void PageComponent::scrollToTop()
{
    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition (0, 0);
}

void PageComponent::repaintRows()
{
    for (auto* row : body.rows)
        row->repaint();
}

void PageComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackgroundOf (*this));
}

void PageComponent::resized()
{
    auto area = getLocalBounds();
    header.setBounds (area.removeFromBottom (juce::jmin (headerHeight, area.getHeight())));
    viewport.setBounds (area);
    // The body is 1100 - 8 = 1092 wide. Its height grows with the rows, so 30 rows give 50 + 30 ×
    // 187 = 5660.
    body.setSize (bodyWidth - viewport.getScrollBarThickness(), PageBodyComponent::barHeight + (int) body.rows.size() * PageBodyComponent::rowHeight);
}
