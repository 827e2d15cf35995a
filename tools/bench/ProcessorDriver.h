#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

#include "BenchPlayHead.h"
#include "BlockThread.h"

// Plays a processor as a host does: prepared on the message thread, then block after block
// with that block's MIDI input, each inside the processor's callback lock, the transport
// moving on by one block each time. Released again when the driver goes.
class ProcessorDriver
{
public:
    // Adds the MIDI input of block number `block` to the empty buffer.
    using InputFn = std::function<void (int block, juce::MidiBuffer& input)>;

    struct Result
    {
        BlockTimer::Figures figures;
        double midiOutPerBlock = 0.0;
    };

    ProcessorDriver (juce::AudioProcessor& processor, InputFn input);
    ~ProcessorDriver();

    // Audio thread.
    void processBlock (int block);
    // The MIDI output of the last block.
    const juce::MidiBuffer& output() const noexcept { return midi; }
    // Adds the last block's output to the count when the block was recorded.
    void countOutput (bool recorded) noexcept;
    double midiOutPerBlock() const noexcept;
    // The host's transport (audio thread, in the input function: stopped, or moved back).
    BenchPlayHead& getPlayHead() noexcept { return playHead; }
    // Wall seconds the last block waited to take the callback lock.
    double lastLockWait() const noexcept { return lockWait; }

    // warmUpBlocks (the benchmark's by default) and then measuredBlocks on a thread of their
    // own; after, when given, runs after each block (untimed), when output() holds its MIDI.
    Result run (int measuredBlocks, BlockThread::AfterFn after = {}, int warmUpBlocks = -1);

private:
    juce::AudioProcessor& processor;
    InputFn input;
    BenchPlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    double lockWait = 0.0;
    long long midiOut = 0;
    int recordedBlocks = 0;
};
