/*
 * Turns a standard MIDI file into the converter's notes and events. The stream and byte overloads
 * parse into a juce::MidiFile without pairing. read(file) checks the division and the tracks,
 * picks the first track with a sounding note-on, and finds the latest note time across all tracks.
 * It derives the bar count and length from the file's time signature, then hands the chosen track,
 * paired by MidiTools, to readTrack. Every failure goes through fail, which resets all results
 * before setting error. setNoteRange then sets the octave range shown.
 */
#include "converter/MidiConverterFileReader.h"

#include "converter/MidiConverterCcAndPitchModel.h"
#include "tools/MidiTools.h"

namespace
{
// Far beyond any accepted length, small enough for an exact 64-bit conversion.
constexpr double tickLimit = 1.0e15;

// A file time in converter ticks, truncated toward zero.
juce::int64 toTicks (double fileTime, double ratio)
{
    // ratio is file ticks per converter tick. At 480 ticks per quarter the ratio is 5, so a file
    // time of 960 becomes 192 ticks, two quarters.
    const double ticks = fileTime / ratio;

    // Written as a negated comparison so that negative times and NaN both become 0.
    if (! (ticks > 0.0))
        return 0;

    return (juce::int64) juce::jmin (ticks, tickLimit);
}

// The framework takes the data bytes of a channel message as they come; one with the top
// bit set belongs to no note, controller or bend and is ignored.
bool hasSevenBitData (const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();

    // Starts at 1 to skip the status byte.
    for (int i = 1; i < message.getRawDataSize(); ++i)
        if (raw[i] >= 0x80)
            return false;

    return true;
}

bool isSoundingNoteOn (const juce::MidiMessage& message)
{
    return message.isNoteOn() && hasSevenBitData (message);
}
}

bool MidiConverterFileReader::read (juce::InputStream& stream)
{
    juce::MidiFile file;

    // Paired here, in one pass: the framework's pairing searches onwards from each note-on.
    if (! file.readFrom (stream, false))
        return fail ("Couldn't load MIDI file!");

    return read (file);
}

bool MidiConverterFileReader::read (const void* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    return read (stream);
}

bool MidiConverterFileReader::read (const juce::MidiFile& file)
{
    *this = {};

    const int timeFormat = file.getTimeFormat();

    // A positive time format is ticks per quarter note. A negative one is an SMPTE frame format,
    // which is refused.
    if (timeFormat == 0)
        return fail ("The MIDI file's division is 0 ticks per quarter note.");

    if (timeFormat < 0)
        return fail ("The MIDI file works with a time format that couldn't get recognized.");

    if (file.getNumTracks() == 0)
        return fail ("The MIDI file doesn't contain any tracks.");

    // For example 480 / 96 = 5.
    const double ratio = timeFormat / (double) ticksPerQuarter;
    const juce::MidiMessageSequence* chosen = nullptr;
    double lastNoteTime = 0.0;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* track = file.getTrack (t);

        for (const auto* holder : *track)
        {
            const auto& message = holder->message;

            // The first track with a sounding note-on is chosen. lastNoteTime still looks at every
            // track and at note-offs too, so the length covers notes on tracks that are not read.
            if (isSoundingNoteOn (message) && chosen == nullptr)
                chosen = track;

            if (message.isNoteOnOrOff())
                lastNoteTime = juce::jmax (lastNoteTime, message.getTimeStamp());
        }
    }

    if (chosen == nullptr)
        return fail ("The MIDI file doesn't contain any notes.");

    MidiTools::getNumeratorAndDenominatorForMidiFile (file, numerator, denominator);

    const int barTicks = ticksPerBar (numerator, denominator);
    // One tick is subtracted so a note ending exactly on a bar line adds no bar. In 4/4 with 384
    // ticks per bar, an end at file time 1920 with ratio 5 gives 383, so the file has 1 bar.
    const auto lastTick = (juce::int64) juce::jmin (juce::jmax (0.0, lastNoteTime / ratio - 1.0), tickLimit);

    // maxTicks is 1000 * 4 * 96 = 384000.
    if (lastTick >= maxTicks)
        return fail (tooLongText());

    // The display counts bars of the first signature, which may be many short ones.
    numberOfBars = (int) (lastTick / barTicks + 1);
    lengthInTicks = numberOfBars * barTicks;

    // This fails only when a controller or pitch-bend event lies past maxTicks. Notes are clamped
    // instead.
    if (! readTrack (MidiTools::withMatchedPairs (*chosen), ratio, maxTicks))
        return fail (tooLongText());

    setNoteRange();
    return true;
}

juce::String MidiConverterFileReader::tooLongText()
{
    return "The MIDI file is too long: longer than " + juce::String (maxBars) + " bars of 4/4.";
}

int MidiConverterFileReader::ticksPerBar (int numerator, int denominator)
{
    // A missing or invalid signature counts as 4/4, that is 384 ticks.
    if (numerator < 1 || denominator < 1)
        return 4 * ticksPerQuarter;

    const double beat = 4.0 / denominator;
    // The formula reduces to 384 * numerator / denominator. 6/8 gives 288 and 3/4 gives 288. A
    // very short bar is raised to 1 so the division by barTicks above never divides by zero.
    return juce::jmax (1, (int) (numerator * denominator * 24.0 * beat * beat));
}

bool MidiConverterFileReader::fail (const juce::String& message)
{
    *this = {};
    // Set after the reset, because the reset clears error as well.
    error = message;
    return false;
}

bool MidiConverterFileReader::readTrack (const juce::MidiMessageSequence& track, double ratio, juce::int64 maxTick)
{
    juce::int64 lastEventTick = 0;
    bool sustainSeen = false, pedalDown = false;

    // Notes end by the last note event of the file, which the bar count has capped; the
    // clamp only keeps a hand-made sequence with odd pairs within range.
    const auto noteTick = [ratio, maxTick] (double time) { return (int) juce::jmin (toTicks (time, ratio), maxTick); };

    const auto addEvent = [&] (int controller, int value, double time)
    {
        const auto tick = toTicks (time, ratio);

        // Events past the limit make the whole read fail, unlike notes.
        if (tick > maxTick)
            return false;

        events.push_back ({ controller, value, (int) tick });
        controllerNumbers.addIfNotAlreadyThere (controller);
        lastEventTick = juce::jmax (lastEventTick, tick);
        return true;
    };

    for (const auto* holder : track)
    {
        const auto& message = holder->message;

        if (! hasSevenBitData (message))
            continue;

        if (message.isNoteOn())
        {
            // A note-on without a matching note-off is dropped.
            if (holder->noteOffObject == nullptr)
                continue;

            const Note note { message.getNoteNumber(), message.getVelocity(),
                              noteTick (message.getTimeStamp()),
                              noteTick (holder->noteOffObject->message.getTimeStamp()) };
            notes.push_back (note);
            maxVelocity = juce::jmax (maxVelocity, note.velocity);
            lastEventTick = juce::jmax (lastEventTick, (juce::int64) note.startInTicks, (juce::int64) note.endInTicks);
        }
        else if (message.isController())
        {
            const int controller = message.getControllerNumber();

            if (! addEvent (controller, message.getControllerValue(), message.getTimeStamp()))
                return false;

            if (controller == MidiConverterCcAndPitchModel::sustainController)
            {
                sustainSeen = true;
                // The last sustain value read decides whether the pedal counts as held at the end.
                // A value of 64 or more means down.
                pedalDown = message.getControllerValue() >= 64;
            }
        }
        else if (message.isPitchWheel())
        {
            if (! addEvent (MidiConverterCcAndPitchModel::pitchBendController, message.getPitchWheelValue(), message.getTimeStamp()))
                return false;
        }
    }

    // A pedal still held at the end is released at the last event.
    if (sustainSeen && pedalDown)
        events.push_back ({ MidiConverterCcAndPitchModel::sustainController, 0, (int) lastEventTick });

    return true;
}

void MidiConverterFileReader::setNoteRange()
{
    // Starts inverted so that any note narrows the range.
    int lowest = 127, highest = 0;

    for (const auto& note : notes)
    {
        lowest = juce::jmin (lowest, note.note);
        highest = juce::jmax (highest, note.note);
    }

    // An empty note list, or a lowest note of 127, falls back to the range 36 to 60.
    if (notes.empty() || lowest == 127)
    {
        lowest = 36;
        highest = 60;
    }

    lowest = juce::jmax (0, lowest);
    highest = juce::jmin (127, highest);

    // Rounds out to whole octaves. Notes from 40 to 67 show 36 to 72.
    lowestNoteShown = lowest - lowest % 12;
    highestNoteShown = (highest + 11) / 12 * 12;

    // When every note is a C, for example all at 48, both bounds are 48, so the range is widened
    // to 48 to 60.
    if (highestNoteShown <= lowestNoteShown)
        highestNoteShown = lowestNoteShown + 12;
}
