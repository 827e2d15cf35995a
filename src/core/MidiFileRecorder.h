#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/ModelMessages.h"

// Records what the plug-in generates during one run (host playback, an offline render
// or a free-running run) and turns it into a MIDI file of 96 ticks per quarter note
// that the drag area offers to the host.
//
// Threads: startRecording, tickHasHappened, addNoteOn, addNoteOff, addMessage and closeRun
// run on the audio thread (or the generator's render thread); they neither allocate, free
// nor lock: a run records into one of two storages reserved at construction, and messages
// go through the poster. closeRun ends the run in its storage; finishClosedRun, on the
// message thread (or wherever allocating is allowed), builds the juce::MidiFile from it and
// releases the file of a recording that a new run replaced. A run that starts while the
// last one is being built records into the other storage. finalize does both at once (the
// render thread after an offline render, the message thread on a free-running stop).
// The message thread may read the flags and noteCounters at any time; midiFile, filePath
// and temporaryFiles belong to the thread that finishes the runs (the message thread):
// the audio thread never touches them. Only whoever checks isWritten (under the model's
// callback lock) may take filePath as the current recording's file.
class MidiFileRecorder : public juce::ActionBroadcaster
{
public:
    static constexpr const char* noteChangeMessage = "noteChange";
    static constexpr const char* resetMessage = "midiFileRecorderReset";
    static constexpr const char* eventAddedMessage = "addMessage";
    static constexpr const char* finalizeMessage = "midiFileRecorderFinalize";
    // Sends one of the recorder's messages to its listeners from whatever thread records.
    // Empty: the recorder sends them itself with sendActionMessage (message thread only).
    using MessagePoster = std::function<void (juce::ActionBroadcaster&, ModelMessage)>;

    // Recorded events, sorted by time, in storage of a fixed capacity. Times are ticks
    // counted from the start of the run. Only channel messages of up to three bytes are
    // kept.
    class EventList
    {
    public:
        // Left unset until stored (no initialisers): constructing the list writes none of
        // its storage (a render context's list is touched only as far as it is used).
        struct Event
        {
            double time;
            juce::uint8 bytes[3];
            juce::uint8 size;

            juce::MidiMessage toMessage() const { return juce::MidiMessage (bytes, (int) size, time); }
        };

        explicit EventList (int capacity);

        // Inserts the message at its time stamp plus timeAdjustment, after every event
        // whose time is at or below that time. False (and nothing stored) when the list is
        // full or the message is not a channel message of up to three bytes.
        bool addEvent (const juce::MidiMessage& message, double timeAdjustment = 0.0) noexcept;

        int getNumEvents() const noexcept { return numEvents; }
        int getCapacity() const noexcept { return capacity; }
        const Event& operator[] (int index) const noexcept { return storage[(size_t) index]; }
        void clear() noexcept { numEvents = 0; }
        // Writes every page of the storage, leaving the events as they are, so that
        // adding events takes no page fault.
        void makeStorageResident() noexcept;

        // A copy as a MIDI message sequence (allocates).
        juce::MidiMessageSequence toSequence() const;

    private:
        std::unique_ptr<Event[]> storage;
        int capacity = 0;
        int numEvents = 0;
    };

    static constexpr int defaultCapacity = 1 << 17;

    explicit MidiFileRecorder (MessagePoster poster, int capacity = defaultCapacity);
    ~MidiFileRecorder() override;

    // Clears the recording, and releases its file (message thread).
    void reset (int unused = 0);
    // Begins a run (audio thread): the file of the recording before stays where it is,
    // no longer offered, until finishClosedRun releases it.
    void startRecording (bool followsHost, int numerator, int denominator);
    void tickHasHappened (juce::int64 tick, int numerator, int denominator);
    void addNoteOn (int channel, int note, int velocity, double lead);
    void addNoteOff (int channel, int note, double lead);
    void addMessage (const juce::MidiMessage& message);
    // Ends the run (audio thread): the notes still open get their note-offs at the current
    // position, and the run waits in its storage for finishClosedRun. False when no run
    // was being recorded.
    bool closeRun() noexcept;
    // Builds the file of a closed run and offers it, unless a newer run began meanwhile;
    // releases the file of a recording that a newer run replaced (message thread).
    void finishClosedRun();
    // closeRun, then finishClosedRun.
    void finalize (bool unused = false);
    // Makes the storages resident before the audio thread records into them (their
    // first writes would otherwise fault, page by page). Called where blocks are prepared,
    // while no block runs.
    void makeStorageResident() noexcept;

    // The events of the run being recorded, or of the run that ended last.
    EventList& events() noexcept { return current->events; }
    const EventList& events() const noexcept { return current->events; }

    // Position of the recording in ticks: the loop passes before this one plus the last tick.
    juce::int64 getPosition() const noexcept { return tickOffset + lastTick; }

    //==============================================================================
    bool followsHost = false;
    int numerator = 4, denominator = 4;
    std::atomic<bool> isRecording { false };
    std::atomic<bool> isFinalized { false };
    std::atomic<bool> isWritten { false };
    // Counts the recordings: a new one begins with every reset. A copy of midiFile made
    // under the callback lock belongs to the recording of the number read with it.
    std::atomic<juce::uint32> recordingNumber { 0 };
    juce::int64 tickOffset = 0;
    juce::int64 lastTick = 0;
    juce::String trackName { "Melody" };
    juce::Array<juce::File> temporaryFiles;
    std::array<std::atomic<int>, 128> noteCounters {};
    juce::String filePath;
    juce::MidiFile midiFile;
    double gridShift = 0.0;
    int noteOnCount = 0;
    int noteOffCount = 0;

private:
    // Note-ons and pitch bends stop being stored this many events before the list is
    // full, so that the notes already recorded still get their note-offs; the note-offs
    // of notes that found no room are dropped with them.
    int noteOffReserve() const noexcept;
    void storeNoteOff (int channel, int note, double lead);
    void post (ModelMessage message);
    // What startRecording and reset share: a new recording in a free storage.
    void restart() noexcept;
    // Takes a storage that nobody else uses for the new run.
    void claimStorage() noexcept;
    // Adds the note-offs of the notes still open to the run's closing list.
    void closeOpenNotes() noexcept;
    void releaseReplacedFile();

    // A note ended by closeRun, with its channel (1 to 16) and note number.
    struct ClosingNote
    {
        juce::uint8 channel, note;
    };

    // One run's storage: its events, the notes it closed, and the run as it ended.
    struct Run
    {
        explicit Run (int capacity);

        EventList events;
        std::unique_ptr<ClosingNote[]> closingNotes;
        int numClosingNotes = 0;
        double closingTime = 0.0;
        juce::uint32 number = 0;
        bool followsHost = false;
        int numerator = 4, denominator = 4;
        juce::int64 position = 0;

        // inUse: the recording thread's (being recorded, or about to be); closed: waiting
        // for finishClosedRun; building: finishClosedRun reads it; idle: nobody's.
        enum State { inUse, closed, building, idle };
        std::atomic<int> state { idle };
    };

    // The file of a closed run, made by the finalizing steps from its events.
    juce::MidiFile buildFile (const Run& run) const;
    static constexpr int maxClosingNotes = 16 * 256;

    MessagePoster poster;
    bool storageFull = false; // a note-on or pitch bend found no room in this run
    std::array<std::unique_ptr<Run>, 2> runs;
    Run* current = nullptr;
    // The last note event of each channel and note number while a run closes (closeRun).
    std::unique_ptr<int[]> lastNoteEvent;
    // The recording whose file midiFile (and filePath) hold.
    juce::uint32 fileNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFileRecorder)
};
