#pragma once

#include <juce_events/juce_events.h>

class PluginModel;
class PatternModel;

// Turns a MIDI file into the steps of a pattern.
class MidiConverterModel : public juce::ActionBroadcaster
{
public:
    explicit MidiConverterModel (PluginModel* model);

    // Snaps, clamps and stores the end of the conversion window.
    void setEndPositionInTicks (int ticks);
    // Writes the converted pattern string into the target pattern.
    void setPatternModelToCurrentState();

    PluginModel* pluginModel = nullptr;
    PatternModel* targetPattern = nullptr;
    juce::String savedPatternString;
    juce::String convertedPatternString;
    int ticksPerStep = 24;
    int startPositionInTicks = 0;
    int endPositionInTicks = 0;
    int fileEndInTicks = 0;
    bool broadcasting = false;
};
