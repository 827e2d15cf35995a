#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PatchModel;

// The field from which a preset's rendered MIDI is dragged into the host as a file. It
// shows a small piano roll of the MIDI, or "(calculating)" while its owner keeps it
// disabled. A press selects the preset (a tile's field also previews it), writes the MIDI
// to a new file in the user's own drag folder and drags that file out; when the file
// cannot be written there is no drag and the user is told.
//
// The chord-progression field selects its preset without preview for the drag and gives
// the active role back to the preset that had it once the drag has ended (the drag inside
// the plug-in ends when the pointer releases or hands the file to the system's drag).
//
// The piano roll is drawn when the preset reports a change or the size changes, never
// in paint. Message thread only; the preset outlives the field.
class PatchModelMidiDragDropComponent : public juce::Component,
                                        public juce::DragAndDropContainer,
                                        public juce::ActionListener
{
public:
    static constexpr const char* dragDescription = "File export";
    static constexpr const char* writeFailedTitle = "MIDI export";
    static constexpr const char* writeFailedText = "The MIDI file could not be written to the temporary folder, "
                                                   "so there is nothing to drag.";

    PatchModelMidiDragDropComponent (PatchModel* patch, bool isChordProgressionField);
    ~PatchModelMidiDragDropComponent() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                               juce::StringArray& files, bool& canMoveFiles) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details) override;

    // The piano roll of a track drawn into a cleared image of width x height: one white
    // bar per note that has its note-off, time across, pitch upwards over the track's note
    // range. Empty for a track without notes or whose last event lies at time 0.
    static juce::Image drawNotePicture (const juce::MidiMessageSequence& track, int width, int height);

    const juce::File& getLastMidiFile() const noexcept { return lastMidiFile; }

    // Where the drag folder is made, and the numbers the file names are drawn from: the
    // system's temporary folder and the framework's system random generator unless replaced.
    juce::File temporaryRoot;
    std::function<juce::uint32()> nextNumber;

private:
    // The preset's MIDI in a new drag file, listed with the preset; juce::File() when it
    // could not be written.
    juce::File writeDragFile();
    // Draws the piano roll of the preset's first track for the current size; paint only
    // blits it.
    void refreshNotePicture();

    juce::File lastMidiFile;
    juce::Image notePicture;
    PatchModel* patch = nullptr;
    PatchModel* previousActivePatch = nullptr;
    const bool isChordProgressionField;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchModelMidiDragDropComponent)
};
