/*
 * Converts MIDI chord-progression files into sets of MIDI and .cps files in every key.
 * readSourceName reads the key and description from the file name, and readSource rescales the
 * notes to 96 ticks per quarter and splits the chords into two halves. makeVariation rebuilds
 * four-bar and eight-bar versions, with and without groove, moved to C major or A minor, and
 * writeKey writes each version in all 12 keys. Every write goes through a MadeFiles so a failed
 * conversion can remove what it made, and a fixed seed makes a source give the same files on each
 * run.
 */
#include "chords/MidiChordProgressionsConverter.h"

#include "storage/MidiDataModel.h"
#include "tools/MidiTools.h"
#include "tools/MadeFiles.h"
#include "tools/SafePaths.h"
#include "tools/StringTools.h"

#include <cmath>
#include "tools/MidiFileInput.h"

namespace
{
const juce::StringArray sharpNames { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" };
const juce::StringArray flatNames { "c", "db", "d", "eb", "e", "f", "gb", "g", "ab", "a", "bb", "b" };

constexpr int ticksPerQuarter = 96;
constexpr int ticksPerBar = 4 * ticksPerQuarter;
// With a fixed seed, the velocities and groove moves come out the same from run to run.
constexpr int randomSeed = 42;

using SourceName = MidiChordProgressionsConverter::SourceName;

// The normalised source and its chords, split into the first and the second half.
struct Source
{
    juce::MidiMessageSequence sequence;
    // Index 0 holds the first half and 1 the second. Positions are fractions of the whole
    // progression, since each is multiplied by the variation's full length.
    juce::Array<juce::Array<int>> chords[2];
    juce::Array<double> positions[2];
};

juce::String quoted (const juce::File& file) { return "\"" + file.getFullPathName() + "\""; }

// Truncates toward zero, so 383.9 becomes 383.
int wholeTick (double tick) { return (int) std::trunc (tick); }

juce::Result makeFolder (const juce::File& folder, MadeFiles& made)
{
    return made.makeFolder (folder) ? juce::Result::ok() : juce::Result::fail ("cannot create the folder " + quoted (folder));
}

// Replaces the file's content with the bytes.
juce::Result writeFile (const juce::File& file, const void* data, size_t size, MadeFiles& made)
{
    if (const auto error = made.write (file, data, size); error.isNotEmpty())
        return juce::Result::fail ("cannot write " + quoted (file) + ": " + error);

    return juce::Result::ok();
}

juce::Result readSource (const juce::File& file, Source& source)
{
    const auto refused = [&file] (const juce::String& why) { return juce::Result::fail (quoted (file) + " " + why); };

    juce::MidiFile midiFile;

    // Paired below in one pass, not by the framework, which searches onwards from each note-on.
    if (! MidiFileInput::read (file, midiFile, false))
        return refused ("cannot be read as a MIDI file");

    // JUCE reports ticks per quarter as a positive time format and frame-based timing as a
    // negative one.
    const int sourceTicksPerQuarter = midiFile.getTimeFormat();

    if (sourceTicksPerQuarter == 0)
        return refused ("has a division of 0 ticks per quarter note");

    if (sourceTicksPerQuarter < 0)
        return refused ("does not count its time in ticks per quarter note");

    const juce::MidiMessageSequence* track = nullptr;

    // Only the first track holding a note-on is read; notes on any other track are ignored.
    for (int i = 0; i < midiFile.getNumTracks() && track == nullptr; ++i)
        for (auto* event : *midiFile.getTrack (i))
            if (event->message.isNoteOn())
            {
                track = midiFile.getTrack (i);
                break;
            }

    if (track == nullptr)
        return refused ("has no track with a note");

    // Example: a 480-tick source gives a divisor of 5, so tick 1920 becomes 384, which is one bar
    // here.
    const double divisor = sourceTicksPerQuarter / (double) ticksPerQuarter;

    for (auto* event : *track)
    {
        if (! event->message.isNoteOn() && ! event->message.isNoteOff())
            continue;

        auto message = event->message;
        message.setTimeStamp (std::trunc (message.getTimeStamp() / divisor));
        source.sequence.addEvent (message);
    }

    source.sequence = MidiTools::withMatchedPairs (std::move (source.sequence));

    if (MidiTools::getNumberOfChords (source.sequence) < 1)
        return refused ("holds no chord");

    source.chords[0] = MidiTools::getChords (source.sequence, 0.0, 0.5, &source.positions[0]);
    source.chords[1] = MidiTools::getChords (source.sequence, 0.5, 1.0, &source.positions[1]);
    return juce::Result::ok();
}

// Chord starts in "groove" timing: after a chord that stays, the next may come a beat
// or half a beat early; the first chord of a half and a chord after a moved one stay.
juce::Array<int> grooveStarts (const juce::Array<double>& positions, int length, juce::Random& random)
{
    // A beat as a fraction of the progression: 96 / 1536 = 0.0625 over four bars.
    const double beat = ticksPerQuarter / (double) length;
    const double halfBeat = beat / 2.0;
    juce::Array<int> starts;
    bool previousMoved = false;

    for (int i = 0; i < positions.size(); ++i)
    {
        double position = positions[i];
        bool moved = false;

        if (i > 0 && ! previousMoved)
        {
            // One random draw for each chord that may move, so the number of draws depends on the
            // positions.
            const bool odd = (random.nextInt() & 1) != 0;
            const double previous = positions[i - 1];

            // A one-beat move must stay past the midpoint between the previous chord and this one.
            // Example over four bars: with chords at 0 and 0.25 and an odd draw, 0.1875 > 0.125,
            // so the second chord starts at tick 288 instead of 384.
            if (odd && position - beat > (previous + position) / 2.0)
                moved = true, position -= beat;
            else if (position - halfBeat > previous)
                moved = true, position -= halfBeat;
        }

        previousMoved = moved;
        starts.add (wholeTick (position * length));
    }

    return starts;
}

juce::MidiMessageSequence makeVariation (const Source& source, int bars, bool groove, int shift, juce::Random& random)
{
    const int length = bars * ticksPerBar;
    juce::MidiMessageSequence sequence;

    for (int half = 0; half < 2; ++half)
    {
        const auto& chords = source.chords[half];
        const auto& positions = source.positions[half];
        // Chords of the first half end by its middle at the latest; chords of the second half end
        // by the full length.
        const int halfEnd = half == 0 ? length / 2 : length;

        juce::Array<int> starts;

        if (groove)
            starts = grooveStarts (positions, length, random);
        else
            for (auto position : positions)
                starts.add (wholeTick (position * length));

        for (int i = 0; i < chords.size(); ++i)
        {
            // Chords squeezed onto one tick still end their notes, at the earliest where they start.
            const int end = juce::jmax (starts[i] + 1, i + 1 < chords.size() ? starts[i + 1] : halfEnd);

            for (auto pitch : chords.getReference (i))
            {
                // Velocities run from 95 to 104, one draw per note, taken after the groove draws
                // of the same half.
                const auto velocity = (juce::uint8) (95 + random.nextInt (10));
                sequence.addEvent (juce::MidiMessage::noteOn (1, pitch, velocity).withTimeStamp (starts[i]));
                sequence.addEvent (juce::MidiMessage::noteOff (1, pitch, (juce::uint8) 0).withTimeStamp (end - 1));
            }
        }
    }

    sequence = MidiTools::withMatchedPairs (std::move (sequence));
    // The shift from readSourceName puts a major source in C and a minor one in A minor.
    return MidiTools::moveEverythingBySemitones (sequence, shift);
}

// The file named name in folder, built as text: the description comes from the source's
// name and may start with "~", which juce::File::getChildFile takes for a home folder.
juce::Result fileIn (const juce::File& folder, const juce::String& name, juce::File& file)
{
    file = SafePaths::childOf (folder, name);

    return file != juce::File() ? juce::Result::ok()
                                : juce::Result::fail ("cannot name a file \"" + name + "\" in " + quoted (folder));
}

juce::Result writeKey (const juce::File& outputFolder, const SourceName& name, int bars, bool groove, int key,
                       const juce::MidiMessageSequence& variation, MadeFiles& made)
{
    const auto majorName = MidiTools::getNoteNameForNote (key, {});
    // The relative minor lies 9 semitones above the major root, so key 0 gives 9.
    const auto minorName = MidiTools::getNoteNameForNote ((key + 9) % 12, {});
    const auto keyFolderName = majorName + " Major or " + minorName + " Minor";
    const auto baseName = name.description + " " + majorName + " or " + minorName + "m " + juce::String (bars) + "bars"
                          + (groove ? " groove" : "") + (name.minor ? " (Minor preferred)" : "");

    auto sequence = MidiTools::moveEverythingBySemitones (variation, key);
    // A track-name meta event at tick 0, with slashes and backslashes turned into blanks.
    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, baseName.replaceCharacters ("\\/", "  ")), 0.0);
    sequence = MidiTools::withMatchedPairs (std::move (sequence));

    // Each key has its own folder, which the major key shares with its relative minor.
    const auto midiFolder = outputFolder.getChildFile ("MIDI").getChildFile (keyFolderName);

    if (auto result = makeFolder (midiFolder, made); result.failed())
        return result;

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (sequence);
    juce::MemoryOutputStream midiBytes;
    juce::File midiTarget;

    if (auto result = fileIn (midiFolder, baseName + ".mid", midiTarget); result.failed())
        return result;

    if (! midiFile.writeTo (midiBytes, 1))
        return juce::Result::fail ("cannot make the MIDI data of " + quoted (midiTarget));

    if (auto result = writeFile (midiTarget, midiBytes.getData(), midiBytes.getDataSize(), made); result.failed())
        return result;

    const auto progressionFolder = outputFolder.getChildFile ("Quorvels").getChildFile (keyFolderName);

    if (auto result = makeFolder (progressionFolder, made); result.failed())
        return result;

    MidiDataModel data;
    data.bpm = 120.0;
    data.numerator = 4;
    data.denominator = 4;
    data.ticksPerQuarterNote = ticksPerQuarter;
    data.sequence = sequence;
    // A minor source takes the relative minor of key as its root.
    data.scale.setRootNote (name.minor ? (key + 9) % 12 : key);
    data.scale.setScaleNameFromString (name.minor ? "Minor" : "Major");

    const auto text = data.getString().trim();
    // The model's text appears twice, joined by "^".
    const auto progression = text + "^" + text;
    juce::File progressionTarget;

    if (auto result = fileIn (progressionFolder, baseName + ".cps", progressionTarget); result.failed())
        return result;

    return writeFile (progressionTarget, progression.toRawUTF8(), progression.getNumBytesAsUTF8(), made);
}

// One source into a folder already found fit.
juce::Result convertInto (const juce::File& midiFile, const juce::File& outputFolder, MadeFiles& made)
{
    if (! midiFile.existsAsFile())
        return juce::Result::fail ("the source " + quoted (midiFile) + " is not a file");

    const auto name = MidiChordProgressionsConverter::readSourceName (midiFile.getFileName());

    if (name.failure.isNotEmpty())
        return juce::Result::fail (quoted (midiFile) + ": " + name.failure);

    Source source;

    if (auto result = readSource (midiFile, source); result.failed())
        return result;

    // The output folder and both subfolders are made before any key folder inside them.
    for (const auto& folder : { outputFolder, outputFolder.getChildFile ("MIDI"), outputFolder.getChildFile ("Quorvels") })
        if (auto result = makeFolder (folder, made); result.failed())
            return result;

    juce::Random random (randomSeed);
    // After seeding, one value is drawn and dropped before the first variation.
    random.nextInt();

    // Four variations, each written in 12 keys as a .mid and a .cps, make 96 files per source. The
    // variations draw in turn from one random, so their order decides their velocities and groove.
    for (int bars : { 4, 8 })
    {
        for (bool groove : { false, true })
        {
            const auto variation = makeVariation (source, bars, groove, name.shiftToC, random);

            for (int key = 0; key < 12; ++key)
                if (auto result = writeKey (outputFolder, name, bars, groove, key, variation, made); result.failed())
                    return result;
        }
    }

    return juce::Result::ok();
}
}

MidiChordProgressionsConverter::SourceName MidiChordProgressionsConverter::readSourceName (const juce::String& fileName)
{
    SourceName name;

    // The key token is the text before the first blank, or before the first "." when the name has
    // no blank: "Am Sad.mid" gives "Am".
    if (fileName.containsChar (' '))
        name.keyToken = StringTools::getStringArrayFromString (fileName, " ", false)[0];
    else if (fileName.containsChar ('.'))
        name.keyToken = StringTools::getStringArrayFromString (fileName, ".", false)[0];
    else
    {
        name.failure = "the name \"" + fileName + "\" holds neither a blank nor a \".\"";
        return name;
    }

    if (name.keyToken.isEmpty())
    {
        name.failure = "the name \"" + fileName + "\" does not begin with a key";
        return name;
    }

    const int dot = fileName.lastIndexOfChar ('.');
    const auto withoutExtension = dot >= 0 ? fileName.substring (0, dot) : fileName;
    // The description is the name without its extension and key token, trimmed: "Am Sad.mid" gives
    // "Sad".
    name.description = withoutExtension.replace (name.keyToken, "").trim();

    if (name.description.isEmpty())
    {
        name.failure = "the name \"" + fileName + "\" has no description after its key \"" + name.keyToken + "\"";
        return name;
    }

    // The "m" of "maj" would read as minor.
    if (name.keyToken.contains ("maj"))
    {
        name.failure = "the key \"" + name.keyToken + "\" says \"maj\", which reads as minor; name a major key by its root alone";
        return name;
    }

    auto pitchToken = name.keyToken;
    // Any "m" in the token marks a minor key, and every "m" is then removed from the pitch.
    name.minor = pitchToken.containsChar ('m');

    if (name.minor)
        pitchToken = pitchToken.removeCharacters ("m").trim();

    // Dashes are dropped and digits blanked, so "C#3" reads as "c#" and "Bbm" as "bb".
    const auto pitchName = pitchToken.removeCharacters ("-").replaceCharacters ("0123456789", "          ").toLowerCase().trim();
    name.keyIndex = sharpNames.indexOf (pitchName);

    if (name.keyIndex < 0)
        name.keyIndex = flatNames.indexOf (pitchName);

    if (name.keyIndex < 0)
    {
        name.failure = "the key \"" + name.keyToken + "\" names no pitch; begin the name with a root such as C, F# or Bb, "
                       "followed by \"m\" for a minor key";
        return name;
    }

    // Shifts a major key to C, or a minor key to A minor. Em has index 4, and (4 + 3) % 12 = 7, so
    // 4 - 7 lands on A; Am gives 0. The values lie in -11..0.
    name.shiftToC = name.minor ? -((name.keyIndex + 3) % 12) : -name.keyIndex;
    return name;
}

juce::Result MidiChordProgressionsConverter::checkOutputFolder (const juce::File& folder)
{
    if (folder.existsAsFile())
        return juce::Result::fail ("the output folder " + quoted (folder) + " is a file");

    // A folder that does not exist yet passes this check.
    if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0)
        return juce::Result::fail ("the output folder " + quoted (folder) + " is not empty; choose a new or empty folder");

    return juce::Result::ok();
}

juce::Result MidiChordProgressionsConverter::convertFile (const juce::File& midiFile, const juce::File& outputFolder)
{
    return convertFiles ({ midiFile }, outputFolder);
}

juce::Result MidiChordProgressionsConverter::convertFiles (const juce::Array<juce::File>& midiFiles, const juce::File& outputFolder)
{
    MadeFiles made;
    const auto result = convertFiles (midiFiles, outputFolder, made);

    // A failed conversion leaves nothing of its own, so that it can be run again there.
    if (result.failed())
        made.remove();

    return result;
}

juce::Result MidiChordProgressionsConverter::convertFiles (const juce::Array<juce::File>& midiFiles, const juce::File& outputFolder,
                                                           MadeFiles& made)
{
    if (auto result = checkOutputFolder (outputFolder); result.failed())
        return result;

    // Files are counted from this point, so a MadeFiles shared with earlier work judges only this
    // call's files; an empty list of sources therefore fails.
    const int filesBefore = made.numFiles();

    for (const auto& midiFile : midiFiles)
        if (auto result = convertInto (midiFile, outputFolder, made); result.failed())
            return result;

    // A conversion is its files: one that made none has failed, whatever the reason.
    if (made.numFiles() == filesBefore)
        return juce::Result::fail ("no file was written into " + quoted (outputFolder));

    return juce::Result::ok();
}
