#include "converter/MidiConverterModel.h"
#include "model/PatternModel.h"

MidiConverterModel::MidiConverterModel (PluginModel* model) : pluginModel (model) {}

void MidiConverterModel::setEndPositionInTicks (int ticks)
{
    const int tps = juce::jmax (1, ticksPerStep);
    int end = ((ticks + (tps - 2) / 2) / tps + 2) * tps;
    end = juce::jmin (end, fileEndInTicks);
    end = juce::jmax (end, startPositionInTicks + 4 * tps);
    end = juce::jmin (end, startPositionInTicks + 512 * tps);
    endPositionInTicks = end;

    if (broadcasting)
        sendActionMessage ("mcmSetEndPositionInTicks");
}

void MidiConverterModel::setPatternModelToCurrentState()
{
    if (targetPattern != nullptr && convertedPatternString.isNotEmpty())
        targetPattern->setFromPatternString (convertedPatternString);
}
