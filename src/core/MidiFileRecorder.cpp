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

namespace
{
// The files' time format.
constexpr int fileTicksPerQuarter = 96;
}

//==============================================================================
MidiFileRecorder::Run::Run (int capacity)
    : events (capacity), closingNotes (new ClosingNote[(size_t) maxClosingNotes])
{
}

//==============================================================================
MidiFileRecorder::MidiFileRecorder (MessagePoster posterToUse, int capacity)
    : poster (std::move (posterToUse)), lastNoteEvent (new int[(size_t) maxClosingNotes])
{
    for (auto& c : noteCounters)
        c.store (0);

    for (auto& run : runs)
        run = std::make_unique<Run> (capacity);

    current = runs[0].get();
    current->state = Run::inUse;
    midiFile.setTicksPerQuarterNote (fileTicksPerQuarter);
}

MidiFileRecorder::~MidiFileRecorder()
{
    for (auto& f : temporaryFiles)
        if (f.existsAsFile())
            f.deleteFile();
}

void MidiFileRecorder::makeStorageResident() noexcept
{
    for (auto& run : runs)
    {
        // A run that is closed or being built belongs to the message thread: it was made
        // resident before it was recorded into, and touching it now would race the build.
        int expected = Run::idle;
        const bool borrowed = run->state.compare_exchange_strong (expected, Run::building);

        if (! borrowed && expected != Run::inUse)
            continue;

        run->events.makeStorageResident();
        ResidentMemory::touch (run->closingNotes.get(), (size_t) maxClosingNotes * sizeof (ClosingNote));

        if (borrowed)
            run->state = Run::idle;
    }

    ResidentMemory::touch (lastNoteEvent.get(), (size_t) maxClosingNotes * sizeof (int));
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
    return juce::jmin (current->events.getCapacity() / 4, 16 * 128 + 2);
}

//==============================================================================
void MidiFileRecorder::claimStorage() noexcept
{
    if (current->state.load() == Run::inUse)
        return;

    // The storage of the last run first (its pages are warm), unless the message thread is
    // building its file: then the other one. A closed run that is not being built yet is
    // taken back: its recording is replaced by this one and would never be offered.
    for (auto* candidate : { current, runs[0].get() == current ? runs[1].get() : runs[0].get() })
    {
        for (const int from : { (int) Run::idle, (int) Run::closed })
        {
            int expected = from;

            if (candidate->state.compare_exchange_strong (expected, Run::inUse))
            {
                current = candidate;
                return;
            }
        }
    }

    // Only one storage is ever being built, so the other one is always free or closed.
    jassertfalse;
}

void MidiFileRecorder::restart() noexcept
{
    // The number first: a file finished after this belongs to an older recording.
    ++recordingNumber;
    isRecording = false;
    isFinalized = false;
    isWritten = false;

    for (auto& c : noteCounters)
        c.store (0);

    claimStorage();
    current->events.clear();
    current->numClosingNotes = 0;
    tickOffset = 0;
    lastTick = 0;
    numerator = 4;
    denominator = 4;
    gridShift = 0.0;
    noteOnCount = 0;
    noteOffCount = 0;
    storageFull = false;

    post (resetMessage);
}

void MidiFileRecorder::reset (int)
{
    restart();
    releaseReplacedFile();
}

void MidiFileRecorder::startRecording (bool shouldFollowHost, int newNumerator, int newDenominator)
{
    restart();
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

    auto& events = current->events;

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

void MidiFileRecorder::storeNoteOff (int channel, int note, double lead)
{
    const bool noteIsCounted = note >= 0 && note < 128;

    if (storageFull && ! (noteIsCounted && noteCounters[(size_t) note].load() > 0))
        return;

    const double time = juce::jmax (0.0, (double) getPosition() - lead - gridShift);
    const auto message = juce::MidiMessage (0x80 | (juce::jlimit (1, 16, channel) - 1), note & 0x7f, 0, time);

    if (! current->events.addEvent (message))
        return;

    if (noteIsCounted)
    {
        auto& counter = noteCounters[(size_t) note];
        counter.store (juce::jmax (0, counter.load() - 1));
    }

    post (noteChangeMessage);
}

void MidiFileRecorder::addNoteOff (int channel, int note, double lead)
{
    ++noteOffCount;

    if (isRecording && lastTick >= 0)
        storeNoteOff (channel, note, lead);
}

void MidiFileRecorder::addMessage (const juce::MidiMessage& message)
{
    // Only short channel messages are kept (copying a longer one would allocate).
    if (! isRecording || lastTick < 0 || message.getRawDataSize() > 3)
        return;

    auto& events = current->events;

    if (events.getNumEvents() >= events.getCapacity() - noteOffReserve())
    {
        storageFull = true;
        return;
    }

    if (events.addEvent (message.withTimeStamp (juce::jmax (0.0, (double) getPosition() - gridShift))))
        post (eventAddedMessage);
}

//==============================================================================
namespace
{
bool isNoteOnEvent (const MidiFileRecorder::EventList::Event& e) noexcept
{
    return e.size == 3 && (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] != 0;
}

bool isNoteOffEvent (const MidiFileRecorder::EventList::Event& e) noexcept
{
    return e.size == 3 && ((e.bytes[0] & 0xf0) == 0x80 || ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] == 0));
}

int noteKey (const MidiFileRecorder::EventList::Event& e) noexcept
{
    return (e.bytes[0] & 0x0f) * 256 + e.bytes[1];
}
}

void MidiFileRecorder::closeOpenNotes() noexcept
{
    // A note-on is open when no note-off of its channel and note follows it; a later note-on
    // of the same channel and note ends it (the pairing of the finished file). So the open
    // ones are those that are the last note event of their channel and note.
    const auto& events = current->events;
    std::fill (lastNoteEvent.get(), lastNoteEvent.get() + maxClosingNotes, -1);

    for (int i = 0; i < events.getNumEvents(); ++i)
    {
        const auto& e = events[i];

        if (isNoteOnEvent (e))
            lastNoteEvent[(size_t) noteKey (e)] = i;
        else if (isNoteOffEvent (e))
            lastNoteEvent[(size_t) noteKey (e)] = -1;
    }

    // Latest first, each ended at the current position.
    current->closingTime = juce::jmax (0.0, (double) getPosition() - gridShift);

    for (int i = events.getNumEvents(); --i >= 0;)
    {
        const auto& e = events[i];

        if (! isNoteOnEvent (e) || lastNoteEvent[(size_t) noteKey (e)] != i)
            continue;

        ++noteOffCount;

        if (lastTick < 0)
            continue;

        const int note = e.bytes[1];

        if (note < 128)
        {
            auto& counter = noteCounters[(size_t) note];
            counter.store (juce::jmax (0, counter.load() - 1));
        }

        current->closingNotes[(size_t) current->numClosingNotes++] = { (juce::uint8) ((e.bytes[0] & 0x0f) + 1), (juce::uint8) note };
        post (noteChangeMessage);
    }
}

bool MidiFileRecorder::closeRun() noexcept
{
    if (! isRecording)
        return false;

    closeOpenNotes();
    isRecording = false;

    auto& run = *current;
    run.number = recordingNumber.load();
    run.followsHost = followsHost;
    run.numerator = numerator;
    run.denominator = denominator;
    run.position = getPosition();
    run.state.store (Run::closed);
    return true;
}

void MidiFileRecorder::finishClosedRun()
{
    for (auto& run : runs)
    {
        int expected = Run::closed;

        if (! run->state.compare_exchange_strong (expected, Run::building))
            continue;

        auto file = buildFile (*run);
        const auto number = run->number;
        run->state.store (Run::idle);

        // Offered only while no newer run has begun; the file it replaces goes here.
        if (recordingNumber.load() == number)
        {
            std::swap (midiFile, file);
            filePath = {};
            fileNumber = number;
            isFinalized = true;

            // A run that began meanwhile is not offered the file (the audio thread clears
            // the flag after counting the new recording, so one of the two clears it).
            if (recordingNumber.load() != number)
                isFinalized = false;
            else
                post (finalizeMessage);
        }
    }

    releaseReplacedFile();
}

void MidiFileRecorder::releaseReplacedFile()
{
    if (fileNumber == recordingNumber.load())
        return;

    if (midiFile.getNumTracks() > 0)
    {
        juce::MidiFile empty;
        empty.setTicksPerQuarterNote (fileTicksPerQuarter);
        std::swap (midiFile, empty);
    }

    filePath = {};
}

void MidiFileRecorder::finalize (bool)
{
    if (closeRun())
        finishClosedRun();
}

//==============================================================================
juce::MidiFile MidiFileRecorder::buildFile (const Run& run) const
{
    auto sequence = run.events.toSequence();

    // 1. The notes that were still open end at the position where the run closed. This is
    //    not left to equal note-on and note-off counts: the note-off of a note that began
    //    before the run would balance a note held at the stop and leave it without an end.
    {
        sequence.sort();
        sequence = MidiTools::withMatchedPairs (std::move (sequence));

        for (int i = 0; i < run.numClosingNotes; ++i)
        {
            const auto& n = run.closingNotes[(size_t) i];
            sequence.addEvent (juce::MidiMessage (0x80 | (juce::jlimit (1, 16, (int) n.channel) - 1), n.note & 0x7f, 0,
                                                  run.closingTime));
        }

        sequence = MidiTools::withMatchedPairs (std::move (sequence));
    }

    // 2. A host run that stopped less than a quarter note after a bar line ends at that line.
    if (run.followsHost)
    {
        const auto ticksPerBar = (juce::int64) (fileTicksPerQuarter * run.numerator * (4.0 / run.denominator));

        if (ticksPerBar > 0)
        {
            const auto position = run.position;
            const auto bars = position / ticksPerBar;
            const auto rest = position % ticksPerBar;

            if (bars > 0 && rest < fileTicksPerQuarter)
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

    // 3. Drop very short notes; note-offs one tick after a sixteenth line go back onto it.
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

    // 4. One track per channel, or one named track.
    juce::MidiFile file;
    file.setTicksPerQuarterNote (fileTicksPerQuarter);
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
            file.addTrack (track);
        }
    }
    else
    {
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, trackName).withTimeStamp (0.0));
        file.addTrack (sequence);
    }

    return file;
}
