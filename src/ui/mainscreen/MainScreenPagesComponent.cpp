#include "ui/mainscreen/MainScreenPagesComponent.h"
#include "core/PluginModel.h"

MainScreenPagesComponent::MainScreenPagesComponent (PluginModel* m) : model (m)
{
    pageComponent.setComponentID ("pageComponent");
    addAndMakeVisible (pageComponent);

    if (model != nullptr)
        model->addActionListener (this);
}

MainScreenPagesComponent::~MainScreenPagesComponent()
{
    if (model != nullptr)
        model->removeActionListener (this);
}

void MainScreenPagesComponent::resized()
{
    pageComponent.setBounds (getLocalBounds());
}

void MainScreenPagesComponent::actionListenerCallback (const juce::String& message)
{
    // The page view will rebind itself on a page change and scroll back to its top; the
    // stand-in has only its drawing to bring up to date.
    if (message == PluginModel::pageChangeMessage || message == PluginModel::scrollSequencerPageToTopMessage
        || message == PluginModel::repaintEverythingMessage)
        pageComponent.repaint();
}
