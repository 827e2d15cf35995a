// A generator driven by an owner of the test's own, without a plug-in model: what it reads
// of its owner and what it hands it.
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

#include "PreviewTestSupport.h"
#include "generator/GeneratorModel.h"
#include "generator/GeneratorOwner.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"

using namespace previewtest;

namespace
{
class FakeGeneratorOwner final : public GeneratorOwner
{
public:
    const juce::String& productIdentity() const override { return identity; }
    bool isAlverineIdentity() const noexcept override { return alverine; }
    bool isDevMode() const noexcept override { return devMode; }
    int getHostType() const noexcept override { return hostType; }

    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue) const override
    {
        return variables.containsKey (name) ? variables[name] : defaultValue;
    }

    int getIntVariable (const juce::String& name, int defaultValue) const override
    {
        return variables.containsKey (name) ? variables[name].getIntValue() : defaultValue;
    }

    void storeSetting (const juce::String& name, const juce::String& value) override
    {
        variables.set (name, value);
        ++settingsSaved;
    }

    void postMessage (juce::ActionBroadcaster& target, const char* message) override { posted.emplace_back (&target, message); }

    double getSampleRate() const noexcept override { return sampleRate; }
    void recomputeTimingValues() override { ++timingRecomputed; }
    SynthAudioSource* getPreviewSynth() const noexcept override { return nullptr; }

    int getNumPages() const override { return 0; }
    void setCurrentPageNumber (int, bool) override {}
    PageModel* getCurrentPage() const override { return nullptr; }

    juce::Component* getDialogParent() const noexcept override { return nullptr; }
    juce::Component* getMainContentComponent() const noexcept override { return nullptr; }
    RenderOwner* getRenderOwner() noexcept override { return nullptr; }

    void setChordProgressionLoader (std::function<void (const juce::String&)> f) override { loader = std::move (f); }

    // No embedded library and no shipped data go with this identity.
    juce::String identity { "FakeOwnerProduct" };
    bool alverine = false;
    bool devMode = false;
    int hostType = 0;
    double sampleRate = 44100.0;
    juce::StringPairArray variables;
    int settingsSaved = 0;
    int timingRecomputed = 0;
    std::vector<std::pair<juce::ActionBroadcaster*, const char*>> posted;
    std::function<void (const juce::String&)> loader;
};

using GeneratorWithFakeOwner = FreshDocumentsFolder;

// Remembers the play state at each notification.
struct StateListener : juce::ChangeListener
{
    explicit StateListener (GeneratorMidiPlayer& p) : player (p) {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override { states.push_back (player.playState.load()); }

    GeneratorMidiPlayer& player;
    std::vector<int> states;
};
}

// Variables, identity and timing come from the owner, into the chord model and the inputs
// of a render alike.
TEST_F (GeneratorWithFakeOwner, ReadsVariablesIdentityAndTimingFromItsOwner)
{
    struct Case
    {
        bool alverine, devMode;
        int hostType;
        double sampleRate;
        const char* lockScale;
        const char* beatsAutomatically;
    };

    for (const auto& c : { Case { false, false, 0, 44100.0, "0", "0" },
                           Case { true, true, 3, 96000.0, "1", "1" } })
    {
        FakeGeneratorOwner owner;
        owner.alverine = c.alverine;
        owner.devMode = c.devMode;
        owner.hostType = c.hostType;
        owner.sampleRate = c.sampleRate;
        owner.variables.set ("chordTransformActions", "Up = 20,9,0_; Down=2,9,0_");
        owner.variables.set (ChordProgressionModel::lockScaleSetting, c.lockScale);
        owner.variables.set ("alwaysCalculateNumberOfBeatsAutomatically", c.beatsAutomatically);

        GeneratorModel g (&owner, nullptr);
        SCOPED_TRACE (c.alverine ? "alverine" : "other");

        auto& chords = g.chordProgressionModel;
        EXPECT_EQ (chords.chordTransformMap.size(), 2);
        EXPECT_EQ (chords.chordTransformMap["Up"], "20,9,0_");
        EXPECT_EQ (chords.isScaleLocked(), juce::String (c.lockScale) == "1");
        // The identity gives the chord model its starting progression and scale.
        EXPECT_EQ (chords.chordProgressionAvailable, c.alverine);
        EXPECT_EQ (chords.originalSequence.getNumEvents() > 0, c.alverine);

        const auto settings = g.makeRenderSettings();
        EXPECT_DOUBLE_EQ (settings.sampleRate, c.sampleRate);
        EXPECT_EQ (settings.hostType, c.hostType);
        EXPECT_EQ (settings.devMode, c.devMode);
        EXPECT_EQ (settings.alwaysCalculateNumberOfBeatsAutomatically, juce::String (c.beatsAutomatically).getIntValue());
        EXPECT_EQ (owner.timingRecomputed, 1);
    }
}

// The editor's way to load chords reaches this generator while it lives, and goes with it.
TEST_F (GeneratorWithFakeOwner, GivesItsOwnerTheChordLoaderWhileItLives)
{
    FakeGeneratorOwner owner;

    {
        GeneratorModel g (&owner, nullptr);
        ASSERT_TRUE ((bool) owner.loader);

        const juce::String part = "bpm:120;mt:4;mb:4;tpq:96;sRoot:2;sScale:2;data:N50,100:0|N54,100:0|n50:384|n54:384|;";
        owner.loader (part + "^" + part);

        EXPECT_TRUE (g.chordProgressionModel.chordProgressionAvailable);
        EXPECT_EQ (g.chordProgressionModel.originalSequence.getNumEvents(), 4);
        EXPECT_EQ (g.scaleModel.rootNote, 2);
    }

    EXPECT_FALSE ((bool) owner.loader);
}

// A scale lock set through the chord model is kept in the owner's settings.
TEST_F (GeneratorWithFakeOwner, ChordModelSettingsAreStoredByTheOwner)
{
    FakeGeneratorOwner owner;
    GeneratorModel g (&owner, nullptr);
    ChordProgressionOwner& chordsOwner = g;
    ASSERT_FALSE (g.chordProgressionModel.isScaleLocked());

    chordsOwner.storeSetting (ChordProgressionModel::lockScaleSetting, "1");

    EXPECT_EQ (owner.settingsSaved, 1);
    EXPECT_TRUE (g.chordProgressionModel.isScaleLocked());
}

// The stop an all-notes-off asks for on the audio thread travels through the owner's
// message path: the listener hears of it only once the owner delivers it.
TEST_F (GeneratorWithFakeOwner, AudioThreadStopOfThePreviewGoesThroughTheOwner)
{
    FakeGeneratorOwner owner;
    GeneratorMidiPlayer player (&owner, nullptr, nullptr);
    StateListener listener (player);
    auto messages = tickStorage();

    player.setMidiFile (fileOf ({ { 0, on (1, 60) } }), 96);
    player.play (&listener);
    player.advanceOneTick (messages);
    ASSERT_EQ (player.playState.load(), 1);

    std::thread audio ([&] { player.requestStopFromAudioThread(); });
    audio.join();

    ASSERT_EQ (owner.posted.size(), 1u);
    testenv::MessageRecorder::pump (50);   // a fixed time: nothing arrives on its own
    EXPECT_EQ (listener.states, (std::vector<int> { -1 }));    // not delivered yet

    for (const auto& [target, message] : owner.posted)
        target->sendActionMessage (message);

    EXPECT_TRUE (testenv::pumpUntil ([&] { return listener.states.size() >= 2; }));
    EXPECT_EQ (listener.states, (std::vector<int> { -1, -2 }));
}
