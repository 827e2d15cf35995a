/*
 * Builds render settings from the tempo, swing, speed, input choices, chord file and pattern
 * collections. It also writes a render's MIDI file into a preset and marks the preset as
 * generated.
 */
#include "generator/GeneratorModel.h"

#include "core/PluginModel.h"

// Interim render inputs and result application until the render contexts land.
RenderSettings GeneratorModel::makeRenderSettings() const
{
    // Fields not set here, such as the scale, time signature and chord sequence, keep
    // RenderSettings' defaults.
    RenderSettings settings;
    settings.bpm = bpm.load();
    settings.speedModificator = speedModificator;
    settings.swing = swing;
    settings.swingType = swingType;
    settings.octaveShift = octaveShift;
    settings.velocityInputChoice = velocityInputChoice;
    settings.externalInputChoice = externalInputChoice;
    settings.hashCodeForChordsAndScale = hashCodeForChordsAndScale;
    settings.messagesEnabled = messagesEnabled;
    settings.chordFile = chordProgressionModel.transformedMidiFile;
    settings.collections = patternCollections;
    settings.developerMap = developerMap;
    return settings;
}

void GeneratorModel::applyRenderResult (PatchModel& patch, RenderResult& result)
{
    // The file is copied rather than moved, so the result keeps its own copy; no field of the
    // result is checked first.
    patch.midiFile = result.midiFile;

    if (messagesEnabled)
        patch.sendActionMessage (PatchModel::newMidiFileMessage);

    patch.setIsDataGenerated (true, false);
}
