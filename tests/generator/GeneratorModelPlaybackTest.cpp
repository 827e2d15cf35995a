/*
 * Tests how the generator feeds the host-synchronised preview player and the preview synthesiser.
 * The areas covered are choosing the active preset, the sound name and its high-pass cut-off, the
 * output gain and its ramp, the message switch, and cleanUpPlayback. Values set on the message
 * thread reach the synthesiser's filters and gain only when a block is rendered, so the tests call
 * render() before checking them. SetUp prepares the synthesiser for 512-sample blocks at 48 kHz
 * and renders once, so the later checks start from a settled state.
 */
#include <gtest/gtest.h>

#include "PreviewTestSupport.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "sound/SynthAudioSource.h"
#include "support/MessageRecorder.h"

using namespace previewtest;
using testenv::MessageRecorder;

namespace
{
class GeneratorPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synth.prepareToPlay (512, 48000.0);
        synth.setSoundNumber (2);
        render();
        EXPECT_TRUE (testenv::deliverPostedMessages (2));
    }

    // One block of the preview synthesiser, as the audio thread renders it.
    void render()
    {
        juce::AudioBuffer<float> audio (2, 512);
        synth.getNextAudioBlock (juce::AudioSourceChannelInfo (&audio, 0, 512));
    }

    // Each preset holds a note from tick 0 to 500, so its preview loop must run past 500. Its gain
    // becomes the synthesiser's previewGain when it plays.
    std::unique_ptr<PatchModel> makePatch (const juce::String& name, float gain)
    {
        auto patch = std::make_unique<PatchModel> (&model.getRenderModel(), &generator);
        patch->name = name;
        patch->gainModificator = gain;
        patch->midiFile = fileOf ({ { 0, on (1, 60) }, { 500, off (1, 60) } });
        return patch;
    }

    PluginModel model { BuildConfig { "Tonalyx", "2" } };
    GeneratorModel& generator = *model.generatorModel;
    SynthAudioSource& synth = *model.synthAudioSource;
};
}

TEST_F (GeneratorPlayback, ActivePresetChangesOnlyWhenItIsAnotherOne)
{
    auto a = makePatch ("A", 0.5f);
    auto b = makePatch ("B", 0.5f);
    MessageRecorder recorder (generator);

    // Passing false selects the preset without starting its preview: the change is announced, but
    // the DAW player keeps an empty loop.
    generator.setActivePatchModel (a.get(), false);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (generator.activePatchModel, a.get());
    EXPECT_EQ (recorder.count ("gmActivePatchModelChanged"), 1);
    EXPECT_EQ (recorder.count ("gmSetMidiFileForDawPlay"), 0);      // no preview without play
    EXPECT_EQ (generator.dawSyncedMidiFilePlayer.loopLength.load(), 0);

    generator.setActivePatchModel (a.get(), true);                   // the active one: nothing
    generator.setActivePatchModel (nullptr, true);                   // cleared, nothing sent
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (generator.activePatchModel, nullptr);
    EXPECT_EQ (recorder.messages.size(), 1);

    // Selecting another preset with true sends its file to the DAW player. Both note events
    // arrive, and the preset's gain of 0.5 goes to the synthesiser.
    generator.setActivePatchModel (b.get(), true);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (generator.activePatchModel, b.get());
    EXPECT_EQ (recorder.count ("gmSetMidiFileForDawPlay"), 1);
    EXPECT_EQ (recorder.count ("gmActivePatchModelChanged"), 2);
    EXPECT_EQ (generator.dawSyncedMidiFilePlayer.getMidiFile().getTrack (0)->getNumEvents(), 2);
    EXPECT_GT (generator.dawSyncedMidiFilePlayer.loopLength.load(), 500);
    EXPECT_FLOAT_EQ (synth.previewGain, 0.5f);
}

TEST_F (GeneratorPlayback, SoundNamesWithTvlKeepTheLowNotes)
{
    struct Case { const char* name; double cutoff; };
    // Only names that contain "tvl_" in any letter case get the 2 Hz cut-off. A space instead of
    // the underscore, an empty name or any other name gets 71 Hz.
    const Case cases[] = { { "tvl_Bass", 2.0 }, { "Pad TVL_soft", 2.0 }, { "mytVl_x", 2.0 },
                           { "Grand Piano", 71.0 }, { "", 71.0 }, { "tvl Bass", 71.0 } };

    for (const auto& c : cases)
    {
        // Taken before the call, to show that the call alone leaves the filters untouched.
        const auto before = synth.highPass[0].getCoefficients();
        generator.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) } }), -1, c.name, 1.0f);

        EXPECT_EQ (synth.soundName, juce::String (c.name));
        EXPECT_EQ (synth.highPassCutoff.load(), c.cutoff) << c.name;
        EXPECT_EQ (synth.highPassQ, 0.42);

        // The audio thread takes the new coefficients over at its next block.
        const auto expected = juce::IIRCoefficients::makeHighPass (48000.0, c.cutoff, 0.42f);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (synth.highPass[0].getCoefficients().coefficients[i], before.coefficients[i]) << c.name;
        // After one rendered block, every channel's filter holds makeHighPass (48000, cutoff,
        // 0.42).
        render();
        for (const auto& filter : synth.highPass)
            for (int i = 0; i < 5; ++i)
                EXPECT_FLOAT_EQ (filter.getCoefficients().coefficients[i], expected.coefficients[i]) << c.name;

        // Leave other coefficients for the next case to tell apart.
        synth.highPassCutoff = 300.0;
        // A 300 Hz cut-off followed by a render leaves filters that differ from both expected
        // values, so the next case sees a real change.
        synth.updateHighPassCoefficients();
        render();
    }
}

TEST_F (GeneratorPlayback, GainIsTheSoundFactorTimesTheOutputGainAndTheSameGainStartsNoRamp)
{
    // The gain target is volumeGain times previewGain: 0.8 × 0.5 = 0.4 here, and 0.8 × 0.25 = 0.2
    // later.
    synth.volumeGain = 0.8f;
    synth.outputGain.reset (10000);   // a ramp of many steps, so that one shows

    generator.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) } }), -1, "", 0.5f);
    EXPECT_FLOAT_EQ (synth.previewGain, 0.5f);
    render();
    EXPECT_FLOAT_EQ (synth.outputGain.getTargetValue(), 0.4f);
    EXPECT_TRUE (synth.outputGain.isSmoothing());

    // Thirty blocks of 512 samples make 15360, more than the 10000 steps of the ramp; the
    // assertion confirms the ramp has ended.
    for (int i = 0; i < 30; ++i)
        render();
    ASSERT_FALSE (synth.outputGain.isSmoothing());

    // The same gain with a new file leaves the target at 0.4, so no new ramp starts.
    generator.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 62) } }), -1, "", 0.5f);
    render();
    EXPECT_FALSE (synth.outputGain.isSmoothing());
    EXPECT_FLOAT_EQ (synth.outputGain.getCurrentValue(), 0.4f);

    generator.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 62) } }), -1, "", 0.25f);
    render();
    EXPECT_FLOAT_EQ (synth.outputGain.getTargetValue(), 0.2f);
    EXPECT_TRUE (synth.outputGain.isSmoothing());
}

TEST_F (GeneratorPlayback, MessagesFollowTheGeneratorsSwitch)
{
    MessageRecorder recorder (generator);
    generator.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) } }), 96, "", 1.0f);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count ("gmSetMidiFileForDawPlay"), 1);
    EXPECT_EQ (generator.dawSyncedMidiFilePlayer.loopLength.load(), 96);

    // With messages switched off, the file still reaches the player (the loop becomes 192), but no
    // message is counted.
    generator.messagesEnabled = false;
    generator.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) } }), 192, "", 1.0f);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count ("gmSetMidiFileForDawPlay"), 1);
    EXPECT_EQ (generator.dawSyncedMidiFilePlayer.loopLength.load(), 192);
}

TEST_F (GeneratorPlayback, CleanUpStopsBothPreviews)
{
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    auto& tile = *generator.generatorMidiPlayer;
    tile.setMidiFile (fileOf ({ { 0, on (1, 60) } }), 96);
    tile.play (&listener);
    generator.setMidiFileForDawPlay (fileOf ({ { 0, on (1, 60) } }), 96, "", 1.0f);
    // The tile player's play notified the listener once.
    ASSERT_EQ (listener.calls, 1);

    // Expected to stop the tile player back at position 0, notify and detach its listener, and
    // empty the DAW player's file and loop.
    generator.cleanUpPlayback();

    EXPECT_EQ (tile.playState.load(), -2);
    EXPECT_EQ (tile.position.load(), 0);
    EXPECT_EQ (listener.calls, 2);
    tile.play (nullptr);
    EXPECT_EQ (listener.calls, 2);                      // detached
    EXPECT_EQ (generator.dawSyncedMidiFilePlayer.loopLength.load(), 0);
    EXPECT_EQ (generator.dawSyncedMidiFilePlayer.getMidiFile().getNumTracks(), 0);
}
