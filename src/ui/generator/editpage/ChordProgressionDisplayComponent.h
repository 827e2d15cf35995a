#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChordProgressionModel;
class GeneratorModel;
class PatchModel;
class PluginModel;

// The chord lane of the chord editor page: a piano-roll strip of the transformed chord
// progression, bar by bar, edited with the mouse. Message thread only.
class ChordProgressionDisplayComponent : public juce::Component,
                                         public juce::Timer
{
public:
    explicit ChordProgressionDisplayComponent (PluginModel* pluginModel);
    ~ChordProgressionDisplayComponent() override;

    // Time signature, bars and note range from the chord-progression model.
    void updateDisplayRange();
    // No marked position, no edge, no drag under way.
    void clearCursor();
    // Renders dragFieldPatch over copies of the transformed progression.
    void calculateChordProgressionDragAndDropFieldData();

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void timerCallback() override;

    PluginModel* pluginModel = nullptr;
    GeneratorModel* generatorModel = nullptr;
    ChordProgressionModel* chordProgressionModel = nullptr;
    PatchModel* dragFieldPatch = nullptr;
    bool wasDawPlaying = false;
    int numerator = 4, denominator = 4;
    int lowestNote = 0, highestNote = 127;
    int numberOfBars = 1;
    double cursorPosition = -1.0;
    int resizeEdge = 0;
    int currentChordNumber = -1;
    bool hasChanged = false;
    bool noteDragActive = false;
    int draggedNote = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProgressionDisplayComponent)
};
