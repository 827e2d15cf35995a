// MIDI files: read by juce::MidiFile, then reworked and measured by MidiTools.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "tools/MidiTools.h"

namespace
{
// Chord progressions and patterns are files of a few kB.
constexpr size_t maxInputBytes = 64 * 1024;
constexpr int maxTracks = 16;
}

int fuzzMidiFile (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    juce::MidiFile file;
    juce::MemoryInputStream in (data, size, false);

    if (! file.readFrom (in, false))
        return 0;

    file = MidiTools::withMatchedPairs (std::move (file));

    const int amount = (int) (size % 200) - 50;

    int numerator = 0, denominator = 0;
    MidiTools::getNumeratorAndDenominatorForMidiFile (file, numerator, denominator);
    MidiTools::randomizeVelocity (file, amount);
    MidiTools::randomizePosition (file, amount);
    MidiTools::minimumOverlapLegato (file, amount);

    for (int t = 0; t < file.getNumTracks() && t < maxTracks; ++t)
        fuzzsupport::runMidiTools (*file.getTrack (t), amount);

    return 0;
}
