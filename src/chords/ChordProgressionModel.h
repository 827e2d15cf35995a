#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <memory>

#include "chords/ChordProgressionGenerator.h"
#include "chords/ChordProgressionOwner.h"
#include "tools/UserInteraction.h"

// The chord progression the generator renders its presets over, held twice: the original
// (generated, loaded or imported, tidied into block chords) and the transformed one, in
// which every chord has a bass in a fixed register and the upper notes close above it.
//
// A member of GeneratorModel; message thread only. Every "cpm" message goes out only
// while the generator's messagesEnabled is set.
class ChordProgressionModel : public juce::ActionBroadcaster
{
public:
    static constexpr const char* initMessage = "cpmInit";
    static constexpr const char* updateMessage = "cpmChordProgressionUpdate";
    static constexpr const char* updatePartialMessage = "cpmChordProgressionUpdatePartial";
    static constexpr const char* availableMessage = "cpmChordProgressionAvailable";
    static constexpr const char* transformedIsOkMessage = "cpmTransformedChordProgressionIsOK";
    static constexpr const char* setModelFromXmlMessage = "cpmSetModelFromXml";

    static constexpr const char* addedDedicatedBassText = "Added dedicated bass notes.";
    static constexpr const char* addedBassToSomeChordsText = "Added bass notes to some chords.";
    static constexpr const char* lockScaleSetting = "lockGeneratorScale";
    static constexpr int lockScaleItemId = 424242;
    static constexpr int maxRecentProgressions = 30;
    // The longest progression any source may bring, and the longest render over one:
    // maxBars bars of 4/4, counted in ticks (96 per quarter note) whatever the time
    // signature, so that a short first bar, such as a pickup, does not shorten it.
    static constexpr int maxBars = 1024;
    static constexpr juce::int64 maxTicks = (juce::int64) maxBars * 384;
    // MIDI files larger than this are refused before they are read: chord files are tiny.
    static constexpr juce::int64 maxMidiFileBytes = 4 * 1024 * 1024;
    static constexpr const char* midiFileTooLargeText = "The MIDI file is larger than 4 MB and couldn't get loaded.";

    ChordProgressionModel();
    ~ChordProgressionModel() override;

    //==============================================================================
    // Fields
    bool chordProgressionAvailable = false;
    juce::MidiFile transformedMidiFile;
    juce::MidiMessageSequence transformedSequence;
    juce::MidiFile originalMidiFile;
    juce::MidiMessageSequence originalSequence;
    juce::StringArray appliedChanges;
    const int targetBassNote = 42;
    int numerator = 4;
    int denominator = 4;
    juce::String referenceStringForEdit;
    // key to value pairs of the product variable "chordTransformActions"
    juce::HashMap<juce::String, juce::String> chordTransformMap { 101 };
    ChordProgressionOwner* generatorModel = nullptr;     // the generator; set by GeneratorModel::init
    ChordProgressionGenerator generator;
    std::unique_ptr<FileChooserHandle> fileChooser;   // the open or save dialog; a new one replaces it

    //==============================================================================
    // Model, tidying, transformation and text form
    void init();
    // Tidies a chord sequence into block chords on a 48-tick grid, whole bars long.
    juce::MidiMessageSequence sanitizeChordProgression (juce::MidiMessageSequence sequence) const;
    // The same for any time signature; a signature outside 1..32 over 1, 2, 4, 8, 16, 32 counts as 4/4.
    static juce::MidiMessageSequence sanitizeChordProgression (juce::MidiMessageSequence sequence, int numerator, int denominator);
    void transformOriginalWithPotentialMovements();
    juce::String getChordProgressionDataString() const;
    void transformedChordProgressionIsOK();
    // Sends message when the generator lets messages out.
    void sendMessageIfEnabled (const juce::String& message);
    // 1..32 over 1, 2, 4, 8, 16 or 32: the signatures whose bars the lane and renders can count.
    static bool isValidTimeSignature (int numerator, int denominator);
    // The one way the model's signature changes: an invalid one becomes 4/4.
    void setTimeSignature (int newNumerator, int newDenominator);
    // The time signature a file gives: 4/4 unless it holds a valid one.
    static void readTimeSignature (const juce::MidiFile& file, int& numerator, int& denominator);
    static bool hasNoteOn (const juce::MidiMessageSequence& sequence);
    // True when the sequence lies within the first maxTicks ticks: no event before tick 0
    // or after maxTicks, and no note-on at maxTicks. What every source of a progression is
    // held to.
    static bool isWithinLongestProgression (const juce::MidiMessageSequence& sequence);
    // A note-on (channel 1, velocity 100) at start and its note-off (velocity 0) at end.
    static void addNote (juce::MidiMessageSequence& sequence, int note, double start, double end);

    //==============================================================================
    // Scale suggestion
    juce::StringArray getSuggestedScaleNamesForChordProgression (const juce::MidiMessageSequence* sequence) const;
    void setScaleForOriginalChordProgressionAutomatically();
    bool isScaleLocked() const;

    //==============================================================================
    // Generating, menus and files
    void generateChordProgression (const juce::String& algorithmName);
    void letUserChooseChordProgressionGeneratorAlgorithmWithSubmenus();
    void letUserChooseChordProgressionGeneratorAlgorithm (bool showAlgorithms, bool showFileActions);
    void saveChordProgressionWithFileDialog();
    void copyChordProgressionToClipboard();
    static juce::StringArray getListOfLastChordProgressions();

    //==============================================================================
    // Chord editing (the transformed progression)
    int getChordNumberForRelativePosition (double x) const;
    juce::Array<juce::MidiMessageSequence::MidiEventHolder*> getHoldersForChordNumber (int chordNumber) const;
    void changeChordAtRelativePosition (double x, const juce::String& command);
    void moveNoteInChord (int chordNumber, int pitch, int newPitch);
    void pushNoteInChord (int chordNumber, int pitch, bool upwards, int target);
    // The end of every chord edit: the edited sequence, tidied and voiced, becomes the
    // transformed progression, then the file is rebuilt, previewed and the listeners told.
    // An edit whose tidied sequence would leave a progression with notes without any
    // changes nothing.
    void commitChordEdit (juce::MidiMessageSequence edited);

    //==============================================================================
    // Loading
    // Returns true when both parts were read, the transformed one with notes, and both lie
    // within the longest progression; otherwise nothing changes.
    bool loadChordProgressionFromDataString (const juce::String& text, bool setHash);
    void loadChordProgressionFromMidiFile (const juce::String& path);
    void loadTestChordProgression (bool hold);
    // The test chords before tidying: C, A minor, F, G with their bass from tick 96.
    static juce::MidiMessageSequence getTestChordProgression (bool hold);
    void loadChordProgressionFromDirectoryWithFileDialog (const juce::String& folder);
    // What the open dialog does with the chosen path (empty when cancelled).
    void chordFileChosen (const juce::String& path);
    void calculateChordProgressionReferenceStringForEdit (bool clear);

    // The text hash of a data string (h = 31 h + c over its code points, 32-bit
    // wrapping), made positive: its absolute value, INT_MIN giving INT_MAX and 0 giving 1
    // (0 is the generator's "no progression").
    static int hashOfDataString (const juce::String& text);

    // Both progressions empty (files without tracks at 96 ticks per quarter), 4/4.
    void clearProgressions();
    // The sequence, pairs matched, becomes the original and the only track of its file.
    void setOriginal (juce::MidiMessageSequence sequence);
    // The transformed sequence, pairs matched, becomes the only track of its file.
    void setTransformedTrack();

private:
    void transformedIsCopyOfOriginal();
    // The transformed file becomes the generator's host-synchronised preview loop.
    void previewTransformed();
    // The chords rendered through a temporary "Chords" preset that adds a bass below
    // each of them; empty when nothing was rendered.
    juce::MidiMessageSequence renderDedicatedBass (const juce::MidiMessageSequence& chords);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProgressionModel)
};
