/*
 * Reads a standard MIDI file into the host's input, timed in quarter notes, and writes the events
 * a run collected out as a MIDI file. readInputMidi gathers the non-meta events of every track,
 * takes the earliest tempo and the file's time signature, refuses what the host will not play, and
 * sorts the events by tick; writeOutputMidi puts tempo and signature on one track and the events,
 * with note-offs for notes left sounding, on a second.
 */
#include "MidiSchedule.h"

#include <algorithm>
#include "tools/FileBytes.h"
#include "tools/MidiFileInput.h"
#include "tools/MidiTools.h"
#include "tools/OutputFile.h"

juce::String readInputMidi (const juce::File& file, InputMidi& result)
{
    juce::MemoryBlock bytes;
    if (! FileBytes::read (file, bytes, MidiFileInput::maxFileBytes))
        return FileBytes::whyNotRead (file, MidiFileInput::maxFileBytes);

    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midiFile;
    // Time stamps are read as ticks; they become quarters only when the result is filled in below.
    if (! midiFile.readFrom (stream, false))
        return "not a standard MIDI file";

    // A positive time format is ticks per quarter note; a negative one means SMPTE frames.
    const auto ticksPerQuarter = midiFile.getTimeFormat();
    if (ticksPerQuarter == 0)
        return "the MIDI file's division is 0 ticks per quarter note";
    if (ticksPerQuarter < 0)
        return "SMPTE time stamps are not supported";

    // Events are held as track and index until they are sorted, and copied into the result only
    // once.
    struct Entry { double tick; int track; int index; };
    std::vector<Entry> entries;
    double tempoTick = -1.0;

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto& track = *midiFile.getTrack (t);

        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& message = track.getEventPointer (i)->message;

            // A signature the plug-in's own readers would pass over is refused here: a loop
            // of bars of 2^30 would never end.
            if (MidiTools::isTimeSignature (message))
            {
                if (const auto why = MidiTools::refusalOfTimeSignature (message); why.isNotEmpty())
                    return why + " at tick " + juce::String ((juce::int64) message.getTimeStamp());
            }
            else if (message.isTempoMetaEvent())
            {
                // The earliest tempo holds for the whole run, as the host plays one tempo.
                if (tempoTick < 0.0 || message.getTimeStamp() < tempoTick)
                {
                    tempoTick = message.getTimeStamp();
                    const auto secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
                    // A tempo that gives no positive seconds per quarter becomes 0 bpm, which the
                    // range check below refuses.
                    result.bpm = secondsPerQuarter > 0.0 ? 60.0 / secondsPerQuarter : 0.0;
                }
            }
            else if (! message.isMetaEvent())
            {
                entries.push_back ({ message.getTimeStamp(), t, i });
            }
        }
    }

    MidiTools::getNumeratorAndDenominatorForMidiFile (midiFile, result.numerator, result.denominator);

    // Only a tempo found in the file is checked; without one, result.bpm keeps whatever the caller
    // left in it.
    if (tempoTick >= 0.0 && ! (result.bpm >= minimumBpm && result.bpm <= maximumBpm))
        return "its tempo of " + juce::String (result.bpm, 2) + " bpm lies outside " + juce::String ((int) minimumBpm)
               + " to " + juce::String ((int) maximumBpm) + " bpm (give one with --bpm)";

    // Events at the same tick keep the order of their tracks and of the file.
    std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.tick < b.tick; });

    // Checked before anything is played: a few delta times of 2^28 would make days of audio.
    const auto lastTick = (juce::int64) maxPlayedQuarters * ticksPerQuarter;
    // Only the first event past the limit is named; after the sort it is also the earliest one
    // past it.
    const auto past = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.tick > (double) lastTick; });
    if (past != entries.end())
        return "an event at tick " + juce::String ((juce::int64) past->tick) + " lies past " + juce::String (maxPlayedBars)
               + " bars of 4/4 (tick " + juce::String (lastTick) + "), the longest the host plays";

    result.events.clear();
    result.events.reserve (entries.size());

    // Example: at 480 ticks per quarter, an event at tick 720 is stored at 1.5 quarters.
    for (const auto& e : entries)
        result.events.emplace_back (e.tick / ticksPerQuarter, midiFile.getTrack (e.track)->getEventPointer (e.index)->message);

    return {};
}

juce::String writeOutputMidi (OutputFile& output, const std::vector<TimedMidi>& events, const Timeline& timeline,
                              juce::int64 endSample, int ticksPerQuarter)
{
    juce::MidiMessageSequence tempoTrack;
    // Tempo as microseconds per quarter note: 120 bpm gives 60000000 / 120 = 500000.
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / timeline.bpm)), 0.0);
    tempoTrack.addEvent (juce::MidiMessage::timeSignatureMetaEvent (timeline.numerator, timeline.denominator), 0.0);

    // Note-ons without their note-off yet, by (channel - 1) * 128 + note.
    std::vector<int> sounding (16 * 128, 0);
    juce::MidiMessageSequence eventTrack;
    for (const auto& e : events)
    {
        auto message = e.message;
        message.setTimeStamp ((double) timeline.ticksAt (e.sample, ticksPerQuarter));
        eventTrack.addEvent (message);

        if (message.isNoteOn() || message.isNoteOff())
        {
            auto& count = sounding[(size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber())];
            // A note-off with no note-on before it leaves the count at 0 rather than going
            // negative; two note-ons of one key count 2.
            count = message.isNoteOn() ? count + 1 : std::max (0, count - 1);
        }
    }

    const auto lastTick = (double) timeline.ticksAt (endSample, ticksPerQuarter);
    // Each note-on still counted gets its own note-off at endSample's tick, so no note is left
    // sounding at the file's end.
    for (size_t key = 0; key < sounding.size(); ++key)
        for (int i = 0; i < sounding[key]; ++i)
            eventTrack.addEvent (juce::MidiMessage::noteOff ((int) key / 128 + 1, (int) key % 128).withTimeStamp (lastTick));

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (tempoTrack);
    midiFile.addTrack (eventTrack);

    juce::MemoryOutputStream bytes;
    // Written as a type 1 file, with the tempo track and the event track as its two tracks.
    if (! midiFile.writeTo (bytes, 1))
        return "write failed";

    // The staging's result is returned as it stands.
    return output.stage (bytes.getData(), bytes.getDataSize());
}
