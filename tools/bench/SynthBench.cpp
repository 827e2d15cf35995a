/*
 * Times the preview synthesiser rendering blocks while a steady chord of twelve notes sounds. When
 * the factory piano installs, it also sets that sound beside FluidSynth rendering the same notes
 * alone. Each timed run gives BlockThread a function that is called once per block: it first lets
 * strikeNotes release and strike the notes again at the start of each restrike period, then
 * renders one block. The thread returns the block figures. run installs the piano into a fresh
 * pair of sound-font folders under the temp directory, measures each sound in its own scope, and
 * deletes the folders at the end.
 */
#include "SynthBench.h"
#include "BenchSettings.h"
#include "BlockThread.h"
#include "FactoryPiano.h"
#include "PlainFluidSynth.h"
#include "ReportTable.h"

#include <vector>

#include "tools/BuildConfig.h"
#include "sound/SynthAudioSource.h"

namespace synthbench
{
namespace
{
constexpr int restrikeEveryBlocks = 86; // about one second: keeps the piano's twelve notes sounding
const int notes[12] = { 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76 };

// Strikes the twelve notes again at the start of every restrike period.
template <typename NoteFn>
void strikeNotes (int block, NoteFn&& sendNote)
{
    // Only blocks 0, 86, 172 and so on strike; every other block returns here at once.
    if (block % restrikeEveryBlocks != 0)
        return;

    for (int note : notes)
    {
        // Block 0 has nothing sounding yet, so it sends only the twelve note-ons. From block 86
        // on, each note is released before it is struck again, which is 24 messages per period.
        if (block > 0)
            sendNote (note, false);
        sendNote (note, true);
    }
}

// The core queues each note message into the collector, stamped now.
BlockTimer::Figures runPreview (SynthAudioSource& synth)
{
    juce::AudioBuffer<float> buffer (2, bench::blockSize);

    BlockThread thread ([&] (int block)
    {
        strikeNotes (block, [&] (int note, bool on)
        {
            auto message = on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                              : juce::MidiMessage::noteOff (1, note, (juce::uint8) 0);
            // The collector is given seconds on the high-resolution millisecond counter, so the
            // message counts as due now.
            message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            synth.midiCollector.addMessageToQueue (message);
        });

        // The one buffer is overwritten every block from sample 0, so the timed blocks allocate
        // nothing for output.
        synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, bench::blockSize));
    }, bench::warmUpBlocks, bench::measuredBlocks);

    return thread.run();
}

BlockTimer::Figures runFluidSynthAlone (const juce::File& font)
{
    PlainFluidSynth fluid (font, bench::sampleRate);
    // Sized once outside the block function, so render writes into the same memory every block.
    std::vector<float> left ((size_t) bench::blockSize), right ((size_t) bench::blockSize);

    BlockThread thread ([&] (int block)
    {
        strikeNotes (block, [&] (int note, bool on)
        {
            if (on)
                fluid.noteOn (note, 100);
            else
                fluid.noteOff (note);
        });

        fluid.render (left.data(), right.data(), bench::blockSize);
    }, bench::warmUpBlocks, bench::measuredBlocks);

    return thread.run();
}
}

void run (const ReportTable& table)
{
    // A child name that does not exist yet, so a folder left by an earlier run is never mixed in.
    auto base = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tonalyx-synth-bench", "", false);
    const SoundFontFolders folders { base.getChildFile ("user"), base.getChildFile ("shared") };
    const auto piano = factorypiano::install (folders.userSoundsFolder(), BuildConfig::current().productIdentity);

    {
        // Its own scope, so this synthesiser is gone before the piano's is made.
        SynthAudioSource synth (folders);
        synth.prepareToPlay (bench::blockSize, bench::sampleRate);
        synth.setSoundNumber (2);
        table.printRow ("sine, 12 voices", runPreview (synth));
    }

    // install gives back a file that does not exist when the factory content has no piano; then
    // only the sine row is printed.
    if (piano.existsAsFile())
    {
        SynthAudioSource synth (folders);
        synth.prepareToPlay (bench::blockSize, bench::sampleRate);
        synth.setSoundNumber (3);
        const auto preview = runPreview (synth);
        const auto floor = runFluidSynthAlone (piano);
        table.printRow ("sound font \"Grand Piano\", 12 notes", preview);
        table.printRow ("floor: FluidSynth write_float, same notes", floor);
        table.printRatio ("   ratio to FluidSynth floor", preview, floor);
    }
    else
    {
        table.printNote ("the embedded factory content has no piano: sound-font figures skipped");
    }

    // Removes the installed piano along with both folders.
    base.deleteRecursively();
}
}
