/*
 * Checks SynthAudioSource's behaviour: its state at construction, how setSoundNumber maps numbers
 * to modes and broadcasts, the sine voice's pitch and level, block shapes, partial buffers, the
 * high-pass filter, output gain, hanging notes after sound switches, the static walkSoundFontBlock
 * splitter, sound names that resolve outside the sounds folders, and restoreSound. Most tests
 * follow one pattern: add sine fonts to the fixture's folders, get a source from makeSynth or
 * build and prepare one by hand, queue MIDI with queue, render with renderBlocks, then measure
 * with getMagnitude, rmsOf, frequencyOf or activeFontVoices. The parameterised suites describe
 * each case in a small struct, and each struct's PrintTo gives its readable name in test output.
 */
#include "sound/SoundTestFixture.h"
#include <functional>
#include <vector>

using namespace soundtest;

namespace
{
using SynthAudioSourceTest = SoundFixture;

// Takes the note first and defaults to channel 1 at velocity 100, which is the reverse of
// juce::MidiMessage::noteOn's argument order.
juce::MidiMessage noteOn (int note, int channel = 1, juce::uint8 velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, note, velocity);
}

// Sends a note-off on the given channel with release velocity zero.
juce::MidiMessage noteOff (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
}
}

// The font is added before construction, so soundFontNames lists it. The source is still off and
// suspended, so a queued note renders only zeros.
TEST_F (SynthAudioSourceTest, NewSourceIsOffAndSilent)
{
    addSineFont ("Sine.sf2");
    auto synth = makeSynth();

    EXPECT_EQ (synth->soundMode.load(), 0);
    EXPECT_TRUE (synth->suspended.load());
    EXPECT_EQ (synth->soundName, juce::String ("Grand Piano"));
    EXPECT_EQ (synth->synthesiser.getNumVoices(), 12);
    EXPECT_EQ (synth->synthesiser.getNumSounds(), 0);
    EXPECT_EQ (synth->soundfontSource.getCurrentSynth(), nullptr);
    EXPECT_EQ (synth->soundFontNames, juce::StringArray ("Sine"));

    queue (*synth, noteOn (69));
    auto audio = renderBlocks (*synth, 2, 512, 4096);
    EXPECT_EQ (audio.getMagnitude (0, 4096), 0.0f);
}

namespace
{
// Each case switches a source that is already in sine mode (2) to the given number and checks the
// resulting mode, the suspended flag, and whether exactly one "synthChange" action message is
// expected.
struct SoundNumberCase
{
    bool fontsAvailable;
    int number;
    int expectedMode;     // the source starts in sine mode (2)
    bool expectedSuspended;
    bool broadcasts;
};

// Names a case as "fonts, number 3" or "no fonts, number 1" in test output.
void PrintTo (const SoundNumberCase& c, std::ostream* os)
{
    *os << (c.fontsAvailable ? "fonts, number " : "no fonts, number ") << c.number;
}

class SynthSoundNumber : public SoundFixture, public ::testing::WithParamInterface<SoundNumberCase> {};
}

TEST_P (SynthSoundNumber, NumberChoosesTheSound)
{
    const auto c = GetParam();

    // "Grand Piano" is the default soundName, so with this font present, numbers 1 and 3 have a
    // font to load.
    if (c.fontsAvailable)
        addSineFont ("Grand Piano.sf2");

    auto synth = makeSynth();
    synth->setSoundNumber (2);
    ASSERT_EQ (synth->soundMode.load(), 2);

    // The first deliverMessages flushes the broadcast from setSoundNumber (2) before the log
    // listens. The second one delivers the switch's message before the listener is removed, so the
    // log holds only the switch under test.
    MessageLog log;
    deliverMessages();
    synth->addActionListener (&log);
    synth->setSoundNumber (c.number);
    deliverMessages();
    synth->removeActionListener (&log);

    EXPECT_EQ (synth->soundMode.load(), c.expectedMode);
    EXPECT_EQ (synth->suspended.load(), c.expectedSuspended);
    EXPECT_EQ (log.messages, c.broadcasts ? juce::StringArray ("synthChange") : juce::StringArray());
}

// With fonts, numbers 1 and 3 both give mode 3, and 0 gives mode 0 and suspends the source.
// Out-of-range numbers 4 and -1 leave sine mode and send nothing. Without fonts, 1 and 3 stay in
// sine but still broadcast.
INSTANTIATE_TEST_SUITE_P (SynthNumbers, SynthSoundNumber, ::testing::Values (
    SoundNumberCase { true, 0, 0, true, true },
    SoundNumberCase { true, 1, 3, false, true },
    SoundNumberCase { true, 2, 2, false, true },
    SoundNumberCase { true, 3, 3, false, true },
    SoundNumberCase { true, 4, 2, false, false },
    SoundNumberCase { true, -1, 2, false, false },
    SoundNumberCase { false, 1, 2, false, true },
    SoundNumberCase { false, 3, 2, false, true }));

TEST_F (SynthAudioSourceTest, FontNumberStaysSineWhenNoFontWasThereAtConstruction)
{
    auto synth = makeSynth();
    addSineFont ("Grand Piano.sf2"); // too late: the names were read at construction

    // With an empty font list read at construction, number 3 stays in sine mode, and the check
    // below confirms that no font synth was created.
    synth->setSoundNumber (3);

    EXPECT_EQ (synth->soundMode.load(), 2);
    EXPECT_EQ (synth->soundfontSource.getCurrentSynth(), nullptr);
}

TEST_F (SynthAudioSourceTest, SineSoundIsThePlayedPitchAtItsLevel)
{
    auto synth = makeSynth();
    // A cutoff of 20 Hz disables the filter, as the high-pass cases below show, so the measured
    // level is the voice's own level.
    synth->highPassCutoff = 20.0; // filter off: the raw voice
    synth->setSoundNumber (2);

    queue (*synth, noteOn (69, 1, 127));
    // The window from 4096 to 12288 begins after the first 4096 samples. At velocity 127 the sine
    // peaks at 0.15 on both channels.
    auto audio = renderBlocks (*synth, 2, 512, 16384);

    EXPECT_NEAR (frequencyOf (audio, 0, 4096, 8192), 440.0, 0.5);
    EXPECT_NEAR (audio.getMagnitude (0, 4096, 8192), 0.15f, 0.001f);
    EXPECT_NEAR (audio.getMagnitude (1, 4096, 8192), 0.15f, 0.001f);
}

namespace
{
// Each case is a sound number (2 sine, 3 font), a channel count, and the block size used both to
// prepare the source and to render.
struct BlockCase
{
    int soundNumber;
    int numChannels;
    int blockSize;
};

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << "sound " << c.soundNumber << ", " << c.numChannels << " channel(s), blocks of " << c.blockSize;
}

class SynthBlockShapes : public SoundFixture, public ::testing::WithParamInterface<BlockCase> {};
}

TEST_P (SynthBlockShapes, EveryBlockSizeAndChannelCountRendersTheNote)
{
    const auto c = GetParam();
    addSineFont ("Grand Piano.sf2");
    // makeSynth takes the block size here, so the source is prepared for the same block size that
    // renderBlocks uses.
    auto synth = makeSynth (c.blockSize);
    synth->setSoundNumber (c.soundNumber);

    queue (*synth, noteOn (69));
    const int total = 20480;
    // 20480 samples are 40 blocks of 512 but 20480 blocks of 1 and about 2926 blocks of 7, so very
    // short and uneven block walks are covered. The last sample is also checked for NaN.
    auto audio = renderBlocks (*synth, c.numChannels, c.blockSize, total);

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        EXPECT_NEAR (frequencyOf (audio, ch, 8192, 8192), 440.0, 2.0) << "channel " << ch;
        EXPECT_GT (rmsOf (audio, ch, 8192, 8192), 0.01) << "channel " << ch;
        EXPECT_FALSE (std::isnan (audio.getSample (ch, total - 1)));
    }

    if (c.soundNumber == 2) // the sine voice at 100/127: 0.118, less a little high-pass loss
        EXPECT_NEAR (audio.getMagnitude (0, 8192, 8192), 0.15f * 100.0f / 127.0f, 0.01f);
}

// Covers every combination of sounds 2 and 3, one or two channels, and blocks of 1, 7, 512 and
// 4096 samples: 16 cases.
INSTANTIATE_TEST_SUITE_P (SynthShapes, SynthBlockShapes, ::testing::Values (
    BlockCase { 2, 1, 1 }, BlockCase { 2, 1, 7 }, BlockCase { 2, 1, 512 }, BlockCase { 2, 1, 4096 },
    BlockCase { 2, 2, 1 }, BlockCase { 2, 2, 7 }, BlockCase { 2, 2, 512 }, BlockCase { 2, 2, 4096 },
    BlockCase { 3, 1, 1 }, BlockCase { 3, 1, 7 }, BlockCase { 3, 1, 512 }, BlockCase { 3, 1, 4096 },
    BlockCase { 3, 2, 1 }, BlockCase { 3, 2, 7 }, BlockCase { 3, 2, 512 }, BlockCase { 3, 2, 4096 }));

TEST_F (SynthAudioSourceTest, RenderingARegionLeavesTheRestOfTheBufferAlone)
{
    addSineFont ("Grand Piano.sf2");

    for (int number : { 2, 3 })
    {
        auto synth = makeSynth();
        synth->setSoundNumber (number);
        queue (*synth, noteOn (69));
        // Renders 4096 samples first, so the note is already sounding when the offset region is
        // rendered.
        renderBlocks (*synth, 2, 512, 4096);

        juce::AudioBuffer<float> buffer (2, 600);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 600);

        // The region covers samples 50 to 561 of the 600. Samples 49 and 562 sit just outside it,
        // so they must keep the 0.25 fill.
        synth->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 50, 512));

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (buffer.getSample (ch, 49), 0.25f) << number;
            EXPECT_EQ (buffer.getSample (ch, 562), 0.25f) << number;
            EXPECT_GT (rms (buffer.getReadPointer (ch, 50), 512), 0.01) << number;
        }
    }
}

namespace
{
// A cutoff and whether the 27.5 Hz test tone should come out attenuated by the high-pass filter.
struct FilterCase
{
    double cutoff;
    bool filtered;
};

void PrintTo (const FilterCase& c, std::ostream* os) { *os << "cutoff " << c.cutoff; }

class SynthHighPass : public SoundFixture, public ::testing::WithParamInterface<FilterCase> {};
}

TEST_P (SynthHighPass, FilterRunsOnlyAboveTwentyHertz)
{
    const auto c = GetParam();
    // Built by hand rather than with makeSynth, so highPassCutoff is set before prepareToPlay.
    auto synth = std::make_unique<SynthAudioSource> (base.folders());
    synth->highPassCutoff = c.cutoff;
    synth->prepareToPlay (512, 44100.0);
    synth->setSoundNumber (2);

    queue (*synth, noteOn (21, 1, 127)); // 27.5 Hz
    auto audio = renderBlocks (*synth, 2, 512, 44100);
    // Measures the second half of one second of audio.
    const float level = audio.getMagnitude (0, 22050, 22050);

    // A second-order high-pass at 71 Hz, Q 0.42, passes about 0.12 of a 27.5 Hz sine.
    if (c.filtered)
        EXPECT_NEAR (level, 0.15f * 0.12f, 0.004f);
    else
        EXPECT_NEAR (level, 0.15f, 0.0005f);
}

// A cutoff of 20 Hz or 2 Hz leaves the tone at its full 0.15, while 71 Hz filters it.
INSTANTIATE_TEST_SUITE_P (SynthCutoffs, SynthHighPass, ::testing::Values (
    FilterCase { 20.0, false }, FilterCase { 2.0, false }, FilterCase { 71.0, true }));

// Gain is the product of the two: 0.5 × 0.4 = 0.2, giving 0.15 × 0.2 = 0.03. After previewGain is
// raised to 1 and updateOutputGainTarget is called, the expected level is 0.15 × 0.5 = 0.075.
TEST_F (SynthAudioSourceTest, OutputGainIsVolumeTimesPreviewGain)
{
    auto synth = std::make_unique<SynthAudioSource> (base.folders());
    synth->highPassCutoff = 20.0;
    synth->volumeGain = 0.5f;
    synth->previewGain = 0.4f;
    synth->prepareToPlay (512, 44100.0);
    synth->setSoundNumber (2);

    queue (*synth, noteOn (69, 1, 127));
    auto audio = renderBlocks (*synth, 2, 512, 8192);
    EXPECT_NEAR (audio.getMagnitude (0, 4096, 4096), 0.15f * 0.2f, 0.0005f);

    synth->previewGain = 1.0f;
    synth->updateOutputGainTarget();
    audio = renderBlocks (*synth, 2, 512, 8192);
    EXPECT_NEAR (audio.getMagnitude (0, 0, 8192), 0.15f * 0.5f, 0.0005f);
}

TEST_F (SynthAudioSourceTest, SwitchingToSineCutsSoundingSineNotesAtOnce)
{
    auto synth = makeSynth();
    synth->highPassCutoff = 20.0;
    synth->setSoundNumber (2);
    queue (*synth, noteOn (60));
    queue (*synth, noteOn (64));
    auto audio = renderBlocks (*synth, 2, 512, 2048);
    ASSERT_GT (audio.getMagnitude (0, 1024, 1024), 0.05f);

    // This is called while the source is already in sine mode. The very next block must be silent,
    // and the source must still hold exactly one sound.
    synth->setUsingSineWaveSound();
    audio = renderBlocks (*synth, 2, 512, 512);

    EXPECT_EQ (audio.getMagnitude (0, 512), 0.0f); // no release tail
    EXPECT_EQ (synth->synthesiser.getNumSounds(), 1);
}

TEST_F (SynthAudioSourceTest, OffIsSilentAndNoteOnsQueuedMeanwhileNeverSound)
{
    addSineFont ("Grand Piano.sf2");
    auto synth = makeSynth();
    synth->setSoundNumber (3);
    renderBlocks (*synth, 2, 512, 1024);

    // The note-on is queued while the source is off. The checks below expect it never to reach the
    // font once mode 3 returns.
    synth->setSoundNumber (0);
    queue (*synth, noteOn (69));
    auto audio = renderBlocks (*synth, 2, 512, 4096);
    EXPECT_EQ (audio.getMagnitude (0, 4096), 0.0f);

    synth->setSoundNumber (3); // same font: no reset, so a note that had reached it would sound now
    audio = renderBlocks (*synth, 2, 512, 8192);
    EXPECT_EQ (activeFontVoices (*synth), 0);
    EXPECT_LT (audio.getMagnitude (0, 8192), 1.0e-4f);
}

namespace
{
// A step of a scenario: an action on the source, then a few blocks rendered.
using Step = std::function<void (SynthAudioSource&)>;

// A named scenario: a list of steps run in order on one source, each step an action followed by
// rendered blocks.
struct HangCase
{
    const char* name;
    std::vector<Step> steps;
};

// Renders 4096 samples by default, as stereo blocks of 512.
void render (SynthAudioSource& s, int samples = 4096) { renderBlocks (s, 2, 512, samples); }
Step play (int note) { return [note] (SynthAudioSource& s) { queue (s, noteOn (note)); render (s); }; }
Step release (int note) { return [note] (SynthAudioSource& s) { queue (s, noteOff (note)); render (s); }; }
// A note-on with velocity 0, which MIDI treats as a note-off.
Step releaseByZeroVelocity (int note) { return [note] (SynthAudioSource& s) { queue (s, juce::MidiMessage::noteOn (1, note, (juce::uint8) 0)); render (s); }; }
Step number (int n) { return [n] (SynthAudioSource& s) { s.setSoundNumber (n); render (s); }; }
// Takes the name as a const char* captured by value. The callers pass string literals, which stay
// valid for the whole run.
Step font (const char* name) { return [name] (SynthAudioSource& s) { s.soundName = name; s.setUsingSoundFontSound(); render (s); }; }

void PrintTo (const HangCase& c, std::ostream* os) { *os << c.name; }

class SynthHangingNotes : public SoundFixture, public ::testing::WithParamInterface<HangCase> {};
}

TEST_P (SynthHangingNotes, NoNoteHangsAfterSwitchingSounds)
{
    addSineFont ("Grand Piano.sf2"); // the looped sine sustains as long as a note is held
    addSineFont ("Other.sf2");
    auto synth = makeSynth();

    for (auto& step : GetParam().steps)
        step (*synth);

    // Three seconds for release and reverb tails, then the last half second must be still.
    auto audio = renderBlocks (*synth, 2, 512, 3 * 44100);
    // The final 22050 samples, half a second at 44100 Hz.
    const int from = audio.getNumSamples() - 22050;

    EXPECT_EQ (activeFontVoices (*synth), 0);
    EXPECT_LT (rmsOf (audio, 0, from, 22050), 1.0e-4);
    EXPECT_LT (rmsOf (audio, 1, from, 22050), 1.0e-4);
}

// Each scenario sends the release, or never sends it, across a switch of sound. For example,
// fontOffReleaseOn plays 69 on the font, turns the source off, releases 69 while off, and returns
// to the font. After the tails, no font voice may remain on any scenario.
INSTANTIATE_TEST_SUITE_P (SynthScenarios, SynthHangingNotes, ::testing::Values (
    HangCase { "fontOffReleaseOn", { number (3), play (69), number (0), release (69), number (3) } },
    HangCase { "fontOffZeroVelocityOn", { number (3), play (69), number (0), releaseByZeroVelocity (69), number (3) } },
    HangCase { "fontSineReleaseFont", { number (3), play (69), number (2), release (69), number (3) } },
    HangCase { "fontOtherFontBack", { font ("Grand Piano"), play (69), font ("Other"), font ("Grand Piano") } },
    HangCase { "fontOtherFontRelease", { font ("Grand Piano"), play (69), font ("Other"), release (69) } },
    HangCase { "sineOffReleaseSine", { number (2), play (69), number (0), release (69), number (2) } },
    HangCase { "sineFontReleaseSine", { number (2), play (69), number (3), release (69), number (2) } }),
    [] (const auto& info) { return std::string (info.param.name); });

// A control for the scenarios above: a held font note is still one active voice after three
// seconds with an RMS above 0.005, so their zero-voice checks would catch a hang.
TEST_F (SynthAudioSourceTest, HeldFontNoteSustainsSoTheHangTestsCanSeeAHang)
{
    addSineFont ("Grand Piano.sf2");
    auto synth = makeSynth();
    synth->setSoundNumber (3);
    queue (*synth, noteOn (69));

    auto audio = renderBlocks (*synth, 2, 512, 3 * 44100);

    EXPECT_EQ (activeFontVoices (*synth), 1);
    EXPECT_GT (rmsOf (audio, 0, audio.getNumSamples() - 22050, 22050), 0.005);
}

TEST_F (SynthAudioSourceTest, ReleaseResourcesStopsTheFontNotes)
{
    addSineFont ("Grand Piano.sf2");
    auto synth = makeSynth();
    synth->setSoundNumber (3);
    queue (*synth, noteOn (69));
    renderBlocks (*synth, 2, 512, 2048);
    ASSERT_EQ (activeFontVoices (*synth), 1);

    // Preparing again after releaseResources leaves no font voice sounding.
    synth->releaseResources();
    synth->prepareToPlay (512, 44100.0);
    renderBlocks (*synth, 2, 512, 2048);

    EXPECT_EQ (activeFontVoices (*synth), 0);
}

// ---------------------------------------------------------------------------
// The sound-font walk through one block.

namespace
{
// expected joins the callbacks' output with ", ": "R p n" is a render of n samples from position
// p, and "E pos" is an event handed over at pos.
struct WalkCase
{
    std::vector<int> eventPositions;
    int numSamples;
    juce::String expected; // "R p n" for a rendered piece, "E pos" for an event handed over
};

void PrintTo (const WalkCase& c, std::ostream* os) { *os << c.expected; }

// Uses plain TestWithParam because walkSoundFontBlock is static and needs no fixture or folders.
class SynthSoundFontWalk : public ::testing::TestWithParam<WalkCase> {};
}

TEST_P (SynthSoundFontWalk, PiecesEndAtEventsAndAreNeverShorterThan32AfterTheFirst)
{
    const auto c = GetParam();
    juce::MidiBuffer midi;

    for (int position : c.eventPositions)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), position);

    juce::StringArray steps;
    SynthAudioSource::walkSoundFontBlock (midi, c.numSamples,
        [&] (int position, int length) { steps.add ("R " + juce::String (position) + " " + juce::String (length)); },
        [&] (const juce::MidiMessageMetadata& event) { steps.add ("E " + juce::String (event.samplePosition)); });

    EXPECT_EQ (steps.joinIntoString (", "), c.expected);
}

// Traced cases: with events at 50 and 90, 90 lies 40 past the piece start, so the output is R 0
// 50, E 50, R 50 40, E 90, R 90 422. With 50, 81 and 82, event 81 lies only 31 past 50, so it is
// handed over without a render, and the piece from 50 runs 32 samples to 82. The first piece (R 0
// 10) and a final piece ending the block (R 511 1) may be shorter than 32. Duplicate positions
// deliver both events.
INSTANTIATE_TEST_SUITE_P (SynthBlocks, SynthSoundFontWalk, ::testing::Values (
    WalkCase { {}, 512, "R 0 512" },
    WalkCase { { 0 }, 512, "E 0, R 0 512" },
    WalkCase { { 0, 100, 110 }, 512, "E 0, R 0 100, E 100, E 110, R 100 412" },
    WalkCase { { 10, 20 }, 512, "R 0 10, E 10, E 20, R 10 502" },
    WalkCase { { 50, 90 }, 512, "R 0 50, E 50, R 50 40, E 90, R 90 422" },
    WalkCase { { 50, 81, 82 }, 512, "R 0 50, E 50, E 81, R 50 32, E 82, R 82 430" },
    WalkCase { { 511 }, 512, "R 0 511, E 511, R 511 1" },
    WalkCase { { 0 }, 1, "E 0, R 0 1" },
    WalkCase { { 3, 3 }, 7, "R 0 3, E 3, E 3, R 3 4" }));

// A sound name from a state that leads out of the sounds folders loads nothing there: not
// the font, not its gain file. The source falls back to the piano of the user folder.
TEST_F (SynthAudioSourceTest, SoundNamesLeadingOutOfTheSoundsFoldersLoadNothingThere)
{
    const auto outside = base.root.getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    writeSineFont (outside.getChildFile ("Evil.sf2"));
    // The outside folder holds a font and a gain file with 0.125. A gain of 1.0 afterwards shows
    // the gain file was not read.
    ASSERT_TRUE (outside.getChildFile ("Evilgain.txt").replaceWithText ("0.125"));
    const auto piano = addSineFont ("Grand Piano.sf2");

    // An absolute path, relative paths with either separator, one that starts inside a subfolder,
    // and one with a suffix after the font name.
    const juce::String names[] = {
        outside.getChildFile ("Evil").getFullPathName(),
        "../../../outside/Evil",
        "..\\..\\..\\outside\\Evil",
        "x/../../../../outside/Evil",
        "../../../outside/Evil_instrument5",
    };

    for (const auto& name : names)
    {
        auto synth = makeSynth();
        synth->soundName = name;
        synth->setUsingSoundFontSound();

        EXPECT_EQ (synth->soundfontSource.getFontFile(), piano) << name;
        EXPECT_EQ (synth->soundName, "Grand Piano") << name;
        EXPECT_DOUBLE_EQ (synth->soundFontGain, 1.0) << name;
        // A single cached synth means only the fallback piano was loaded for this source.
        EXPECT_EQ (synth->soundfontSource.getNumCachedSynths(), 1) << name;
    }

    // A name that stays inside after resolution is still found.
    auto synth = makeSynth();
    // This resolves to "Grand Piano" inside the folder, so the font is found.
    synth->soundName = "Sub/../Grand Piano";
    synth->setUsingSoundFontSound();
    EXPECT_EQ (synth->soundfontSource.getFontFile(), piano);
}

namespace
{
// expectedFontFile is the loaded font's file name, or empty when no font is loaded.
struct RestoreSoundCase
{
    int number;
    const char* name;
    int expectedMode;
    const char* expectedName;
    const char* expectedFontFile;   // empty: no font loaded
};

void PrintTo (const RestoreSoundCase& c, std::ostream* os)
{
    *os << "number " << c.number << ", " << c.name;
}

class SynthRestoreSound : public SoundFixture, public ::testing::WithParamInterface<RestoreSoundCase> {};
}

// A saved sound comes back as its number, then its name at unity preview gain: a sound
// font plays the named font (or the fallback when it is gone); other sounds keep the name.
TEST_P (SynthRestoreSound, NumberThenNameAtUnityPreviewGain)
{
    const auto c = GetParam();
    addSineFont ("Grand Piano.sf2");
    addSineFont ("Organ.sf2");

    auto synth = makeSynth();
    synth->setSoundNumber (2);
    // Preview gain is set below unity, so restoreSound has to reset it: the target after the
    // restore is 0.5 × 1.
    synth->volumeGain = 0.5f;
    synth->previewGain = 0.3f;
    synth->updateOutputGainTarget();
    // A default juce::File means no font had been loaded before the restore.
    ASSERT_EQ (synth->soundfontSource.getFontFile(), juce::File());

    synth->restoreSound (c.number, c.name);

    EXPECT_EQ (synth->soundMode.load(), c.expectedMode);
    EXPECT_EQ (synth->suspended.load(), c.expectedMode == 0);
    EXPECT_EQ (synth->soundName, juce::String (c.expectedName));
    EXPECT_EQ (synth->soundfontSource.getFontFile().getFileName(), juce::String (c.expectedFontFile));
    EXPECT_FLOAT_EQ (synth->previewGain.load(), 1.0f);
    EXPECT_FLOAT_EQ (synth->getOutputGainTarget(), 0.5f);
}

// Number 1 or 3 with "Organ" loads Organ.sf2 in mode 3. "Gone" falls back to Grand Piano and
// renames the sound. Numbers 2 and 0 keep "Organ" as the name without loading any font.
INSTANTIATE_TEST_SUITE_P (SynthRestoredSounds, SynthRestoreSound, ::testing::Values (
    RestoreSoundCase { 3, "Organ", 3, "Organ", "Organ.sf2" },
    RestoreSoundCase { 1, "Organ", 3, "Organ", "Organ.sf2" },
    RestoreSoundCase { 3, "Gone", 3, "Grand Piano", "Grand Piano.sf2" },
    RestoreSoundCase { 2, "Organ", 2, "Organ", "" },
    RestoreSoundCase { 0, "Organ", 0, "Organ", "" }));
