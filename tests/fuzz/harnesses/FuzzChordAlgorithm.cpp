// Chord-progression algorithm texts: registered and generated with a seed and a scale lock
// taken from the input; a written progression must hold whole MIDI notes that all end.
#include "chords/ChordProgressionGenerator.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "harmony/ScaleModel.h"

namespace
{
constexpr const char* harness = "chordAlgorithm";
// The shipped algorithms are a few hundred bytes each.
constexpr size_t maxInputBytes = 4096;

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzzsupport::fail (harness, what);
}

void checkWritten (const juce::MidiFile& file, const juce::MidiMessageSequence& sequence)
{
    check (file.getNumTracks() == 1, "a written progression is one track");
    check (file.getTimeFormat() == 96, "a written progression has 96 ticks per quarter");

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;

        if (! m.isNoteOnOrOff())
            continue;

        check (m.getNoteNumber() >= 0 && m.getNoteNumber() <= 127, "note out of range");
        check (m.getTimeStamp() >= 0, "event before the start: " + juce::String (m.getTimeStamp()));

        if (m.isNoteOn())
        {
            check (holder->noteOffObject != nullptr, "note without its end");
            check (holder->noteOffObject->message.getTimeStamp() >= m.getTimeStamp(), "note ends before it starts");
        }
    }
}
}

int fuzzChordAlgorithm (const uint8_t* data, size_t size)
{
    if (size < 2 || size > maxInputBytes)
        return 0;

    // First byte: the scale lock and the user's scale; the rest is the algorithm text.
    const bool locked = (data[0] & 1) != 0;
    const auto text = fuzzsupport::textOf (data + 1, size - 1);

    ChordProgressionGenerator generator;
    const auto lines = juce::StringArray::fromLines (text);
    if (! generator.addAlgorithm ("fuzz", lines, true))
        return 0;

    // the name it was listed under: its "Name" line's, else "fuzz"
    const auto name = generator.algorithmNames.strings.getLast();

    ScaleModel scale;
    scale.setRootNote ((data[0] >> 1) % 12);

    if (scale.scaleNames.size() > 0)
        scale.setScaleNameFromString (scale.scaleNames[(data[0] >> 4) % scale.scaleNames.size()]);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    juce::MidiMessageSequence sequence;
    generator.generateChordProgression (name, &file, &sequence, &scale, locked, (juce::int64) juce::String (text).hashCode64());

    if (generator.lastAlgorithmName.isNotEmpty())
        checkWritten (file, sequence);
    else
        check (file.getNumTracks() == 0 && sequence.getNumEvents() == 0, "an unwritten progression left events");

    check (scale.rootNote >= 0 && scale.rootNote < 12, "root out of range");
    return 0;
}
