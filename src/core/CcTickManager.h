#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <array>

class MidiFileRecorder;
namespace juce { class MidiMessageCollector; }

// One pitch bend of the step effect "p": bends the pitch of a MIDI channel over a few
// steps along a curve and ends on the centre value.
struct PitchBendJob
{
    int channel = 1;
    int state = -1;          // -1: queued by a sequencer (every job is)
    double amount = 0.0;     // effect amount / 100; 1.0 spans the whole bend range
    double increment = 0.0;  // progress per tick
    int curve = 0;           // 2 logistic, 3 and 4 power curves, else linear
    int direction = 0;       // 1 down from top, 2 up from bottom, 3 up and back, 4 down and back,
                             // 5 down from centre, 6 up from centre, else none
    double progress = 0.0;   // the job ends when this exceeds 1.0
};

// The running pitch-bend jobs of the step effects, and the channels whose pitch bend
// must go back to the centre after a reset.
//
// Jobs live in fixed storage: at most maxJobs run at once (a sequencer reuses the job of
// its channel, so one per channel is the usual count); a job that finds no room is not
// started. Runs on the audio thread; reset may also be called by the message thread
// under the model's callback lock.
class CcTickManager
{
public:
    static constexpr int maxJobs = 32;

    explicit CcTickManager (int ticksPerQuarter = 96);
    ~CcTickManager();

    // Makes the job lists' storage resident and final, so that the audio thread neither
    // faults nor reallocates in them (called while no block runs).
    void makeStorageResident();

    // Drops every job; the channels of the queued jobs get a centre pitch bend at the
    // next processed tick.
    void reset();

    // The queued job of a channel, to be restarted in place; null when there is none.
    PitchBendJob* findQueuedJobForChannel (int channel) noexcept;
    // A new job with progress 0 at the end of the job list; null when all are in use.
    PitchBendJob* addJob() noexcept;

    // One tick of every job: writes the pitch bends into out at pos, offers them to the
    // recorder and queues them in the preview synthesiser's collector (both may be null).
    // nowMs: milliseconds of the high-resolution clock; below 0 reads the clock.
    void processTick (juce::MidiBuffer& out, int pos, MidiFileRecorder* recorder,
                      juce::MidiMessageCollector* collector, double sampleRate, double nowMs = -1.0);

    // The pitch-bend value (0 to 16383) that a job sends at its current progress.
    static int computeValue (const PitchBendJob& job) noexcept;
    // The status byte 0xE0 with the channel nibble (channels above 16 give 15, below 1 give 0).
    static juce::uint8 pitchBendStatus (int channel) noexcept;

    int ticksPerQuarter = 96;
    bool resetPending = false;
    juce::Array<int> channelsToRecentre;
    // Running jobs in creation order (storage kept after removals).
    juce::Array<PitchBendJob*, juce::DummyCriticalSection, maxJobs> jobs;

private:
    std::array<PitchBendJob, maxJobs> storage {};
    juce::Array<PitchBendJob*, juce::DummyCriticalSection, maxJobs> freeJobs;
    juce::Array<PitchBendJob*> finishedJobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CcTickManager)
};
