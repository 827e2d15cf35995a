/*
 * Keeps the bound page and model pointers, and repaints whenever the page changes or any action
 * message arrives.
 */
#include "ui/PageBorderComponent.h"

PageBorderComponent::PageBorderComponent (PluginModel* model) : pluginModel (model) {}

void PageBorderComponent::setNewPageModel (PageModel* page)
{
    pageModel = page;
    repaint();
}

void PageBorderComponent::actionListenerCallback (const juce::String&)
{
    repaint();
}
