#include "generator/RenderFixture.h"

#include <vector>

#include "core/MidiFileRecorder.h"
#include "core/RenderCaches.h"
#include "generator/RenderModel.h"
#include "generator/RenderOwner.h"
#include "storage/StorageOwner.h"

namespace
{
// A render model in front of a plug-in model's quiet one: passes every call on and
// writes down the calls of the offline block, with what the render had lent the model
// when the block ran.
class RecordingRenderModel final : public RenderModel
{
public:
    explicit RecordingRenderModel (std::unique_ptr<RenderModel> model) : inner (std::move (model)) {}

    static std::unique_ptr<RenderModel> make (const RenderContextOrigin& origin)
    {
        return std::make_unique<RecordingRenderModel> (PluginModel::makeRenderModel (origin));
    }

    struct AtBlock
    {
        const CancellationToken* cancellation = nullptr;
        juce::uint32 sequencersStarted = 99;
        juce::uint64 seed = 0;
        int hashCode = 0;
        bool scratchPageLent = false;
    };

    std::vector<juce::String> calls;
    double timedSampleRate = 0.0, timedTempo = 0.0;
    AtBlock atBlock;

    StorageOwner& getOwner() noexcept override { return inner->getOwner(); }
    bool isDevMode() const noexcept override { return inner->isDevMode(); }
    juce::String getStringVariable (const juce::String& name) const override { return inner->getStringVariable (name); }
    int getNumPages() const noexcept override { return inner->getNumPages(); }
    PageModel* getPage (int index) const noexcept override { return inner->getPage (index); }
    void setCurrentPageNumber (int page, bool force) override { inner->setCurrentPageNumber (page, force); }
    InputTransformer& getInputTransformer() noexcept override { return inner->getInputTransformer(); }
    RenderCaches& getRenderCaches() noexcept override { return inner->getRenderCaches(); }
    double getSamplesPerTick() const noexcept override { return inner->getSamplesPerTick(); }
    MidiFileRecorder& getRecorder() noexcept override { return inner->getRecorder(); }

    void setRenderTiming (double sampleRate, double tempo) override
    {
        calls.push_back ("timing");
        timedSampleRate = sampleRate;
        timedTempo = tempo;
        inner->setRenderTiming (sampleRate, tempo);
    }

    void setOfflineRendering (bool offline) override
    {
        calls.push_back (offline ? "offline" : "online");
        inner->setOfflineRendering (offline);
    }

    void resetClock() override
    {
        calls.push_back ("reset");
        inner->resetClock();
    }

    void processBlock (int numSamples, juce::MidiBuffer& input, PatchModel& preset,
                       juce::Array<ChordChangeInfo*>& chordChanges) override
    {
        calls.push_back ("block");
        const auto& caches = inner->getRenderCaches();
        atBlock = { caches.cancellation, caches.sequencersStarted, caches.seed, caches.hashCodeForChordsAndScale,
                    caches.scratchPage != nullptr };
        inner->processBlock (numSamples, input, preset, chordChanges);
    }

    void hostStopsPlaying() override
    {
        calls.push_back ("stop");
        inner->hostStopsPlaying();
    }

private:
    std::unique_ptr<RenderModel> inner;
};

juce::MemoryBlock bytesOf (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return out.getMemoryBlock();
}
}

class RenderModelTest : public RenderFixture
{
protected:
    static std::vector<Chord> bars (int count)
    {
        std::vector<Chord> chords;
        for (int b = 0; b < count; ++b)
            chords.push_back ({ b * 384, (b + 1) * 384, b % 2 == 0 ? std::vector<int> { 48, 52, 55 } : std::vector<int> { 45, 48, 52 } });
        return chords;
    }

    static RecordingRenderModel& recorded (RenderContext& context)
    {
        return dynamic_cast<RecordingRenderModel&> (context.getModel());
    }
};

// A render reaches the model its context was given only through the render model: it
// sets the timing, then plays one offline block with the render's cancellation, seed and
// hash code lent and no sequencer started yet, stops, and takes the cancellation back.
// The file is the one a context on the plug-in model's own factory renders.
TEST_F (RenderModelTest, RenderPlaysOneOfflineBlockThroughTheModelItWasGiven)
{
    RenderContext recording (model->renderContextOrigin(), &RecordingRenderModel::make);
    RenderContext plain (model->getRenderOwner());
    auto settings = settingsFor (sequenceOf (bars (4)));
    settings.hashCodeForChordsAndScale = 4321;

    auto presetA = makePreset (BuiltInPages::chords(), "Lively 3");
    generator().resetNameCounts();
    auto presetB = makePreset (BuiltInPages::chords(), "Lively 3");
    presetA->afterFX = presetB->afterFX = { "velocityRnd(30)" };

    CancellationToken token;
    RenderResult viaRecording, viaPlain;
    ASSERT_TRUE (recording.render (*presetA, settings, token, viaRecording));
    ASSERT_TRUE (plain.render (*presetB, settings, CancellationToken(), viaPlain));

    const auto& fake = recorded (recording);
    const std::vector<juce::String> expected { "timing", "offline", "reset", "block", "stop", "online" };
    EXPECT_EQ (fake.calls, expected);
    EXPECT_EQ (fake.atBlock.cancellation, &token);
    EXPECT_EQ (fake.atBlock.sequencersStarted, 0u);
    EXPECT_NE (fake.atBlock.seed, 0u);
    EXPECT_EQ (fake.atBlock.hashCode, 4321);
    EXPECT_TRUE (fake.atBlock.scratchPageLent);
    EXPECT_EQ (recording.getModel().getRenderCaches().cancellation, nullptr);
    EXPECT_GT (recording.getModel().getRenderCaches().sequencersStarted, 0u);

    EXPECT_FALSE (viaRecording.midiFile.getNumTracks() == 0);
    EXPECT_TRUE (bytesOf (viaRecording.midiFile) == bytesOf (viaPlain.midiFile));
}

// The render's timing as the model is told it: the generator's tempo and sample rate,
// 120 and 44100 in place of values that are not positive; the ticks follow from them.
TEST_F (RenderModelTest, TimingGivenToTheModelTable)
{
    struct Case { double sampleRate, bpm, expectedRate, expectedTempo; };
    const Case cases[] = {
        { 48000.0, 90.0, 48000.0, 90.0 },
        { 96000.0, 174.0, 96000.0, 174.0 },
        { 0.0, 140.0, 44100.0, 140.0 },
        { 22050.0, 0.0, 22050.0, 120.0 },
        { -1.0, -5.0, 44100.0, 120.0 },
    };

    RenderContext context (model->renderContextOrigin(), &RecordingRenderModel::make);

    for (const auto& c : cases)
    {
        auto settings = settingsFor (sequenceOf (bars (1)));
        settings.sampleRate = c.sampleRate;
        settings.bpm = c.bpm;
        auto preset = makePreset (BuiltInPages::chords());
        RenderResult result;
        ASSERT_TRUE (context.render (*preset, settings, CancellationToken(), result)) << c.sampleRate;

        const auto& fake = recorded (context);
        EXPECT_EQ (fake.timedSampleRate, c.expectedRate) << c.sampleRate << " " << c.bpm;
        EXPECT_EQ (fake.timedTempo, c.expectedTempo) << c.sampleRate << " " << c.bpm;
        // One quarter note is as many samples as a beat at that tempo lasts.
        EXPECT_NEAR (context.getModel().getSamplesPerTick() * 96.0, c.expectedRate * 60.0 / c.expectedTempo, 1e-6);
    }
}

// A render cancelled before it starts never reaches the model's block.
TEST_F (RenderModelTest, CancelledRenderPlaysNoBlock)
{
    RenderContext context (model->renderContextOrigin(), &RecordingRenderModel::make);
    CancellationToken token;
    token.cancel();
    auto preset = makePreset (BuiltInPages::chords());
    RenderResult result;

    EXPECT_FALSE (context.render (*preset, settingsFor (sequenceOf (bars (2))), token, result));
    EXPECT_TRUE (recorded (context).calls.empty());
    EXPECT_FALSE (result.rendered);
}
