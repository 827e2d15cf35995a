/*
 * Plays a juce::AudioProcessor the way a host would, one block at a time, reusing one audio buffer
 * and one MIDI buffer for every block. The processor writes its MIDI output into the same buffer
 * that held the input. The constructor prepares the processor and the destructor releases it, so a
 * driver must outlive each of its runs. MIDI-out counts add up over all runs of one driver and are
 * never reset.
 */
#include "ProcessorDriver.h"
#include "BenchSettings.h"

ProcessorDriver::ProcessorDriver (juce::AudioProcessor& p, InputFn in)
    : processor (p), input (std::move (in)), audio (2, bench::blockSize)
{
    // A host's buffers have been written before: their pages are resident.
    midi.ensureSize (8192);
    midi.data.insertMultiple (0, 0, 8192);
    midi.clear();

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.0f, audio.getNumSamples());

    // The play head goes on before prepareToPlay and comes off in the destructor, since it is a
    // member that dies with the driver.
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (bench::sampleRate, bench::blockSize);
    processor.prepareToPlay (bench::sampleRate, bench::blockSize);
}

ProcessorDriver::~ProcessorDriver()
{
    processor.releaseResources();
    processor.setPlayHead (nullptr);
}

void ProcessorDriver::processBlock (int block)
{
    // Clears the last block's output, which output() still showed to the after function, before
    // this block's input is added.
    midi.clear();
    if (input)
        input (block, midi);

    {
        // Timed from before the lock is asked for until it is held, so the figure is the wait
        // alone, not processBlock.
        const double asked = BlockTimer::wallSeconds();
        const juce::ScopedLock sl (processor.getCallbackLock());
        lockWait = BlockTimer::wallSeconds() - asked;
        processor.processBlock (audio, midi);
    }

    playHead.samplePosition += bench::blockSize;
}

void ProcessorDriver::countOutput (bool recorded) noexcept
{
    if (! recorded)
        return;

    midiOut += midi.getNumEvents();
    ++recordedBlocks;
}

double ProcessorDriver::midiOutPerBlock() const noexcept
{
    // Zero when no block was recorded; 600 events over 200 recorded blocks give 3.0.
    return recordedBlocks > 0 ? (double) midiOut / (double) recordedBlocks : 0.0;
}

ProcessorDriver::Result ProcessorDriver::run (int measuredBlocks, BlockThread::AfterFn after, int warmUpBlocks)
{
    // A negative warmUpBlocks takes the benchmark's default; after is captured by reference, which
    // holds because thread.run() returns before run does.
    BlockThread thread ([this] (int block) { processBlock (block); },
                        warmUpBlocks >= 0 ? warmUpBlocks : bench::warmUpBlocks, measuredBlocks);
    thread.setAfterBlock ([this, &after] (int block, bool recorded)
    {
        countOutput (recorded);
        if (after)
            after (block, recorded);
    });

    Result result;
    result.figures = thread.run();
    result.midiOutPerBlock = midiOutPerBlock();
    return result;
}
