/*
 * Paints a top bar as a vertical gradient from its top colour to its bottom colour, then a
 * one-pixel line along the foot. It registers with the plug-in model as an action listener when
 * built and unregisters when destroyed, so the model must outlive it.
 */
#include "ui/generator/alverine/AlverineTopBarComponent.h"

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "ui/shared/Palette.h"

AlverineTopBarComponent::AlverineTopBarComponent (PluginModel* model)
    : pluginModel (model), generatorModel (model->generatorModel.get())
{
    pluginModel->addActionListener (this);
}

AlverineTopBarComponent::~AlverineTopBarComponent()
{
    pluginModel->removeActionListener (this);
}

void AlverineTopBarComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setGradientFill (juce::ColourGradient (Palette::AlverineFrame::topBarTop, 0.0f, 0.0f,
                                             Palette::AlverineFrame::topBarBottom, 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
    g.setColour (Palette::AlverineFrame::topBarLine);
    // Drawn after the gradient so the line covers the last pixel row; with h = 30 that is row 29.
    g.fillRect (0, h - 1, w, 1);
}
