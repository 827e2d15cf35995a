// Chord MIDI file names turned into the batch converter's output paths: a fixed two-chord
// source saved under the input's first line as its name and converted into an empty
// folder. Whatever the name, nothing is written outside that folder and no file outside
// it changes; a usable name gives all 96 files below it, a refused one none.
#include "chords/MidiChordProgressionsConverter.h"
#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "support/TestEnvironment.h"
#include "tools/SafePaths.h"

namespace
{
constexpr const char* harness = "chordFileNames";
// A name longer than the file system takes is refused before anything is converted.
constexpr size_t maxInputBytes = 512;

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzzsupport::fail (harness, what);
}

// C major then A minor, two bars each, at 96 ticks per quarter note.
const juce::MemoryBlock& sourceBytes()
{
    static const juce::MemoryBlock bytes = []
    {
        juce::MidiMessageSequence track;
        const int chords[2][3] = { { 60, 64, 67 }, { 57, 60, 64 } };

        for (int c = 0; c < 2; ++c)
            for (int pitch : chords[c])
            {
                track.addEvent (juce::MidiMessage::noteOn (1, pitch, (juce::uint8) 100).withTimeStamp (c * 768));
                track.addEvent (juce::MidiMessage::noteOff (1, pitch).withTimeStamp (c * 768 + 767));
            }

        track.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        juce::MemoryOutputStream out;
        file.writeTo (out, 1);
        return out.getMemoryBlock();
    }();
    return bytes;
}

// A file of the name an escaped output would take, in the folder it would land in.
void plantVictims (const juce::File& current)
{
    for (auto* name : { "~x C or Am 4bars.mid", "~ C or Am 4bars.mid", "victim.mid" })
        SafePaths::childOf (current, name).replaceWithText ("keep me");
}
}

int fuzzChordFileNames (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto name = fuzzsupport::textOf (data, size).upToFirstOccurrenceOf ("\n", false, false);
    const auto scratch = fuzzsupport::emptyFolder (harness);
    const auto sources = scratch.getChildFile ("sources");
    const auto current = scratch.getChildFile ("current");
    const auto out = scratch.getChildFile ("out");
    sources.createDirectory();
    current.createDirectory();
    plantVictims (current);

    // A name the file system cannot hold as one item names no source.
    const auto source = SafePaths::childOf (sources, name);

    if (source == juce::File() || ! source.replaceWithData (sourceBytes().getData(), sourceBytes().getSize()))
        return 0;

    // Relative paths would land in the current folder, which the snapshot sees.
    const auto startFolder = juce::File::getCurrentWorkingDirectory();
    current.setAsCurrentWorkingDirectory();
    const FolderSnapshot outside (testenv::homeFolder(), out);

    const auto result = MidiChordProgressionsConverter::convertFile (source, out);

    const auto change = outside.firstChange();
    startFolder.setAsCurrentWorkingDirectory();
    check (change.isEmpty(), "written outside the output folder: " + change + " (name " + name.quoted() + ")");

    juce::Array<juce::File> files;

    if (out.isDirectory())
        out.findChildFiles (files, juce::File::findFiles, true);

    const auto usable = MidiChordProgressionsConverter::readSourceName (name).failure.isEmpty();

    if (result.wasOk())
        check (usable && files.size() == 96, "a conversion that succeeded wrote " + juce::String (files.size()) + " files");
    else
        check (result.getErrorMessage().isNotEmpty() && files.isEmpty(),
               "a failed conversion left " + juce::String (files.size()) + " files: " + result.getErrorMessage());

    for (const auto& file : files)
        check (SafePaths::isInsideWithoutLinks (out, file), "an output outside the folder: " + file.getFullPathName());

    scratch.deleteRecursively();
    return 0;
}
