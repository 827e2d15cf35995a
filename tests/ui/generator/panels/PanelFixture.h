#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ViewHarness.h"
#include "ui/generator/panels/ModificatorPanelContent.h"

// A generator-flavour plug-in model in a fresh home, for the side panels. The tests set
// the variables they read themselves, so the shipped values don't matter.
class PanelFixture : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
        ASSERT_NE (plugin->generatorModel, nullptr);
        settle();
    }

    void TearDown() override
    {
        settle();
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    GeneratorModel& gen() { return *plugin->generatorModel; }

    // Lets the messages sent so far arrive, so that only what follows counts.
    static void settle() { EXPECT_TRUE (testenv::deliverPostedMessages (3)); }

    // A library of the test's own: n presets, all rendered and showing, the second active,
    // and a preview loaded, so that a settings change shows in all of them.
    void useRenderedLibrary (int n = 3)
    {
        auto& g = gen();
        g.activePatchModel = nullptr;
        g.patchModels.clear();

        for (int i = 0; i < n; ++i)
        {
            auto* patch = g.patchModels.add (new PatchModel (&plugin->getRenderModel(), &g));
            patch->name = "Preset " + juce::String (i + 1);
        }

        g.activePatchModel = g.patchModels[juce::jmin (1, n - 1)];
        markRendered();
    }

    void markRendered()
    {
        for (auto* patch : gen().patchModels)
        {
            patch->isDataGenerated = true;
            patch->isShowing = true;
        }

        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        track.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (96));
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        gen().dawSyncedMidiFilePlayer.setMidiFileForDawPlay (file, -1);
    }

    // What a change of a render setting leaves: the preview stopped, every preset to be
    // rendered again, only the active one still showing.
    void expectRendersInvalidated (const juce::String& what)
    {
        auto& g = gen();
        EXPECT_EQ (g.dawSyncedMidiFilePlayer.getMidiFile().getNumTracks(), 0) << what;

        for (auto* patch : g.patchModels)
        {
            EXPECT_FALSE (patch->isDataGenerated.load()) << what << ": " << patch->name;
            EXPECT_EQ (patch->isShowing.load(), patch == g.activePatchModel) << what << ": " << patch->name;
        }
    }

    void expectRendersKept (const juce::String& what)
    {
        EXPECT_EQ (gen().dawSyncedMidiFilePlayer.getMidiFile().getNumTracks(), 1) << what;

        for (auto* patch : gen().patchModels)
            EXPECT_TRUE (patch->isDataGenerated.load() && patch->isShowing.load()) << what << ": " << patch->name;
    }

    // Stands in for the frame's owner: every message of the generator refreshes the content.
    struct Relay : juce::ActionListener
    {
        Relay (GeneratorModel& g, ModificatorPanelContent& c) : generator (g), content (c) { generator.addActionListener (this); }
        ~Relay() override { generator.removeActionListener (this); }
        void actionListenerCallback (const juce::String& message) override { content.setDisplayFromModel (message); }
        GeneratorModel& generator;
        ModificatorPanelContent& content;
    };

    std::unique_ptr<PluginModel> plugin;
};
