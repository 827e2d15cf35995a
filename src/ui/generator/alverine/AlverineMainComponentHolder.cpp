/*
 * Builds the other identity's frame unless the settings folder is not writable. In that case it
 * creates the generator view, adds it together with both bars, and listens to the plugin model so
 * that it can tell the model the UI is open and visible once the full-screen paint message
 * arrives.
 */
#include "ui/generator/alverine/AlverineMainComponentHolder.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/generator/GeneratorViewWrapperComponent.h"

AlverineMainComponentHolder::AlverineMainComponentHolder (PluginModel* model)
    : pluginModel (model),
      generatorModel (model->generatorModel.get()),
      sideBarComponent (model),
      topBarComponent (model)
{
    if (pluginModel->settingsFolderNotWritable)
        return;

    generatorView = std::make_unique<GeneratorViewWrapperComponent> (pluginModel);
    addAndMakeVisible (*generatorView);
    addAndMakeVisible (sideBarComponent);
    addAndMakeVisible (topBarComponent);
    pluginModel->addActionListener (this);
}

AlverineMainComponentHolder::~AlverineMainComponentHolder()
{
    generatorView.reset();
    pluginModel->removeActionListener (this);
}

void AlverineMainComponentHolder::resized()
{
    const int w = getWidth(), h = getHeight();
    // jmin clamps both bars to the holder's size. For example, a 900×510 holder gives a 900×41 top
    // bar, a 225×469 side bar at y 41, and a 675×469 generator view at (225, 41).
    const int top = juce::jmin (h, topBarHeight);
    const int side = juce::jmin (w, sideBarWidth);

    topBarComponent.setBounds (0, 0, w, top);
    sideBarComponent.setBounds (0, top, side, h - top);

    if (generatorView != nullptr)
        generatorView->setBounds (side, top, w - side, h - top);
}

void AlverineMainComponentHolder::actionListenerCallback (const juce::String& message)
{
    if (message == PluginModel::calledByFullscreenPaintMessage)
        pluginModel->theUiOpensAndIsVisibleNow();
}
