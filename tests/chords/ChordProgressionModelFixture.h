#pragma once

#include "chords/ChordModelFixture.h"
#include "storage/LoadSave.h"

// The chord model's instance with its folders made, no algorithms registered and helpers
// for the scale lock setting.
class ChordProgressionModelFixture : public ChordModelFixture
{
protected:
    void SetUp() override
    {
        ChordModelFixture::SetUp();
        LoadSave::createFolders();
        model().generator.algorithmNames.clear();
        model().generator.algorithms.clear();
        takeMessages();
    }

    ChordProgressionModel& model() { return cpm(); }
    ScaleModel& generatorScale() { return generator().scaleModel; }
    RecordingUserInteraction& ui = interaction;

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

    // Sets the value in memory only ("(missing)" sets nothing) and removes the settings file.
    void setLockValue (const juce::String& value)
    {
        if (value != "(missing)")
            plugin->variables.setString (ChordProgressionModel::lockScaleSetting, value);
        settingsFile().deleteFile();
    }

    // How often the model sent message since the last look.
    int sent (const juce::String& message)
    {
        int n = 0;
        for (const auto& m : takeMessages())
            n += m == message ? 1 : 0;
        return n;
    }
};
