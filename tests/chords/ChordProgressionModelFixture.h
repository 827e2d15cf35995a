#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "chords/ChordProgressionModel.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"

// A generator build in a fresh home with its folders, the chord model wired to its
// generator, no algorithms registered and the user interaction scripted.
class ChordProgressionModelFixture : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        LoadSave::createFolders();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
        ASSERT_NE (plugin->generatorModel, nullptr);
        model().generatorModel = plugin->generatorModel.get();
        model().generator.algorithmNames.clear();
        model().generator.algorithms.clear();
        messages = std::make_unique<testenv::MessageRecorder> (model());
        testenv::MessageRecorder::pump();
        messages->messages.clear();
    }

    void TearDown() override
    {
        testenv::MessageRecorder::pump();
        messages.reset();
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    ChordProgressionModel& model() { return plugin->generatorModel->chordProgressionModel; }
    ScaleModel& generatorScale() { return plugin->generatorModel->scaleModel; }

    juce::File settingsFile() const { return LoadSave::settingsDirectory().getChildFile ("settings.xml"); }

    // The lock value as the settings file holds it; "(no file)" when nothing was saved.
    juce::String savedLockValue() const
    {
        auto xml = juce::parseXML (settingsFile());
        return xml != nullptr ? xml->getStringAttribute (ChordProgressionModel::lockScaleSetting, "(missing)") : "(no file)";
    }

    // The lock value in memory; "(missing)" when the key was never set.
    juce::String lockValue() const
    {
        return plugin->variables.hasString (ChordProgressionModel::lockScaleSetting)
                   ? plugin->getStringVariable (ChordProgressionModel::lockScaleSetting)
                   : juce::String ("(missing)");
    }

    // Sets the value in memory only, with no settings file on disk.
    void setLockValue (const juce::String& value)
    {
        if (value != "(missing)")
            plugin->variables.setString (ChordProgressionModel::lockScaleSetting, value);
        settingsFile().deleteFile();
    }

    testenv::ScriptedUserInteraction ui;
    std::unique_ptr<PluginModel> plugin;
    std::unique_ptr<testenv::MessageRecorder> messages;
};
