#include "core/MidiFileRecorder.h"
#include "tools/MidiTools.h"
#include "tools/ResidentMemory.h"

#include <algorithm>
#include <cstring>

//==============================================================================
MidiFileRecorder::EventList::EventList (int maxEvents)
    : storage (new Event[(size_t) juce::jmax (1, maxEvents)]),
      capacity (juce::jmax (1, maxEvents))
{
}

bool MidiFileRecorder::EventList::addEvent (const juce::MidiMessage& message, double timeAdjustment) noexcept
{
    const int size = message.getRawDataSize();
    const auto* data = message.getRawData();

    if (size < 1 || size > 3 || data[0] < 0x80 || data[0] >= 0xF0)
        return false;

    if (numEvents >= capacity)
        return false;

    const double time = message.getTimeStamp() + timeAdjustment;

    // Backward scan: equal times keep their arrival order.
    int index = numEvents;
    while (index > 0 && storage[(size_t) index - 1].time > time)
        --index;

    std::move_backward (storage.get() + index, storage.get() + numEvents, storage.get() + numEvents + 1);

    auto& e = storage[(size_t) index];
    e = Event();
    e.time = time;
    e.size = (juce::uint8) size;
    std::memcpy (e.bytes, data, (size_t) size);
    ++numEvents;
    return true;
}

void MidiFileRecorder::EventList::makeStorageResident() noexcept
{
    ResidentMemory::touch (storage.get(), (size_t) capacity * sizeof (Event));
}

juce::MidiMessageSequence MidiFileRecorder::EventList::toSequence() const
{
    juce::MidiMessageSequence sequence;

    for (int i = 0; i < numEvents; ++i)
        sequence.addEvent (storage[(size_t) i].toMessage());

    return sequence;
}

//==============================================================================
MidiFileRecorder::MidiFileRecorder (MessagePoster posterToUse, int capacity)
    : events (capacity), poster (std::move (posterToUse))
{
    for (auto& c : noteCounters)
        c.store (0);

    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
}

MidiFileRecorder::~MidiFileRecorder()
{
    for (auto& f : temporaryFiles)
        if (f.existsAsFile())
            f.deleteFile();
}

void MidiFileRecorder::post (ModelMessage message)
{
    if (poster)
        poster (*this, message);
    else
        sendActionMessage (message);
}

int MidiFileRecorder::noteOffReserve() const noexcept
{
    // Room for a note-off of every channel and note, and for the generator's end markers.
    return juce::jmin (events.getCapacity() / 4, 16 * 128 + 2);
}

//==============================================================================
void MidiFileRecorder::reset (int)
{
    ++recordingNumber;
    isRecording = false;
    isFinalized = false;
    isWritten = false;

    for (auto& c : noteCounters)
        c.store (0);

    ticksPerQuarter = 96;
    midiFile.clear();
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    events.clear();
    tickOffset = 0;
    lastTick = 0;
    numerator = 4;
    denominator = 4;
    filePath.clear();
    gridShift = 0.0;
    noteOnCount = 0;
    noteOffCount = 0;
    storageFull = false;

    post (resetMessage);
}

void MidiFileRecorder::startRecording (bool shouldFollowHost, int newNumerator, int newDenominator)
{
    reset (0);
    isRecording = true;
    followsHost = shouldFollowHost;

    if (newNumerator > 0 && newDenominator > 0 && (newNumerator != numerator || newDenominator != denominator))
    {
        numerator = newNumerator;
        denominator = newDenominator;
    }
}

void MidiFileRecorder::tickHasHappened (juce::int64 tick, int hostNumerator, int hostDenominator)
{
    if (lastTick > tick)
    {
        // The clock went back (a loop restart): the next pass follows the last one,
        // whose length is rounded to the nearest multiple of 12 ticks.
        const juce::int64 rest = ((lastTick % 12) + 12) % 12;
        tickOffset += rest < 6 ? lastTick - rest : lastTick - rest + 12;
    }

    lastTick = tick;

    if (followsHost && hostNumerator > 0 && hostDenominator > 0
        && (hostNumerator != numerator || hostDenominator != denominator))
    {
        numerator = hostNumerator;
        denominator = hostDenominator;
    }
}

void MidiFileRecorder::addNoteOn (int channel, int note, int velocity, double lead)
{
    ++noteOnCount;

    if (! isRecording || lastTick < 0)
        return;

    if (events.getNumEvents() >= events.getCapacity() - noteOffReserve())
    {
        storageFull = true;
        return;
    }

    const double time = juce::jmax (0.0, (double) getPosition() - lead - gridShift);
    const auto message = juce::MidiMessage (0x90 | (juce::jlimit (1, 16, channel) - 1),
                                            note & 0x7f,
                                            juce::jlimit (0, 127, velocity),
                                            time);

    if (! events.addEvent (message))
        return;

    if (note >= 0 && note < 128)
        ++noteCounters[(size_t) note];

    post (noteChangeMessage);
}

bool MidiFileRecorder::storeNoteOff (int channel, int note, double lead, juce::MidiMessageSequence* target)
{
    const bool noteIsCounted = note >= 0 && note < 128;

    if (target == nullptr && storageFull && ! (noteIsCounted && noteCounters[(size_t) note].load() > 0))
        return false;

    const double time = juce::jmax (0.0, (double) getPosition() - lead - gridShift);
    const auto message = juce::MidiMessage (0x80 | (juce::jlimit (1, 16, channel) - 1), note & 0x7f, 0, time);

    if (target != nullptr)
        target->addEvent (message);
    else if (! events.addEvent (message))
        return false;

    if (noteIsCounted)
    {
        auto& counter = noteCounters[(size_t) note];
        counter.store (juce::jmax (0, counter.load() - 1));
    }

    post (noteChangeMessage);
    return true;
}

void MidiFileRecorder::addNoteOff (int channel, int note, double lead)
{
    ++noteOffCount;

    if (isRecording && lastTick >= 0)
        storeNoteOff (channel, note, lead, nullptr);
}

void MidiFileRecorder::addMessage (const juce::MidiMessage& message)
{
    // Only short channel messages are kept (copying a longer one would allocate).
    if (! isRecording || lastTick < 0 || message.getRawDataSize() > 3)
        return;

    if (events.getNumEvents() >= events.getCapacity() - noteOffReserve())
    {
        storageFull = true;
        return;
    }

    if (events.addEvent (message.withTimeStamp (juce::jmax (0.0, (double) getPosition() - gridShift))))
        post (eventAddedMessage);
}

//==============================================================================
void MidiFileRecorder::finalize (bool)
{
    if (! isRecording)
        return;

    auto sequence = events.toSequence();

    // 1. Close the notes still open, at the current position. This is not left to equal
    //    note-on and note-off counts: the note-off of a note that began before the run
    //    would balance a note held at the stop and leave it without an end.
    {
        sequence.sort();
        sequence = MidiTools::withMatchedPairs (std::move (sequence));

        juce::Array<std::pair<int, int>> openNotes;

        for (int i = sequence.getNumEvents(); --i >= 0;)
        {
            const auto* holder = sequence.getEventPointer (i);

            if (holder->message.isNoteOn() && holder->noteOffObject == nullptr)
                openNotes.add ({ holder->message.getChannel(), holder->message.getNoteNumber() });
        }

        for (const auto& n : openNotes)
        {
            ++noteOffCount;

            if (lastTick >= 0)
                storeNoteOff (n.first, n.second, 0.0, &sequence);
        }

        sequence = MidiTools::withMatchedPairs (std::move (sequence));
    }

    // 2.
    isRecording = false;
    sequence = MidiTools::withMatchedPairs (std::move (sequence));

    // 3. A host run that stopped less than a quarter note after a bar line ends at that line.
    if (followsHost)
    {
        const auto ticksPerBar = (juce::int64) (96.0 * numerator * (4.0 / denominator));

        if (ticksPerBar > 0)
        {
            const auto position = getPosition();
            const auto bars = position / ticksPerBar;
            const auto rest = position % ticksPerBar;

            if (bars > 0 && rest < 96)
            {
                const double cut = (double) (bars * ticksPerBar - 1);

                sequence.sort();

                for (int i = sequence.getNumEvents(); --i >= 0;)
                {
                    const auto& m = sequence.getEventPointer (i)->message;

                    if ((m.isNoteOn() || m.isPitchWheel() || m.isController()) && m.getTimeStamp() > cut)
                        sequence.deleteEvent (i, true);
                }

                sequence = MidiTools::withMatchedPairs (std::move (sequence));

                for (int i = 0; i < sequence.getNumEvents(); ++i)
                {
                    auto& m = sequence.getEventPointer (i)->message;

                    if (m.isNoteOff() && m.getTimeStamp() > cut)
                        m.setTimeStamp (cut);
                }

                sequence = MidiTools::withMatchedPairs (std::move (sequence));
            }
        }
    }

    // 4. Drop very short notes; note-offs one tick after a sixteenth line go back onto it.
    sequence.sort();

    for (int i = sequence.getNumEvents(); --i >= 0;)
    {
        auto* holder = sequence.getEventPointer (i);

        if (! holder->message.isNoteOn() || holder->noteOffObject == nullptr)
            continue;

        auto& off = holder->noteOffObject->message;

        if (off.getTimeStamp() - holder->message.getTimeStamp() <= 2.0)
        {
            sequence.deleteEvent (i, true);
        }
        else
        {
            const auto t = (juce::int64) off.getTimeStamp();

            if (t >= 0 && t % 2 == 1 && (t - 1) % 24 == 0)
                off.setTimeStamp ((double) (t - 1));
        }
    }

    sequence = MidiTools::withMatchedPairs (std::move (sequence));

    // 5. One track per channel, or one named track.
    juce::SortedSet<int> channels;

    for (int i = 0; i < sequence.getNumEvents(); ++i)
    {
        const int channel = sequence.getEventPointer (i)->message.getChannel();

        if (channel > 0)
            channels.add (channel);
    }

    if (channels.size() >= 2)
    {
        for (const int channel : channels)
        {
            juce::MidiMessageSequence track;

            for (int i = 0; i < sequence.getNumEvents(); ++i)
            {
                const auto& m = sequence.getEventPointer (i)->message;

                if (m.isForChannel (channel))
                    track.addEvent (m);
            }

            track.addEvent (juce::MidiMessage::textMetaEvent (3, "Ch. " + juce::String (channel)).withTimeStamp (0.0));
            midiFile.addTrack (track);
        }
    }
    else
    {
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, trackName).withTimeStamp (0.0));
        midiFile.addTrack (sequence);
    }

    // 6.
    isFinalized = true;
    post (finalizeMessage);
}
