/*
 * Measures the block thread across runs that start and stop while blocks keep coming, in cycles of
 * 100 blocks: two warm-up cycles, then 40 measured ones. Each row is printed with the block
 * thread's allocations, frees and page faults. One test moves the host's transport through the
 * driver's play head. The other keeps the host stopped and sends a chord after the model's
 * injected clock has jumped past a silence. In both, the after function at the last block of each
 * cycle waits, untimed, until the message thread has finalized the recording before the next cycle
 * begins.
 */
#include "RunStartStopBench.h"
#include "BenchProcessor.h"
#include "BenchSettings.h"
#include "ProcessorDriver.h"
#include "ReportTable.h"

#include "core/MidiFileRecorder.h"
#include "core/PluginProcessor.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace runstartstopbench
{
namespace
{
constexpr int cycleBlocks = 100;
constexpr int heldBlocks = 50;
constexpr int measuredCycles = 40;
constexpr int warmUpCycles = 2;
const int chord[] = { 60, 64, 67, 71 };

// Waits on the block thread, outside the measured blocks, until the message thread has
// finished the recording of the run that ended (a host's pause between two takes).
void waitUntilFinalized (const MidiFileRecorder& recorder)
{
    // Polls in 1 ms steps for at most about 5 seconds, then returns regardless; printFigures
    // reports whether the last recording did finalize.
    for (int i = 0; i < 5000 && ! recorder.isFinalized.load(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

void printFigures (const ReportTable& table, const char* name, const BlockTimer::Figures& figures,
                   const MidiFileRecorder& recorder, int runs)
{
    table.printRow (name, figures);
    table.printNote ("   block thread in %d blocks with %d runs started and ended: %zu allocations, %zu frees, "
                     "%lld page faults; last recording %s",
                     figures.blocks, runs, figures.allocations, figures.frees, figures.pageFaults,
                     recorder.isFinalized.load() ? "finalized" : "not finalized");
}
}

void runTransportStartStop (const ReportTable& table)
{
    auto processor = benchprocessor::create();
    auto& recorder = *processor->pluginModel.midiFileRecorder;
    // The input function needs the driver's play head but is built before the driver exists, so it
    // reaches the play head through a pointer that is set right after construction and before run.
    ProcessorDriver* driverPointer = nullptr;

    ProcessorDriver driver (*processor, [&driverPointer] (int block, juce::MidiBuffer& input)
    {
        auto& playHead = driverPointer->getPlayHead();
        // Blocks 0, 100, 200 and so on start a cycle; block 50 of each stops the transport, and no
        // note-off is ever sent.
        const int inCycle = block % cycleBlocks;

        if (inCycle == 0)
        {
            // The host starts from the beginning, and the chord is struck with it.
            playHead.samplePosition = 0;
            playHead.playing = true;

            for (int note : chord)
                input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        }
        else if (inCycle == heldBlocks)
        {
            playHead.playing = false;
        }
    });
    driverPointer = &driver;

    const auto result = driver.run (measuredCycles * cycleBlocks, [&recorder] (int block, bool)
    {
        // The last block of each cycle: 99, 199 and so on.
        if (block % cycleBlocks == cycleBlocks - 1)
            waitUntilFinalized (recorder);
    }, warmUpCycles * cycleBlocks);

    printFigures (table, "transport start and stop every 100 blocks", result.figures, recorder, measuredCycles);
}

void runFreeRunningStart (const ReportTable& table)
{
    auto processor = benchprocessor::create();
    auto& model = processor->pluginModel;
    auto& recorder = *model.midiFileRecorder;

    // The model's clock follows the blocks, and jumps over the silence between two chords.
    std::atomic<double> nowMs { 0.0 };
    // The model reads its time from this atomic, which the block thread advances and the message
    // thread's timer call reads.
    model.clock = [&nowMs] { return nowMs.load(); };
    std::atomic<int> timerCalls { 0 };

    ProcessorDriver* driverPointer = nullptr;
    ProcessorDriver driver (*processor, [&driverPointer, &nowMs] (int block, juce::MidiBuffer& input)
    {
        // The host stays stopped in every block, so only the notes can start a run.
        driverPointer->getPlayHead().playing = false;
        // Advances by one block's duration in milliseconds for every block.
        nowMs = nowMs.load() + bench::blockSeconds * 1000.0;
        const int inCycle = block % cycleBlocks;

        if (inCycle == 0)
            for (int note : chord)
                input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        else if (inCycle == heldBlocks)
            for (int note : chord)
                input.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), 0);
    });
    driverPointer = &driver;

    const auto result = driver.run (measuredCycles * cycleBlocks, [&] (int block, bool)
    {
        if (block % cycleBlocks != cycleBlocks - 1)
            return;

        // Silence long enough for the model's timer to end the run, which it does on the
        // message thread.
        nowMs = nowMs.load() + 2000.0;
        // The count before posting, so the wait below ends only once this call, not an earlier
        // one, has run.
        const int calls = timerCalls.load();
        juce::MessageManager::callAsync ([&model, &timerCalls]
        {
            model.timerCallback();
            ++timerCalls;
        });

        // Polls for up to about 5 seconds for the timer call to run.
        for (int i = 0; i < 5000 && timerCalls.load() == calls; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        waitUntilFinalized (recorder);
    }, warmUpCycles * cycleBlocks);

    printFigures (table, "free-running start every 100 blocks", result.figures, recorder, measuredCycles);
    // The clock captures the local nowMs, so it is cleared before that variable goes out of scope.
    model.clock = nullptr;
}
}
