#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/ClockBlockHook.h"
#include "core/TransportReader.h"

class SynthAudioSource;

// Receives the ticks of the generator's clock.
class ClockTickSubscriber
{
public:
    virtual ~ClockTickSubscriber() = default;

    // Called on the audio thread for every tick. Appends the messages to play at this
    // tick to `messages`, which the clock passes in empty; its storage is reserved once,
    // so appending a few short messages does not allocate. The clock passes -1000 as `unused`.
    // While the host plays, `tickCount` is the tick's distance from the first tick of its
    // run or loop pass (0 there), which follows the host's position where it moves a little;
    // a tick that does not play (isPlaying false) ends what sounds.
    virtual void newTickHasHappened (juce::int64 tick, juce::int64 tickCount, bool isPlaying,
                                     juce::MidiBuffer* output, double samplePosition, int unused,
                                     juce::Array<juce::MidiMessage>& messages) = 0;

    // The ticks went back (a loop restart of the host); called before the first tick after it.
    virtual void loopRestartHasHappened() = 0;
};

// The clock of the preset generator: walks the plan that the reader of the host's transport
// makes of each call (ticks of 1/96 quarter note from the host's position while it plays, a
// sample clock otherwise), asks its subscribers for the messages of every tick, writes them
// into the block's MIDI output at the tick's sample and feeds them to the preview
// synthesiser. What the subscribers sound ends where the host stops, jumps or moves (at the
// call's first sample) and where its loop wraps.
//
// Everything except construction and addClockTickSubscriber runs on the audio thread;
// processBlock allocates nothing once the output buffer has grown to the block's needs.
class ClockTickManager
{
public:
    ClockTickManager (double sampleRate, double bpm, int ticksPerQuarter, SynthAudioSource* synth, int hostType);

    void addClockTickSubscriber (ClockTickSubscriber* subscriber);
    void prepare (double newSampleRate, int samplesPerBlock);
    void releaseResources();

    // Takes the host's position for the next block; none: the clock sees a stopped host at 120 bpm.
    void takeHostPosition (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position);

    // Processes one block and returns its MIDI output (valid until the next call).
    // The input buffer is emptied.
    juce::MidiBuffer& processBlock (int numSamples, juce::MidiBuffer& input, juce::AudioBuffer<float>& audio);

    // Delivers one tick to every subscriber and writes their messages at samplePosition.
    void newTickHasHappened (juce::int64 tick, juce::int64 tickCount, bool isPlaying,
                             juce::MidiBuffer* output, double samplePosition);

    // Writes messages into output at samplePosition and feeds them to the preview synthesiser.
    void emit (const juce::Array<juce::MidiMessage>& messages, juce::MidiBuffer* output, double samplePosition);

    // Time stamp for the preview synthesiser's MIDI collector, in seconds of the
    // high-resolution clock: now plus the message's offset within the block.
    static double collectorTimeStamp (double nowMs, double samplePosition, double sampleRate) noexcept;

    bool isLogic() const noexcept;
    bool isReaper() const noexcept;

    //==============================================================================
    // The host's transport as this clock reads it: its position, tempo and ticks. For Logic
    // the ticks follow the sample clock after a run's first quarter note.
    TransportReader transport;
    SynthAudioSource* synth = nullptr;
    int hostType = 0;
    juce::Array<ClockTickSubscriber*> subscribers;
    // Runs in every block before the synthesiser renders (set before the first block).
    ClockBlockHook* blockHook = nullptr;

    // Room for the messages of one tick; a subscriber leaves out what would not fit.
    static constexpr int maxMessagesPerTick = 2048;
    // Room for a block's output, in bytes.
    static constexpr int outputBytes = 32768;

private:
    void deliverTick (const TransportReader::Step& step, bool isPlaying, juce::MidiBuffer& output);
    // What the subscribers sound ends at samplePosition: a tick that does not play.
    void releaseAt (int samplePosition, juce::MidiBuffer& output);

    juce::Optional<juce::AudioPlayHead::PositionInfo> hostCall;
    // The last tick delivered, and the first of its run or pass (the next tick delivered
    // is the first while `passStarts`).
    juce::int64 lastTick = -1;
    juce::int64 passFirstTick = 0;
    bool passStarts = true;
    juce::MidiBuffer outputBuffer;
    juce::Array<juce::MidiMessage> tickMessages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClockTickManager)
};
