/*
 * Hosts the preset library's tag browser, whose rescan action runs the model's preset database
 * scan and whose import action starts the package import flow; the model hears the browser's
 * messages until this view is destroyed.
 */
#include "ui/mainscreen/MainScreenPresetsComponent.h"

#include "core/PluginModel.h"
#include "ui/shared/WindowBackground.h"

MainScreenPresetsComponent::MainScreenPresetsComponent (PluginModel* m)
    : model (m),
      packageImport (*m),
      tagBrowser (*m->tagBrowserDataModel, this, [m] { m->scanPresetDatabase(); },
                  [this] { packageImport.choosePackage (this); })
{
    tagBrowser.addActionListener (model);
    addAndMakeVisible (tagBrowser);
}

MainScreenPresetsComponent::~MainScreenPresetsComponent()
{
    tagBrowser.removeActionListener (model);
}

void MainScreenPresetsComponent::paint (juce::Graphics& g)
{
    g.fillAll (windowBackgroundOf (*this));
}

void MainScreenPresetsComponent::resized()
{
    // The browser is inset 22 pixels left and right and 10 pixels top and bottom; jmax keeps its
    // size at zero when the view is smaller than these margins.
    tagBrowser.setBounds (22, 10, juce::jmax (getWidth() - 44, 0), juce::jmax (getHeight() - 20, 0));
}
