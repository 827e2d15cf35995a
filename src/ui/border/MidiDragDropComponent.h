#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class MidiFileRecorder;

// The field of the border bar from which the recorded output is dragged into the host as
// a MIDI file. Idle it draws nothing; while recording a dark box with a bar per note
// number played; with a finished recording a red "MIDI" handle. A press writes the
// finished recording to a new temporary file once and drags that file out.
//
// Threads: message thread only. The recorder's flags and note counts are atomics read at
// any time; its midiFile, filePath and temporaryFiles are touched only under recorderLock
// (the model's callback lock), and the file is written outside it, so the audio thread
// never waits for the disk.
class MidiDragDropComponent : public juce::Component,
                              public juce::DragAndDropContainer,
                              public juce::ActionListener
{
public:
    MidiDragDropComponent (MidiFileRecorder& recorder, const juce::CriticalSection& recorderLock,
                           bool showNoteBars = true);
    ~MidiDragDropComponent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void actionListenerCallback (const juce::String& message) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                               juce::StringArray& files, bool& canMoveFiles) override;

    // Writes the finished recording if it has not been written yet, then offers the
    // recorder's file (what a press does, without the drag).
    void prepareDragFile();

    // "midi-" + lower-case hex of the number (no leading zeros) + ".mid".
    static juce::String fileNameFor (juce::uint32 number);

    const juce::String& getDragFilePath() const noexcept { return dragFilePath; }

    // Where the files are made, and the numbers their names are drawn from: the system's
    // temporary folder and the framework's shared random generator unless replaced.
    juce::File folder;
    std::function<juce::uint32()> nextNumber;

private:
    // A new file of a drawn name that did not exist before; none when no name was free.
    juce::File createUniqueFile() const;
    void writeFinishedRecording();

    juce::String dragFilePath;
    MidiFileRecorder& recorder;
    const juce::CriticalSection& recorderLock;
    const bool showNoteBars;
    std::unique_ptr<juce::Drawable> dragIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragDropComponent)
};
