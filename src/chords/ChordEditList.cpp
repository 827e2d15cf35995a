/*
 * Applies the chord lane's menu commands to one chord's pitch list and holds the chord-type table
 * they use. applyCommand tries the six fixed commands first, which move notes by octaves. Any
 * other text is read as a root, optionally followed by a type from chordTypes, which rebuilds the
 * chord before replaceBass puts the root in the bass. limitForWriting is the last step before the
 * pitches are written.
 */
#include "chords/ChordEditList.h"

#include "harmony/ScaleModel.h"
#include "tools/StringTools.h"

namespace
{
    struct ChordType
    {
        const char* name;
        std::initializer_list<int> intervals;
    };

    const ChordType chordTypes[] = {
        { "major", { 0, 4, 7 } }, { "m", { 0, 3, 7 } }, { "dim", { 0, 3, 6 } }, { "aug", { 0, 4, 8 } },
        { "+5", { 0, 4, 8 } }, { "m+5", { 0, 3, 8 } }, { "sus2", { 0, 2, 7 } }, { "sus4", { 0, 5, 7 } },
        { "5", { 0, 7, 12 } }, { "m9+5", { 0, 10, 14 } }, { "9+5", { 0, 10, 13 } },

        { "7", { 0, 4, 7, 10 } }, { "m7", { 0, 3, 7, 10 } }, { "maj7", { 0, 4, 7, 11 } }, { "6", { 0, 4, 7, 9 } },
        { "m6", { 0, 3, 7, 9 } }, { "7sus2", { 0, 2, 7, 10 } }, { "7sus4", { 0, 5, 7, 10 } }, { "7-5", { 0, 4, 6, 10 } },
        { "7+5", { 0, 4, 8, 10 } }, { "m7-5", { 0, 3, 6, 10 } }, { "m7+5", { 0, 3, 8, 10 } },

        { "9", { 0, 4, 7, 10, 14 } }, { "m9", { 0, 3, 7, 10, 14 } }, { "maj9", { 0, 4, 7, 11, 14 } },
        { "6*9", { 0, 4, 7, 9, 14 } }, { "m6*9", { 0, 3, 7, 9, 14 } }, { "9sus4", { 0, 5, 7, 10, 14 } },
        { "7-9", { 0, 4, 7, 10, 13 } }, { "m7-9", { 0, 3, 7, 10, 13 } }, { "7+5-9", { 0, 4, 8, 10, 13 } },
        { "m7+5-9", { 0, 3, 8, 10, 13 } }, { "7-10", { 0, 4, 7, 10, 15 } },

        { "11", { 0, 4, 7, 10, 14, 17 } }, { "m11", { 0, 3, 7, 10, 14, 17 } }, { "maj11", { 0, 4, 7, 11, 14, 17 } },
        { "11+", { 0, 4, 7, 10, 14, 18 } }, { "m11+", { 0, 3, 7, 10, 14, 18 } },

        { "13", { 0, 4, 7, 10, 14, 17, 21 } }, { "m13", { 0, 3, 7, 10, 14, 17, 21 } },
    };

    // The bass replaced by the root in the octave of meanLowestNote.
    void replaceBass (juce::Array<int>& pitches, int rootIndex, int meanLowestNote)
    {
        // Every copy of the old bass is removed and the root is appended at the end; if it is
        // already present the list just shrinks. Example: {36, 48, 52, 55}, root 2, meanLowestNote
        // 40 gives (40 / 12) * 12 = 36, so the result is {48, 52, 55, 38}.
        const int oldBass = pitches[0];
        pitches.removeAllInstancesOf (oldBass);
        pitches.addIfNotAlreadyThere (rootIndex + (meanLowestNote / 12) * 12);
    }

    // The bass followed by every other pitch an octave up (at most 127) or down (at least 0).
    juce::Array<int> moveUpperNotesByOctave (const juce::Array<int>& pitches, bool up)
    {
        // Skipping duplicates merges notes clamped onto the same limit: {36, 120, 124} moved up
        // gives {36, 127}.
        juce::Array<int> result { pitches[0] };

        for (int i = 1; i < pitches.size(); ++i)
            result.addIfNotAlreadyThere (up ? juce::jmin (pitches[i] + 12, 127) : juce::jmax (pitches[i] - 12, 0));

        return result;
    }
}

int ChordEditList::getRootIndex (const juce::String& name)
{
    // StringArray::indexOf compares exactly, letter case included.
    return ScaleModel::getRootNames().indexOf (name);
}

juce::Array<int> ChordEditList::getIntervalsForType (const juce::String& type)
{
    for (const auto& chordType : chordTypes)
        if (type == chordType.name)
            return juce::Array<int> (chordType.intervals.begin(), (int) chordType.intervals.size());

    return {};
}

juce::StringArray ChordEditList::getTypeNames()
{
    juce::StringArray names;

    for (const auto& chordType : chordTypes)
        names.add (chordType.name);

    return names;
}

juce::Array<int> ChordEditList::applyCommand (juce::Array<int> pitches, const juce::String& command, int meanLowestNote)
{
    const int size = pitches.size();

    // Every branch below reads pitches[0], so an empty list is returned as it is for any command.
    if (size == 0)
        return pitches;

    if (command == bassOctaveUp || command == bassOctaveDown)
    {
        const int bass = pitches[0];
        pitches.removeAllInstancesOf (bass);
        // Appended last without clamping; if it equals an upper note, that note is kept once.
        // Example: {48, 52, 55} up gives {52, 55, 60}.
        pitches.addIfNotAlreadyThere (bass + (command == bassOctaveUp ? 12 : -12));
        return pitches;
    }

    if (command == invertUp || command == invertDown
        || command == chordOctaveUp || command == chordOctaveDown)
    {
        if (size < 2)
            return pitches;

        if (command == chordOctaveUp || command == chordOctaveDown)
            return moveUpperNotesByOctave (pitches, command == chordOctaveUp);

        // Invert up raises the note just above the bass (at most 127), invert down lowers the top
        // note (at least 0); the moved note is appended last.
        if (command == invertUp)
        {
            const int second = pitches[1];
            pitches.removeAllInstancesOf (second);
            pitches.addIfNotAlreadyThere (juce::jmin (second + 12, 127));
        }
        else
        {
            const int last = pitches.getLast();
            pitches.removeAllInstancesOf (last);
            pitches.addIfNotAlreadyThere (juce::jmax (last - 12, 0));
        }

        return pitches;
    }

    auto root = command;

    if (command.containsChar (' '))
    {
        // Splits at the blank into root and type; with an unknown type the pitches stay as they
        // are and only the bass replacement below happens.
        const auto parts = StringTools::getKeyValueFromString (command, " ");
        root = parts[0];
        const auto intervals = getIntervalsForType (parts[1]);

        if (! intervals.isEmpty())
        {
            // The chord goes into the octave of the first upper note (above the bass
            // when there is none).
            const int reference = size >= 2 ? pitches[1] : pitches[0] + 12;
            // Example: {36, 52, 55} with "D m7" gives reference 52, base 48 and root index 2, so
            // the chord becomes {36, 50, 53, 57, 60}.
            const int base = (reference / 12) * 12;
            const int rootIndex = getRootIndex (root);
            juce::Array<int> chord { pitches[0] };

            for (int interval : intervals)
                chord.addIfNotAlreadyThere (rootIndex + base + interval);

            pitches = chord;
        }
    }

    // Text that is not a root name gives -1 and so changes nothing, and a single pitch is never
    // replaced.
    const int rootIndex = getRootIndex (root);

    if (rootIndex >= 0 && pitches.size() >= 2)
        replaceBass (pitches, rootIndex, meanLowestNote);

    return pitches;
}

juce::Array<int> ChordEditList::limitForWriting (const juce::Array<int>& pitches, int highest)
{
    juce::Array<int> result;

    // The top limit is 127 unless highest is larger; a pitch that clamps onto one already kept is
    // dropped.
    for (int pitch : pitches)
        result.addIfNotAlreadyThere (juce::jlimit (0, juce::jmax (127, highest), pitch));

    return result;
}
