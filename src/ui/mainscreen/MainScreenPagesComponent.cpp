/*
 * Shows the model's current page in one page component and keeps it in step with model messages. A
 * page change gives the view the new page and scrolls it to the top. Scroll and repaint messages
 * are passed on to the view. When no valid page exists at construction, no view is created, and
 * those messages then reach nothing.
 */
#include "ui/mainscreen/MainScreenPagesComponent.h"

#include "core/PluginModel.h"
#include "subprojects/SubProjectBase.h"

MainScreenPagesComponent::MainScreenPagesComponent (PluginModel* m) : model (m)
{
    if (model == nullptr)
        return;

    if (auto* page = currentPage())
    {
        auto* view = pageComponents.add (new PageComponent (page));
        view->setComponentID ("pageComponent");
        addAndMakeVisible (view);
    }

    model->addActionListener (this);
}

MainScreenPagesComponent::~MainScreenPagesComponent()
{
    if (model != nullptr)
        model->removeActionListener (this);
}

PageModel* MainScreenPagesComponent::currentPage() const
{
    // The index is checked before getCurrentPage is called. For example, a currentPageNumber of
    // -1, or one equal to pages.size(), gives null.
    return juce::isPositiveAndBelow (model->currentPageNumber.load(), model->pages.size()) ? model->getCurrentPage()
                                                                                          : nullptr;
}

void MainScreenPagesComponent::resized()
{
    for (auto* view : pageComponents)
        view->setBounds (getLocalBounds());
}

void MainScreenPagesComponent::showCurrentPage()
{
    auto* page = currentPage();

    // An out-of-range page number leaves the view showing its previous page, and the sub-project
    // is not updated.
    if (page == nullptr)
        return;

    for (auto* view : pageComponents)
    {
        view->setPageModel (page);
        view->scrollToTop();
    }

    // The model has moved the sub-project to the page already (its view's header follows
    // the page change by itself).
    if (auto* sub = model->subProject.get())
        sub->calculateGenerateButtonActiveState();
}

void MainScreenPagesComponent::actionListenerCallback (const juce::String& message)
{
    if (message == PluginModel::pageChangeMessage)
    {
        showCurrentPage();
    }
    else if (message == PluginModel::scrollSequencerPageToTopMessage)
    {
        for (auto* view : pageComponents)
            view->scrollToTop();
    }
    else if (message == PluginModel::repaintEverythingMessage)
    {
        for (auto* view : pageComponents)
            view->repaintRows();
    }
}
