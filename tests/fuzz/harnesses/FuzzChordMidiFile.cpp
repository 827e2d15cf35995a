// MIDI chord files given to the batch converter: the name is read as a key and a
// description, the bytes are converted into an empty folder, which then holds either the
// whole set of files or, after a failure with its reason, nothing that was not written.
#include "chords/MidiChordProgressionsConverter.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"

namespace
{
constexpr const char* harness = "chordMidiFile";
// Chord files are a few kB; each conversion writes 96 files.
constexpr size_t maxInputBytes = 16 * 1024;

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzzsupport::fail (harness, what);
}
}

int fuzzChordMidiFile (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    // The first bytes, up to a line end, also serve as a file name to read.
    const auto head = fuzzsupport::textOf (data, juce::jmin (size, (size_t) 64)).upToFirstOccurrenceOf ("\n", false, false);
    const auto name = MidiChordProgressionsConverter::readSourceName (head + ".mid");
    check (name.failure.isNotEmpty() || (name.keyIndex >= 0 && name.keyIndex < 12 && name.shiftToC <= 0 && name.shiftToC > -12),
           "a usable name with a key out of range: " + head);

    const auto folder = fuzzsupport::emptyFolder (harness);
    const auto source = folder.getChildFile ("C Fuzz.mid");
    source.replaceWithData (data, size);
    const auto out = folder.getChildFile ("out");

    const auto result = MidiChordProgressionsConverter::convertFile (source, out);
    juce::Array<juce::File> files;
    out.findChildFiles (files, juce::File::findFiles, true);

    if (result.wasOk())
        check (files.size() == 96, "a conversion that succeeded wrote " + juce::String (files.size()) + " files");
    else
        check (result.getErrorMessage().isNotEmpty() && files.isEmpty(),
               "a refused source left " + juce::String (files.size()) + " files: " + result.getErrorMessage());

    return 0;
}
