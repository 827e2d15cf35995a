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
    virtual void newTickHasHappened (juce::int64 tick, juce::int64 tickCount, bool isPlaying,
                                     juce::MidiBuffer* output, double samplePosition, int unused,
                                     juce::Array<juce::MidiMessage>& messages) = 0;

    // The ticks went back (a loop restart of the host); called before the first tick after it.
    virtual void loopRestartHasHappened() = 0;
};

// The clock of the preset generator: takes its ticks of 1/96 quarter note from the reading
// of the host's transport (the host's position while it plays, a sample clock otherwise),
// asks its subscribers for the messages of every tick, writes them into the block's MIDI
// output at the tick's sample and feeds them to the preview synthesiser. Where the host
// stops or jumps, what the subscribers sound ends at the call's first sample.
//
// Everything except construction and addClockTickSubscriber runs on the audio thread;
// processBlock allocates nothing once the output buffer has grown to the block's needs.
class ClockTickManager
{
public:
    ClockTickManager (double sampleRate, double bpm, int numerator, int denominator, int ticksPerQuarter,
                      SynthAudioSource* synth, int hostType);

    void addClockTickSubscriber (ClockTickSubscriber* subscriber);
    void prepare (double newSampleRate, int samplesPerBlock);
    void releaseResources();

    // Takes the host's position for the next block. hostGavePosition false: the host
    // gave none, so the clock sees a stopped host at 120 bpm.
    void takeHostPosition (const juce::AudioPlayHead::CurrentPositionInfo& info, bool hostGavePosition = true);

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
    juce::int64 previousTick = -1;
    juce::int64 tickCount = 0;
    SynthAudioSource* synth = nullptr;
    int hostType = 0;
    juce::Array<ClockTickSubscriber*> subscribers;
    // Runs in every block before the synthesiser renders (set before the first block).
    ClockBlockHook* blockHook = nullptr;

    // Room for the messages of one tick; a subscriber leaves out what would not fit.
    static constexpr int maxMessagesPerTick = 2048;

private:
    void deliverTick (int samplePosition, bool isPlaying, juce::MidiBuffer& output);
    // What the subscribers sound ends at samplePosition: a tick that does not play.
    void releaseAt (int samplePosition, juce::MidiBuffer& output);

    juce::AudioPlayHead::CurrentPositionInfo hostCall;
    juce::MidiBuffer outputBuffer;
    juce::Array<juce::MidiMessage> tickMessages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClockTickManager)
};
