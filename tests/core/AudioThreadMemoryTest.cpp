// What the audio thread meets in a new instance: memory already resident, and no
// allocation when a new sound font starts.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginProcessor.h"
#include "generator/GeneratorMidiPlayer.h"
#include "generator/GeneratorModel.h"
#include "harmony/InputTransformer.h"
#include "harmony/NoteArray.h"
#include "harmony/ScaleModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/BindingRace.h"
#include "sound/OneThreadRegions.h"
#include "sound/RegionsCopies.h"
#include "sound/SoundTestFixture.h"
#include "sound/SynthAudioSource.h"
#include "support/AudioThreadStandIn.h"
#include "support/BusyPage.h"
#include "support/EveryPatternPlaying.h"
#include "support/HostBuffers.h"
#include "support/HostRunner.h"
#include "support/ManualPlayHead.h"
#include "tools/Tools.h"

#include <malloc.h>
#include <memory>
#include <thread>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// A host's side of one instance: its buffers (written before, as a host's are) and its
// transport, playing from bar 1.
struct HostedInstance
{
    explicit HostedInstance (const BuildConfig& config = BuildConfig::current())
        : processor (std::make_unique<ArdentixAudioProcessor> (config)), audio (2, blockSize)
    {
        auto& model = processor->pluginModel;
        model.synthAudioSource->setSoundNumber (0);

        testenv::playEveryPattern (model);

        testenv::prepareHostBuffers (midi, audio);
        processor->setPlayHead (&playHead);
    }

    // The host's preparation, on the calling thread.
    void prepare()
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // Blocks as the host's audio thread runs them; a four-note chord is held from the first,
    // or the events of `input` (timed in quarter notes) are played.
    void runBlocks (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b, ++blocksRun)
        {
            midi.clear();

            if (input != nullptr)
            {
                const double blockEnd = playHead.ppq + blockQuarters;

                for (; nextInputEvent < input->getNumEvents(); ++nextInputEvent)
                {
                    const auto& m = input->getEventPointer (nextInputEvent)->message;
                    if (m.getTimeStamp() >= blockEnd)
                        break;

                    const auto offset = (int) ((m.getTimeStamp() - playHead.ppq) / blockQuarters * blockSize);
                    midi.addEvent (m, juce::jlimit (0, blockSize - 1, offset));
                }
            }
            else if (blocksRun == 0)
            {
                for (int note : { 60, 64, 67, 71 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            }

            {
                const juce::ScopedLock sl (processor->getCallbackLock());
                processor->processBlock (audio, midi);
            }

            playHead.ppq += blockQuarters;
        }
    }

    static constexpr double blockQuarters = blockSize * 120.0 / (sampleRate * 60.0);

    std::unique_ptr<ArdentixAudioProcessor> processor;
    testenv::ManualPlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int blocksRun = 0;
    const juce::MidiMessageSequence* input = nullptr;
    int nextInputEvent = 0;
};
}

// A new instance, prepared on the host's thread, neither takes a page fault nor allocates
// in its blocks on the audio thread: everything they write (the recorder's events, the
// MIDI buffers, the sequencers' storage) was made resident, and given its final size, by
// the preparation.
TEST (AudioThreadMemory, AFreshPreparedInstanceNeitherFaultsNorAllocatesInItsBlocks)
{
    // A sanitizer's runtime allocates and maps memory of its own beside every access.
    if (! allocations::isAvailable())
        GTEST_SKIP() << "not measured in a build with a sanitizer";

    testenv::AudioThreadStandIn audioThread;

    // The audio thread has played an instance before: its stack and the code are resident.
    {
        HostedInstance earlier;
        earlier.prepare();
        audioThread.run ([&] { earlier.runBlocks (400); });
    }

    // What was given back goes back to the system, as in a host loading its first
    // instance: nothing of the new one is resident by chance.
    malloc_trim (0);
    HostedInstance fresh;
    fresh.prepare();

    constexpr int numBlocks = 3000;
    long long faults = -1;
    std::size_t allocated = 0;
    audioThread.run ([&]
    {
        allocations::startCounting();
        const auto before = testenv::AudioThreadStandIn::threadPageFaults();
        fresh.runBlocks (numBlocks);
        faults = testenv::AudioThreadStandIn::threadPageFaults() - before;
        allocated = allocations::stopCounting();
    });

    const auto& recorder = *fresh.processor->pluginModel.midiFileRecorder;
    ASSERT_TRUE (recorder.isRecording.load());
    // Enough recorded to reach far into the recorder's storage.
    ASSERT_GT (recorder.events().getNumEvents(), 4 * 4096 / (int) sizeof (MidiFileRecorder::EventList::Event));
    EXPECT_EQ (faults, 0) << "page faults in " << numBlocks << " blocks";
    EXPECT_EQ (allocated, 0u) << "allocations in " << numBlocks << " blocks";
}

// A sound font's new synthesiser renders its first block on the thread that loaded it:
// the audio thread's first blocks with it allocate nothing.
TEST (AudioThreadMemory, ANewSoundFontsFirstBlocksAllocateNothing)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    soundtest::TempBaseFolders base;
    soundtest::writeSineFont (base.userSounds().getChildFile ("First.sf2"));
    soundtest::writeSineFont (base.userSounds().getChildFile ("Second.sf2"));
    SynthAudioSource synth (base.folders());
    synth.prepareToPlay (blockSize, sampleRate);
    synth.soundName = "First";
    synth.setUsingSoundFontSound();

    testenv::AudioThreadStandIn audioThread;
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto renderBlocks = [&] (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
            synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSize));
    };

    // The first font plays on the audio thread for a while.
    soundtest::queue (synth, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    audioThread.run ([&] { renderBlocks (50); });

    // A new font loads on this thread between two blocks, and a note is struck with it.
    const auto* first = synth.soundfontSource.getCurrentSynth();
    synth.soundName = "Second";
    synth.setUsingSoundFontSound();
    ASSERT_NE (synth.soundfontSource.getCurrentSynth(), nullptr);
    ASSERT_NE (synth.soundfontSource.getCurrentSynth(), first);
    soundtest::queue (synth, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100));

    std::size_t allocated = 0;
    float level = 0.0f;
    audioThread.run ([&]
    {
        allocations::startCounting();
        renderBlocks (20);
        allocated = allocations::stopCounting();
        level = buffer.getMagnitude (0, 0, blockSize);
    });

    EXPECT_GT (level, 0.0f) << "the new font sounds";
    EXPECT_EQ (allocated, 0u);
}

namespace
{
// The heap calls that one job makes on its thread.
struct HeapCalls
{
    std::size_t allocations = 0, frees = 0;

    template <typename Job>
    static HeapCalls countOn (testenv::AudioThreadStandIn& thread, Job&& job)
    {
        HeapCalls calls;
        thread.run ([&]
        {
            allocations::startCounting();
            job();
            calls.allocations = allocations::stopCounting();
            calls.frees = allocations::countedFrees();
        });
        return calls;
    }
};

struct PreviewSound
{
    const char* name;
    int soundNumber;       // 2 sine, 3 sound font
    const char* fontFile;  // written into the user's sounds folder; null: none
    bool pianoFont;        // the system's piano, else a sine font built here
};

// Eight bars of four-note chords, for the generator's tile preview.
juce::MidiFile chordsFile()
{
    juce::MidiMessageSequence track;

    for (int bar = 0; bar < 8; ++bar)
        for (int note : { 48, 55, 60, 64 })
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note + bar % 3, (juce::uint8) 100), bar * 384.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note + bar % 3, (juce::uint8) 0), bar * 384.0 + 300.0);
        }

    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

const PreviewSound previewSounds[] = {
    { "sine voice", 2, nullptr, false },
    { "sine sound font", 3, "Sine.sf2", false },
    { "piano sound font", 3, "Grand Piano.sf2", true },
};

// The sound's font, if it has one, in the user's sounds folder.
bool writeFont (const PreviewSound& sound, const soundtest::TempBaseFolders& base)
{
    if (sound.fontFile == nullptr)
        return true;

    const auto file = base.userSounds().getChildFile (sound.fontFile);
    return sound.pianoFont ? soundtest::systemPianoFont().copyFileTo (file) : (soundtest::writeSineFont (file), true);
}

void selectSound (SynthAudioSource& synth, const PreviewSound& sound)
{
    synth.prepareToPlay (blockSize, sampleRate);
    synth.soundName = juce::String (sound.fontFile).upToLastOccurrenceOf (".", false, false);
    synth.setSoundNumber (sound.soundNumber);
}

// Blocks from firstBlock on, a chord struck every 43 blocks and released 20 later: the
// loudest sample.
float playChords (SynthAudioSource& synth, juce::AudioBuffer<float>& buffer, int firstBlock, int numBlocks)
{
    float loudest = 0.0f;

    for (int b = firstBlock; b < firstBlock + numBlocks; ++b)
    {
        if (b % 43 == 0)
            for (int note : { 57, 60, 64, 69 })
                soundtest::queue (synth, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));

        if (b % 43 == 20)
            for (int note : { 57, 60, 64, 69 })
                soundtest::queue (synth, juce::MidiMessage::noteOff (1, note));

        synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSize));
        loudest = juce::jmax (loudest, buffer.getMagnitude (0, blockSize));
    }

    return loudest;
}
}

// Every sound of the preview, with FluidSynth's reverb and chorus as the fonts have them,
// on an audio thread that never played before: from its very first block, no block
// allocates or frees, while chords are struck and released.
TEST (AudioThreadMemory, EverySoundPlaysWithoutHeapCallsFromANewThreadsFirstBlock)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    for (const auto& sound : previewSounds)
    {
        SCOPED_TRACE (sound.name);
        soundtest::TempBaseFolders base;
        ASSERT_TRUE (writeFont (sound, base));

        SynthAudioSource synth (base.folders());
        selectSound (synth, sound);
        ASSERT_EQ (synth.soundMode.load(), sound.soundNumber);

        juce::AudioBuffer<float> buffer (2, blockSize);
        float loudest = 0.0f;
        testenv::AudioThreadStandIn audioThread;
        const auto calls = HeapCalls::countOn (audioThread, [&] { loudest = playChords (synth, buffer, 0, 1000); });

        EXPECT_GT (loudest, 0.0f) << "it sounds";
        EXPECT_EQ (calls.allocations, 0u) << "allocations in 1000 blocks";
        EXPECT_EQ (calls.frees, 0u) << "frees in 1000 blocks";
    }
}

// Two other bundles in the process bind FluidSynth's regions and give them back, each from
// a thread of its own, while the preview's sound fonts play on the audio thread: once they
// stop, this program sees the binding and every font plays without a heap call.
TEST (AudioThreadMemory, TheSoundFontsPlayWithoutHeapCallsAfterTwoBundlesBoundFromTwoThreads)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    ASSERT_TRUE (soundtest::bundleA().isLoaded() && soundtest::bundleB().isLoaded());

    for (const auto& sound : previewSounds)
    {
        if (sound.fontFile == nullptr)
            continue;

        SCOPED_TRACE (sound.name);
        soundtest::TempBaseFolders base;
        ASSERT_TRUE (writeFont (sound, base));

        SynthAudioSource synth (base.folders());
        selectSound (synth, sound);
        ASSERT_EQ (synth.soundMode.load(), sound.soundNumber);

        juce::AudioBuffer<float> buffer (2, blockSize);
        testenv::AudioThreadStandIn audioThread;
        int blocksPlayed = 0;
        int failedBinds = -1;
        {
            soundtest::BindingRace race (soundtest::bundleA(), soundtest::bundleB(), 2000);
            audioThread.run ([&]
            {
                while (race.isRunning())
                    playChords (synth, buffer, blocksPlayed++, 1);
            });
            race.join();
            failedBinds = race.failedBinds();
        }

        EXPECT_EQ (failedBinds, 0);
        EXPECT_TRUE (OneThreadRegions::isBoundInPlace());

        float loudest = 0.0f;
        const auto calls = HeapCalls::countOn (audioThread, [&] { loudest = playChords (synth, buffer, blocksPlayed, 1000); });

        EXPECT_GT (loudest, 0.0f) << "it sounds";
        EXPECT_EQ (calls.allocations, 0u) << "allocations in 1000 blocks";
        EXPECT_EQ (calls.frees, 0u) << "frees in 1000 blocks";
    }
}

// The plug-in's blocks with the piano preview on, in the page player (its patterns over a
// held chord) and in the generator (its tile preview), on a new audio thread: none
// allocates or frees there, from the instance's first block.
TEST (AudioThreadMemory, ThePianoPreviewMakesNoHeapCallsInThePluginsBlocks)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    for (const char* flavour : { "1", "2" })
    {
        SCOPED_TRACE (juce::String ("flavour ") + flavour);
        HostedInstance instance (BuildConfig { BuildConfig::current().productIdentity, flavour });
        auto& model = instance.processor->pluginModel;
        auto& synth = *model.synthAudioSource;
        const auto sounds = SoundFontFolders { Tools::getBaseDirectory (model.productIdentity(), false), {} }.userSoundsFolder();
        ASSERT_TRUE (sounds.createDirectory());
        const auto piano = sounds.getChildFile ("Grand Piano.sf2");
        ASSERT_TRUE (piano.existsAsFile() || soundtest::systemPianoFont().copyFileTo (piano));

        model.factoryContentWasInstalled();
        synth.soundName = "Grand Piano";
        synth.setSoundNumber (3);
        ASSERT_EQ (synth.soundfontSource.getFontFile(), piano);
        instance.prepare();

        // The generator plays its tile preview; the page player plays its patterns.
        if (model.generatorModel != nullptr)
        {
            model.generatorModel->generatorMidiPlayer->setMidiFile (chordsFile(), -1);
            model.generatorModel->generatorMidiPlayer->play (nullptr);
        }

        // The blocks counted are the instance's first: no note array is known yet.
        NoteArray::noteArrays.clear();

        float loudest = 0.0f;
        testenv::AudioThreadStandIn audioThread;
        const auto calls = HeapCalls::countOn (audioThread, [&]
        {
            for (int b = 0; b < 1000; ++b)
            {
                instance.runBlocks (1);
                loudest = juce::jmax (loudest, instance.audio.getMagnitude (0, blockSize));
            }
        });

        EXPECT_GT (loudest, 0.0f) << "the preview sounds";
        EXPECT_EQ (calls.allocations, 0u) << "allocations in 1000 blocks";
        EXPECT_EQ (calls.frees, 0u) << "frees in 1000 blocks";
    }
}

namespace
{
// The demo progression (C, A minor, F, G, a bar each), then chords of one to twelve notes,
// each struck after a rest: the events timed in quarter notes.
juce::MidiMessageSequence progressionWithChordsOfEverySize()
{
    juce::MidiMessageSequence sequence;
    juce::FileInputStream in (juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources/demo/progression.mid"));
    juce::MidiFile demo;

    if (in.openedOk() && demo.readFrom (in) && demo.getNumTracks() > 0)
    {
        const double ticksPerQuarter = demo.getTimeFormat();

        for (const auto* e : *demo.getTrack (0))
            if (e->message.isNoteOnOrOff())
            {
                auto m = e->message;
                m.setTimeStamp (m.getTimeStamp() / ticksPerQuarter);
                sequence.addEvent (m);
            }
    }

    const std::initializer_list<int> chords[] = {
        { 62 }, { 50, 57 }, { 43, 55, 59, 62, 65 }, { 48, 52, 55, 59, 62, 65, 69 },
        { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, { 57, 60, 64 },
    };
    double bar = 16.0;

    for (const auto& chord : chords)
    {
        for (int note : chord)
        {
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), bar);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), bar + 3.0);
        }

        bar += 4.0;
    }

    sequence.sort();
    return sequence;
}

struct NoteArrayRun
{
    const char* flavour;
    int triggerType;   // the page's: 0 single notes, 1 chords (restart), 2 chords (sequence)
    int arpType;
    const char* scale; // a scale's name, or the digits of a jump array
};

const NoteArrayRun noteArrayRuns[] = {
    { "0", 1, 0, "C Major" },
    { "0", 0, 1, "D Minor" },
    { "0", 2, 1, "111111111111111111111111111111111111111111111111" },
    { "3", 1, 1, "C Major" },
    { "3", 0, 0, "111111111111111111111111111111111111111111111111" },
    { "3", 2, 0, "D Minor" },
    { "1", 1, 0, "111111111111111111111111111111111111111111111111" },
    { "1", 0, 0, "C Major" },
    { "1", 2, 1, "D Minor" },
};
}

// The page's patterns, in every mode, over the demo progression and chords of other sizes,
// on a new audio thread: from its first block, the blocks in which a chord's notes are
// first needed included, none allocates or frees.
TEST (AudioThreadMemory, PatternStepsMakeNoHeapCallsWhenAChordsNotesAreFirstNeeded)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    const auto input = progressionWithChordsOfEverySize();
    ASSERT_GT (input.getNumEvents(), 24) << "the demo progression is read";
    const int numBlocks = (int) (input.getEndTime() / HostedInstance::blockQuarters) + 100;

    for (const auto& run : noteArrayRuns)
    {
        SCOPED_TRACE (juce::String ("flavour ") + run.flavour + ", trigger type " + juce::String (run.triggerType)
                      + ", arpeggio type " + juce::String (run.arpType) + ", scale " + run.scale);
        HostedInstance instance (BuildConfig { BuildConfig::current().productIdentity, run.flavour });
        auto& model = instance.processor->pluginModel;

        for (auto* page : model.pages)
        {
            page->setPatternTriggerType (run.triggerType);
            page->setArpType (run.arpType);

            if (juce::String (run.scale).containsOnly ("0123456789"))
                page->scaleModel.setScaleNoteJumpArrayFromString (run.scale);
            else
                page->scaleModel.setFromScaleString (run.scale);

            for (int slot = 0; slot < PageModel::numPatterns; ++slot)
                model.getPatternModelForId (page->patternIds[slot])->setMode (slot % 8 + 1);
        }

        instance.prepare();
        instance.input = &input;

        // No note array is known yet: every chord's are made in the blocks counted.
        NoteArray::noteArrays.clear();

        testenv::AudioThreadStandIn audioThread;
        const auto calls = HeapCalls::countOn (audioThread, [&] { instance.runBlocks (numBlocks); });

        EXPECT_GE (NoteArray::noteArrays.size(), 10) << "note arrays made in the blocks";
        EXPECT_EQ (calls.allocations, 0u) << "allocations in " << numBlocks << " blocks";
        EXPECT_EQ (calls.frees, 0u) << "frees in " << numBlocks << " blocks";
    }
}

namespace
{
// Chains that hold every step id between them: the ones that read the scale, the ones
// that read the remembered chords (14, 15, 18, 20) and the ones that insert further
// steps (19, 20).
const char* const everyStepChains[] = {
    "6,2,9,17,21,16,1_0",
    "19,4,5,10,12,22,23_0",
    "20,15,14,13,11,7,3_0",
    "18,8,24,3,25,22,26_0",
};

// The demo progression and chords of one to twelve notes, then chords of one note up to
// largest (at most all 128), each struck after a rest (the events timed in quarter notes).
juce::MidiMessageSequence progressionWithChordsUpTo (int largest)
{
    auto sequence = progressionWithChordsOfEverySize();
    double bar = sequence.getEndTime() + 4.0;

    for (int size : { 1, 2, 3, 4, 6, 9, 13, 24, 47, 64, 100, 128 })
    {
        if (size > largest)
            break;

        // Spread over the keyboard from note 30 (all of it for the largest).
        for (int i = 0; i < size; ++i)
        {
            const int note = size > 98 ? 127 - i : 30 + i * (98 / size);
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), bar);
            sequence.addEvent (juce::MidiMessage::noteOff (1, note), bar + 3.0);
        }

        bar += 4.0;
    }

    sequence.sort();
    return sequence;
}

enum class ChainOwner { page, pattern, plugin };

struct TransformerRun
{
    const char* flavour;
    int triggerType;     // the page's: 0 single notes (no transformer), 1 and 2 chords
    const char* scale;   // a scale's name, the digits of a jump array, or "" for no degrees
    ChainOwner owner;    // whose transformer holds the chain
    const char* chain;
    int largestChord;    // in single-note mode, where nothing is transformed, every pattern
                         // plays each held note: smaller chords, whose notes fit the MIDI
                         // buffers reserved for a block's output
};

const TransformerRun transformerRuns[] = {
    { "0", 1, "C Major", ChainOwner::page, everyStepChains[0], 128 },
    { "0", 2, "D Minor", ChainOwner::pattern, everyStepChains[1], 128 },
    { "3", 1, "111111111111111111111111111111111111111111111111", ChainOwner::plugin, everyStepChains[2], 128 },
    { "1", 2, "C Major", ChainOwner::page, everyStepChains[3], 128 },
    { "3", 2, "", ChainOwner::pattern, everyStepChains[0], 128 },
    { "1", 1, "D Minor", ChainOwner::plugin, everyStepChains[1], 128 },
    { "0", 2, "", ChainOwner::page, everyStepChains[2], 128 },
    { "3", 1, "", ChainOwner::pattern, everyStepChains[3], 128 },
    { "1", 1, "C Major", ChainOwner::pattern, everyStepChains[2], 128 },
    { "0", 2, "111111111111111111111111111111111111111111111111", ChainOwner::pattern, everyStepChains[3], 128 },
    { "1", 0, "C Major", ChainOwner::page, everyStepChains[3], 24 },
};

const char* ownerName (ChainOwner owner)
{
    return owner == ChainOwner::page ? "page" : owner == ChainOwner::pattern ? "pattern" : "plug-in";
}
}

// Input transformer chains of every step, on the page, the pattern or the plug-in, with
// a scale and with one without degrees, over the demo progression and chords of up to
// 128 notes, on a new audio thread: from its first block, the blocks in which a chord is
// first transformed included, none allocates or frees.
TEST (AudioThreadMemory, InputTransformerChainsMakeNoHeapCallsWhenAChordIsFirstTransformed)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    for (const auto& run : transformerRuns)
    {
        SCOPED_TRACE (juce::String ("flavour ") + run.flavour + ", trigger type " + juce::String (run.triggerType)
                      + ", scale \"" + run.scale + "\", " + ownerName (run.owner) + " chain " + run.chain
                      + ", chords up to " + juce::String (run.largestChord) + " notes");
        const auto input = progressionWithChordsUpTo (run.largestChord);
        ASSERT_GT (input.getNumEvents(), 24 + 2 * run.largestChord) << "the demo progression and the larger chords";
        const int numBlocks = (int) (input.getEndTime() / HostedInstance::blockQuarters) + 100;

        HostedInstance instance (BuildConfig { BuildConfig::current().productIdentity, run.flavour });
        auto& model = instance.processor->pluginModel;
        juce::Array<InputTransformer*> transformers;

        if (run.owner == ChainOwner::plugin)
            transformers.add (model.inputTransformer.get());

        for (auto* page : model.pages)
        {
            page->setPatternTriggerType (run.triggerType);

            if (juce::String (run.scale).containsOnly ("0123456789"))
                page->scaleModel.setScaleNoteJumpArrayFromString (run.scale);
            else
                page->scaleModel.setFromScaleString (run.scale);

            if (run.owner == ChainOwner::page)
                transformers.add (&page->inputTransformer);

            for (int slot = 0; slot < PageModel::numPatterns; ++slot)
            {
                auto* pattern = model.getPatternModelForId (page->patternIds[slot]);
                pattern->setMode (slot % 8 + 1);

                if (run.owner == ChainOwner::pattern)
                    transformers.add (&pattern->inputTransformer);
            }
        }

        for (auto* transformer : transformers)
            transformer->setValuesFromString (run.chain);

        instance.prepare();
        instance.input = &input;

        // No chord was transformed, nor its notes found, before: every one is in the blocks counted.
        InputTransformer::alreadyPrecalculatedTransformations.clear();
        NoteArray::noteArrays.clear();

        testenv::AudioThreadStandIn audioThread;
        const auto calls = HeapCalls::countOn (audioThread, [&] { instance.runBlocks (numBlocks); });

        int transformersUsed = 0;
        for (auto* transformer : transformers)
            if (! transformer->firstInputChord.isEmpty())
                ++transformersUsed;

        EXPECT_EQ (transformersUsed > 0, run.triggerType != 0) << "the chains transformed chords";
        EXPECT_EQ (calls.allocations, 0u) << "allocations in " << numBlocks << " blocks";
        EXPECT_EQ (calls.frees, 0u) << "frees in " << numBlocks << " blocks";
    }
}

// A transformer on its own, on a new audio thread: each chain over chords of every size
// from one note to all 128, in turn with a major scale, a scale of 48 degrees, a scale
// without degrees and no scale at all, makes no heap call, also when the remembered
// chords were cleared between chords.
TEST (AudioThreadMemory, TransformingChordsOfEverySizeMakesNoHeapCall)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    ScaleModel major, long48, empty;
    major.setFromScaleString ("C Major");
    long48.setScaleNoteJumpArrayFromString ("111111111111111111111111111111111111111111111111");
    empty.setScaleNoteJumpArrayFromString ("");
    const ScaleModel* scales[] = { &major, &long48, &empty, nullptr };

    // Chords of 1..128 notes: the lowest ones, a pitch class's, and notes spread apart.
    juce::Array<juce::Array<int>> chords;
    for (int size = 1; size <= 128; ++size)
    {
        juce::Array<int> low, spread;
        for (int i = 0; i < size; ++i)
        {
            low.add (i);
            spread.add ((i * 37) % 128);
        }
        chords.add (low);
        chords.add (spread);
    }

    for (const char* chain : everyStepChains)
        for (const auto* scale : scales)
        {
            SCOPED_TRACE (juce::String ("chain ") + chain + (scale == nullptr ? ", no scale" : ", scale " + scale->getStringID()));
            InputTransformer transformer;
            transformer.setValuesFromString (chain);
            juce::Array<int> result;
            result.ensureStorageAllocated (256);   // room for every result, as a sequencer's
            InputTransformer::alreadyPrecalculatedTransformations.clear();
            int changed = 0;

            testenv::AudioThreadStandIn audioThread;
            const auto calls = HeapCalls::countOn (audioThread, [&]
            {
                for (int i = 0; i < chords.size(); ++i)
                {
                    if (i % 7 == 0)
                        transformer.clearPreviousChord();

                    transformer.transformChord (chords.getReference (i), scale, result);
                    changed += result != chords.getReference (i) ? 1 : 0;
                }
            });

            EXPECT_GT (changed, 0) << "the chain changed chords";
            EXPECT_EQ (calls.allocations, 0u) << "allocations over " << chords.size() << " chords";
            EXPECT_EQ (calls.frees, 0u) << "frees over " << chords.size() << " chords";
        }
}

// Blocks of hundreds of events, handed to a host's buffer that has the room a VST3 wrapper
// gives it (2048 bytes, about 200 events) and that the host keeps from block to block: no
// block allocates or frees, neither in the output nor in the preview's queue.
TEST (AudioThreadMemory, BlocksOfHundredsOfEventsMakeNoHeapCallsInAHostsOwnBuffer)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    for (const auto& busy : testenv::busyPages)
    {
        SCOPED_TRACE (busy.name);
        HostedInstance instance (BuildConfig { BuildConfig::current().productIdentity, "0" });
        auto& model = instance.processor->pluginModel;
        model.synthAudioSource->setSoundNumber (2);
        testenv::playBusyPage (model, busy.patterns);

        instance.midi = juce::MidiBuffer();
        instance.midi.ensureSize (2048);
        instance.prepare();
        const auto input = testenv::triadThenChord (busy.secondChord);
        instance.input = &input;
        const int numBlocks = (int) (input.getEndTime() / HostedInstance::blockQuarters) + 50;

        int mostEvents = 0;
        testenv::AudioThreadStandIn audioThread;
        const auto calls = HeapCalls::countOn (audioThread, [&]
        {
            for (int b = 0; b < numBlocks; ++b)
            {
                instance.runBlocks (1);
                mostEvents = juce::jmax (mostEvents, instance.midi.getNumEvents());
            }
        });

        EXPECT_GT (mostEvents, 2048 / 9) << "blocks of more events than the host's buffer held";
        EXPECT_EQ (calls.allocations, 0u) << "allocations in " << numBlocks << " blocks";
        EXPECT_EQ (calls.frees, 0u) << "frees in " << numBlocks << " blocks";
    }
}

namespace
{
// How a host spreads its calls over threads: every Nth on a thread made for it.
struct CallThreads
{
    const char* flavour;
    int newThreadEvery;
};

const CallThreads callThreads[] = { { "0", 1 }, { "1", 1 }, { "2", 3 }, { "3", 1 }, { "1", 37 } };
}

// A bundle loaded as a host loads it, its code in a shared object of its own: calls on
// threads that never called it before (and one made before it was loaded) make no heap
// call in the plug-in, the first call of each thread included.
TEST (AudioThreadMemory, ABundleMakesNoHeapCallOnAThreadsFirstCall)
{
    if (! allocations::isAvailable())
        GTEST_SKIP() << "allocations are not counted in a build with a sanitizer";

    for (const auto& run : callThreads)
    {
        SCOPED_TRACE (juce::String ("flavour ") + run.flavour + ", a new thread every " + juce::String (run.newThreadEvery)
                      + " calls");
        testenv::AudioThreadStandIn olderThread;   // exists before the bundle is loaded
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, hosttest::bundle (run.flavour).getFullPathName());
        ASSERT_FALSE (types.isEmpty()) << hosttest::bundle (run.flavour).getFullPathName();
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;

        testenv::ManualPlayHead playHead;
        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> audio (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        testenv::prepareHostBuffers (midi, audio);

        auto call = [&] (int index)
        {
            midi.clear();
            for (int note : { 57, 60, 64, 69 })
                if (index % 80 == 0 || index % 80 == 40)
                    midi.addEvent (index % 80 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                                   : juce::MidiMessage::noteOff (1, note), 0);
            plugin->processBlock (audio, midi);
            playHead.ppq += HostedInstance::blockQuarters;
        };

        // The instance's first calls on the thread that plays longest.
        testenv::AudioThreadStandIn audioThread;
        audioThread.run ([&] { for (int i = 0; i < 400; ++i) call (i); });

        HeapCalls calls;
        auto counted = [&] (int index)
        {
            allocations::startCounting();
            call (index);
            calls.allocations += allocations::stopCounting();
            calls.frees += allocations::countedFrees();
        };

        olderThread.run ([&] { counted (400); });
        for (int i = 401; i < 640; ++i)
        {
            if (i % run.newThreadEvery != 0)
            {
                audioThread.run ([&] { counted (i); });
                continue;
            }

            std::thread fresh ([&] { counted (i); });
            fresh.join();
        }

        EXPECT_EQ (calls.allocations, 0u) << "allocations in 240 calls";
        EXPECT_EQ (calls.frees, 0u) << "frees in 240 calls";
        plugin->releaseResources();
    }
}
