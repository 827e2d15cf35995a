/*
 * Holds the models and the width given by the frame, which subclasses use when reporting their
 * height.
 */
#include "ui/generator/panels/ModificatorPanelContent.h"

#include "core/PluginModel.h"

ModificatorPanelContent::ModificatorPanelContent (PluginModel* model)
    : pluginModel (model), generatorModel (model->generatorModel.get())
{
}

void ModificatorPanelContent::setWidthForCalculation (int width)
{
    widthForCalculation = width;
}
