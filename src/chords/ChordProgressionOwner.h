#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class ScaleModel;

// What the chord progression model needs of the generator that owns it: whether messages
// may go out, the generator's scale and tempo, its preview playback, and a render of a
// bass below chords. The generator implements it.
class ChordProgressionOwner
{
public:
    virtual ~ChordProgressionOwner() = default;

    // False while the owner keeps its messages in (during a restore).
    virtual bool areMessagesEnabled() const noexcept = 0;

    virtual ScaleModel& getScaleModel() noexcept = 0;
    virtual const ScaleModel& getScaleModel() const noexcept = 0;
    virtual double getBpm() const noexcept = 0;

    // Plays file as the host-synchronised preview (loopLength -1: the file's own length).
    virtual void setMidiFileForDawPlay (juce::MidiFile file, int loopLength, const juce::String& soundName, float gain) = 0;
    virtual void setHashCodeForChordsAndScale (int value) = 0;

    // chords voiced by the built-in chord page with a bass note below each chord; empty
    // when the render fails.
    virtual juce::MidiMessageSequence renderDedicatedBass (const juce::MidiFile& chordFile,
                                                           const juce::MidiMessageSequence& chords) = 0;
};
