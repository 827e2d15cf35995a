#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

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
    static constexpr int headerHeight = 25;
    static constexpr int timerIntervalMs = 75;
    // How long the preview may stay stopped before the marked position goes.
    static constexpr int stopCheckDelayMs = 100;
    // The shortest chord an edge drag leaves, and the grid its boundaries snap to.
    static constexpr int minimumChordTicks = 48;

    explicit ChordProgressionDisplayComponent (PluginModel* pluginModel);
    ~ChordProgressionDisplayComponent() override;

    // Time signature, bars and note range from the chord-progression model.
    void updateDisplayRange();
    // No marked position, no edge, no drag under way.
    void clearCursor();
    // Renders dragFieldPatch over copies of the transformed progression (at once).
    void calculateChordProgressionDragAndDropFieldData();
    // The same off the message thread, through the generator's render executor (one
    // render at a time, never during a run); a newer request replaces one not yet started.
    void requestDragFieldData();
    // Keeps the dragged edge the one nearer to relativeX.
    void makeSanityCheckForChordResize (double chordNumber, double relativeX);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void timerCallback() override;

    // Row geometry of the current size and range.
    int getRowHeight() const;
    int getBottomY() const;
    // The top of note n's row band.
    int getRowY (int note) const;
    // The note whose row holds y; -1 outside the note area.
    int getNoteAtY (int y) const;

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

    // The look after a stop of the preview, one-shot: the preview must still be stopped
    // when it fires. Never waits on the message thread.
    struct StopCheck : juce::Timer
    {
        std::function<void()> onFire;
        void timerCallback() override { stopTimer(); if (onFire) onFire(); }
    };
    StopCheck stopCheck;

private:
    // L: the time of the sequence's last event; F: the latest event over the file's tracks.
    double getSequenceLength() const;
    double getFileLength() const;
    bool isInNoteArea (int y) const;
    // The end of an edge resize: tidied, filed, previewed and announced.
    void commitResize();
    void noteDragTo (int note);
    void openChordMenu (const juce::MouseEvent& e);

    bool mouseIsDown = false;
    double mouseDownRelativeX = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProgressionDisplayComponent)
};
