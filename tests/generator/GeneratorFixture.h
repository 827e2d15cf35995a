#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"

// A generator-flavour plug-in model in a fresh home. Tests that need product variables
// or files read at construction set them up first and then build a generator of their
// own on the same plug-in model (makeGenerator).
class GeneratorFixture : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
        ASSERT_NE (plugin->generatorModel, nullptr);
    }

    void TearDown() override
    {
        generator.reset();
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    // The generator under test: the one built last by makeGenerator, else the plug-in's.
    GeneratorModel& gen() { return generator != nullptr ? *generator : *plugin->generatorModel; }

    GeneratorModel& makeGenerator()
    {
        generator.reset();
        generator = std::make_unique<GeneratorModel> (&plugin->getGeneratorOwner(), &plugin->getRenderModel());
        return *generator;
    }

    PatchModel* addPatch (const juce::String& name, const juce::String& sound = {})
    {
        auto* patch = gen().patchModels.add (new PatchModel (&plugin->getRenderModel(), &gen()));
        patch->name = name;
        patch->soundName = sound;
        return patch;
    }

    // Lets the messages sent so far arrive, so that only what follows counts.
    static void settle() { EXPECT_TRUE (testenv::deliverPostedMessages (3)); }

    juce::File writeFile (const juce::File& file, const juce::String& text)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Every setting of the saved state away from its default (tags must be in allTags to
    // survive a restore).
    static void setEverySetting (GeneratorModel& g)
    {
        g.currentPageIndex = 3;
        g.bpm = 97.25;
        g.swing = 0.62;
        g.swingType = 8;
        g.speedModificator = 0.5;
        g.externalInputChoice = 3;
        g.velocityInputChoice = 110;
        g.soundName = "Strings";
        g.hashCodeForChordsAndScale = -123456;
        g.octaveShift = -2;
        g.scaleModel.setRootNote (9);
        g.scaleModel.setScaleNumber (5);
        g.searchString = "pkg(Pads) warm";
        g.allTags.addArray ({ "Bass", "Chill", "Dark" });
        g.selectedTags = { "Dark", "Bass" };
        g.selectedTagsPerCluster.set ("", g.selectedTags);
    }

    // The settings as "name=value" lines, so that two generators compare line by line.
    static juce::StringArray settingsOf (const GeneratorModel& g)
    {
        return { "currentPageIndex=" + juce::String (g.currentPageIndex),
                 "bpm=" + juce::String (g.bpm, 6),
                 "swing=" + juce::String (g.swing, 6),
                 "swingType=" + juce::String (g.swingType),
                 "speedModificator=" + juce::String (g.speedModificator, 6),
                 "externalInputChoice=" + juce::String (g.externalInputChoice),
                 "velocityInputChoice=" + juce::String (g.velocityInputChoice),
                 "soundName=" + g.soundName,
                 "hashCodeForChordsAndScale=" + juce::String (g.hashCodeForChordsAndScale),
                 "octaveShift=" + juce::String (g.octaveShift),
                 "scale=" + juce::String (g.scaleModel.rootNote) + "/" + juce::String (g.scaleModel.scaleNumber)
                     + "/" + g.scaleModel.getScaleNoteJumpArrayAsString(),
                 "searchString=" + g.searchString,
                 "selectedTags=" + g.selectedTags.joinIntoString ("|"),
                 "activePatchModel=" + (g.activePatchModel != nullptr ? g.activePatchModel->name : juce::String ("(none)")) };
    }

    SynthAudioSource& synth() { return *plugin->synthAudioSource; }

    std::unique_ptr<PluginModel> plugin;
    std::unique_ptr<GeneratorModel> generator;
};
