#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class MidiConverterModel;
class MidiConverterNoteModel;

// The converter's piano roll: the loaded notes on a grid of bars and beats, one row per
// note number, coloured by group, with the start and end markers of the conversion window.
// Clicks and drags put notes into the current group, a double click takes one out, the
// marker handles move the window, a right click opens the note's menu and a dropped MIDI
// file is loaded. Every change goes into the model, whose messages bring the repaint.
// Message thread only.
class MidiEditorComponent : public juce::Component,
                            public juce::FileDragAndDropTarget
{
public:
    explicit MidiEditorComponent (PluginModel* pluginModel);
    ~MidiEditorComponent() override;

    // Copies the time signature, the note range and the bars from the model.
    void setDisplayValuesFromModel();

    // The first note of the model's list whose drawn bar holds the point (edges included);
    // null when none does. Reads the screen fields that paint wrote.
    MidiConverterNoteModel* noteAt (int x, int y) const;

    // The colour of a note of this group (ids outside the table: no group).
    static juce::Colour colourForGroup (int groupId);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    PluginModel* pluginModel = nullptr;
    MidiConverterModel* model = nullptr;
    bool fileDragOver = false;
    int dragMode = 0;     // 0 paint notes into the current group, 1 start marker, 2 end marker
    int dragOffset = 0;
    juce::Rectangle<int> startHandleBounds, endHandleBounds;
    int visibleStartX = 0, visibleEndX = 0, visibleTicks = 0;
    int numerator = 4, denominator = 4;
    int lowestNoteShown = 0, highestNoteShown = 127;
    int numberOfBars = 4;

private:
    void paintDropPrompt (juce::Graphics& g);
    void paintBarAndBeatLines (juce::Graphics& g, int bars, double barWidth, int gridBottom, int gridHeight);
    void paintNotes (juce::Graphics& g, int rowHeight, int noteHeight, int gridBottom);
    void paintControllers (juce::Graphics& g, int gridBottom, int gridHeight);
    void paintMarkers (juce::Graphics& g);
    // The tick under x by the time axis painted last; 0 while that axis has no width.
    int tickAtX (int x) const;
    int xForTick (double tick) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEditorComponent)
};
