#include "ui/mainscreen/MainScreenPresetsComponent.h"
#include "ui/shared/WindowBackground.h"

MainScreenPresetsComponent::MainScreenPresetsComponent (PluginModel* m) : model (m)
{
    tagBrowser.setComponentID ("tagBrowser");
    addAndMakeVisible (tagBrowser);
}

void MainScreenPresetsComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackgroundOf (*this));
}

void MainScreenPresetsComponent::resized()
{
    tagBrowser.setBounds (22, 10, juce::jmax (getWidth() - 44, 0), juce::jmax (getHeight() - 20, 0));
}
