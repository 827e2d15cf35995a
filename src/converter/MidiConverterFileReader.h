#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Reads a standard MIDI file into what the converter shows: the notes and the controller and
// pitch-bend events of the first track with a sounding note, on the converter's clock of
// 96 ticks per quarter, with the time signature, the number of bars, the piano-roll range and
// the loudest velocity. Every time goes through 64-bit arithmetic and material longer than
// maxTicks is refused, so no input makes a tick overflow an int. On failure error holds
// the reason and the results are empty.
class MidiConverterFileReader
{
public:
    static constexpr int ticksPerQuarter = 96;
    // The longest material: maxBars bars of 4/4, counted in ticks whatever the file's time
    // signature, so that a short first bar, such as a pickup, does not shorten it.
    static constexpr int maxBars = 1000;
    static constexpr juce::int64 maxTicks = (juce::int64) maxBars * 4 * ticksPerQuarter;
    // The refusal of longer material.
    static juce::String tooLongText();

    struct Note
    {
        int note = 0, velocity = 0, startInTicks = 0, endInTicks = 0;
    };

    // controller 0 to 127, or MidiConverterCcAndPitchModel::pitchBendController with a
    // value 0 to 16383
    struct Event
    {
        int controller = 0, value = 0, tick = 0;
    };

    // True when the file was read; otherwise error says why.
    bool read (juce::InputStream& stream);
    bool read (const void* data, size_t size);
    // A file read with or without the framework's pairing: the chosen track is paired here.
    bool read (const juce::MidiFile& file);

    juce::String error;

    std::vector<Note> notes;                 // in the order of their note-ons
    std::vector<Event> events;               // file order, then the closing sustain release
    juce::Array<int> controllerNumbers;      // distinct, in order of first appearance
    int numerator = 4, denominator = 4;
    int numberOfBars = 0;
    int lengthInTicks = 0;                   // numberOfBars bars
    int lowestNoteShown = 36, highestNoteShown = 60;
    int maxVelocity = 0;

    // The ticks of one bar of numerator / denominator on the converter's clock.
    static int ticksPerBar (int numerator, int denominator);

private:
    bool fail (const juce::String& message);
    // False when a controller or pitch-bend event lies past maxTick.
    bool readTrack (const juce::MidiMessageSequence& track, double ratio, juce::int64 maxTick);
    void setNoteRange();
};
