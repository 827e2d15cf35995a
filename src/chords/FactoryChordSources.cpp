/*
 * Turns the factory progression text into installed .cps files. read parses each line into an
 * Entry, using noteNumber for each note name, and midiFileOf renders an entry as a four-bar MIDI
 * file. build writes that file, runs the batch converter on it and copies one of the converter's
 * outputs to installedPath. Every file and folder made, including those made by the converter,
 * goes into one MadeFiles, so a failure can remove all of them.
 */
#include "chords/FactoryChordSources.h"

#include "chords/MidiChordProgressionsConverter.h"
#include "tools/FileBytes.h"
#include "tools/MadeFiles.h"
#include "tools/SafePaths.h"

namespace
{
constexpr int ticksPerQuarter = 96;
// Four bars of four quarters, which is 1536 ticks; each entry's chord count must divide this.
constexpr int lengthInTicks = 4 * 4 * ticksPerQuarter;

juce::String descriptionOf (const FactoryChordSources::Entry& entry)
{
    return MidiChordProgressionsConverter::readSourceName (entry.sourceName + ".mid").description;
}

juce::Result buildInto (const juce::Array<FactoryChordSources::Entry>& entries, const juce::File& sourceFolder,
                        const juce::File& workFolder, const juce::File& targetFolder, MadeFiles& made)
{
    for (int i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries.getReference (i);
        const auto source = SafePaths::childOf (sourceFolder, entry.sourceName + ".mid");
        const auto bytes = FactoryChordSources::midiFileOf (entry);

        if (! made.makeFolder (sourceFolder) || made.write (source, bytes).isNotEmpty())
            return juce::Result::fail ("cannot write " + source.getFullPathName());

        // Each entry gets its own folder, numbered from 1, because the converter refuses an output
        // folder that is not empty.
        const auto output = workFolder.getChildFile (juce::String (i + 1));

        if (auto result = MidiChordProgressionsConverter::convertFiles ({ source }, output, made); result.failed())
            return result;

        const auto name = MidiChordProgressionsConverter::readSourceName (source.getFileName());
        // This is the name writeKey builds for the four-bar variation without groove, with C and A
        // as the key names.
        const auto converted = name.description + " C or Am 4bars" + (name.minor ? " (Minor preferred)" : "") + ".cps";
        // Read back through the folder the converter wrote it in, whatever its name leads to.
        const auto found = made.through (output).findChildFiles (juce::File::findFiles, true, converted);

        // The MIDI copy of that version ends in .mid, so exactly one match is expected; none or
        // several fail.
        if (found.size() != 1)
            return juce::Result::fail ("the converter wrote no \"" + converted + "\" for " + entry.sourceName);

        const auto target = SafePaths::descendantOf (targetFolder, FactoryChordSources::installedPath (entry));

        juce::MemoryBlock copy;

        // An empty File from descendantOf means the installed path does not lie below
        // targetFolder.
        if (target == juce::File() || ! made.makeFolder (target.getParentDirectory())
            || ! FileBytes::read (found.getReference (0), copy) || made.write (target, copy).isNotEmpty())
            return juce::Result::fail ("cannot write " + target.getFullPathName());
    }

    return juce::Result::ok();
}
}

int FactoryChordSources::noteNumber (const juce::String& name)
{
    // Black keys have empty slots, so the index of a letter is its pitch class above C.
    static const juce::StringArray letters { "C", "", "D", "", "E", "F", "", "G", "", "A", "", "B" };
    const auto text = name.trim();

    if (text.length() < 2)
        return -1;

    int pitch = letters.indexOf (text.substring (0, 1).toUpperCase());
    int position = 1;

    if (pitch < 0 || text.substring (0, 1).isEmpty())
        return -1;

    // Only a lower-case "b" is a flat. The first letter is upper-cased, so "bb1" reads as B flat
    // in octave 1.
    if (text[1] == '#' || text[1] == 'b')
    {
        pitch += text[1] == '#' ? 1 : -1;
        position = 2;
    }

    const auto octave = text.substring (position);

    if (octave.isEmpty() || ! octave.containsOnly ("0123456789"))
        return -1;

    // Example "F#2": 5 + 1 = 6, then 12 * 3 + 6 = 42. "Bb1" gives 34, and "G#9" gives 128, which
    // is refused. Octave -1 cannot be written, because the octave must be digits only.
    const int number = 12 * (octave.getIntValue() + 1) + pitch;
    return number >= 0 && number <= 127 ? number : -1;
}

juce::Result FactoryChordSources::read (const juce::String& text, juce::Array<Entry>& entries)
{
    // Entries from earlier lines stay in entries when a later line fails.
    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();

        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        // Line numbers count from 1 and include blank and comment lines.
        const auto fail = [i] (const juce::String& why) { return juce::Result::fail ("line " + juce::String (i + 1) + ": " + why); };
        const auto parts = juce::StringArray::fromTokens (line, "|", {});

        if (parts.size() != 3)
            return fail ("expected \"folder | source name | chords\"");

        Entry entry;
        entry.folder = parts[0].trim();
        entry.sourceName = parts[1].trim();

        // The empty File from childOf marks a name that is not a plain child name.
        if (SafePaths::childOf (juce::File ("/"), entry.folder) == juce::File()
            || SafePaths::childOf (juce::File ("/"), entry.sourceName) == juce::File())
            return fail ("the folder and the source name must be plain names");

        // The source name must parse the way the converter will read the MIDI file's name.
        const auto name = MidiChordProgressionsConverter::readSourceName (entry.sourceName + ".mid");

        if (name.failure.isNotEmpty())
            return fail (name.failure);

        for (const auto& chordText : juce::StringArray::fromTokens (parts[2], ",", {}))
        {
            juce::Array<int> chord;

            for (const auto& note : juce::StringArray::fromTokens (chordText.trim(), " ", {}))
            {
                if (note.isEmpty())
                    continue;

                const int number = noteNumber (note);

                if (number < 0)
                    return fail ("\"" + note + "\" is no note name");

                chord.add (number);
            }

            if (chord.isEmpty())
                return fail ("an empty chord");

            entry.chords.add (chord);
        }

        // Example: four chords of 384 ticks each pass, but five fail, since 1536 is not divisible
        // by 5.
        if (entry.chords.isEmpty() || lengthInTicks % entry.chords.size() != 0)
            return fail ("the chords must divide four bars evenly");

        entries.add (entry);
    }

    return juce::Result::ok();
}

juce::MemoryBlock FactoryChordSources::midiFileOf (const Entry& entry)
{
    // This needs at least one chord, which read ensures. Four chords give 384 ticks each.
    const int length = lengthInTicks / entry.chords.size();
    juce::MidiMessageSequence sequence;

    for (int i = 0; i < entry.chords.size(); ++i)
        for (int note : entry.chords.getReference (i))
        {
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (i * length));
            // Each note ends one tick before the next chord starts, so a note repeated in the next
            // chord is off before it sounds again.
            sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp ((i + 1) * length - 1));
        }

    // Sorting comes before updateMatchedPairs so that each note-on is paired with the note-off
    // that follows it.
    sequence.sort();
    sequence.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (sequence);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

juce::String FactoryChordSources::installedPath (const Entry& entry)
{
    return entry.folder + "/" + descriptionOf (entry) + ".cps";
}

juce::Result FactoryChordSources::build (const juce::Array<Entry>& entries, const juce::File& sourceFolder,
                                         const juce::File& workFolder, const juce::File& targetFolder)
{
    MadeFiles made;
    const auto result = buildInto (entries, sourceFolder, workFolder, targetFolder, made);

    // A failed build leaves nothing of its own, so that it can be run again there.
    if (result.failed())
        made.remove();

    return result;
}
