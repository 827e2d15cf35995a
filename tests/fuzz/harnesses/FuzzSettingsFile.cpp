// The settings file "settings.xml" of the settings folder, read by LoadSave::loadSettings.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "storage/LoadSave.h"

namespace
{
// Real settings files are a few hundred bytes.
constexpr size_t maxInputBytes = 256 * 1024;

juce::String savedSettings (LoadSave& loadSave)
{
    loadSave.saveSettings();
    fuzzsupport::deliverMessages();
    return loadSave.getSettingsFile().loadFileAsString();
}
}

int fuzzSettingsFile (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& loadSave = *fuzzsupport::processor().pluginModel.loadSave;
    const auto file = loadSave.getSettingsFile();
    static const auto initialSettings = savedSettings (loadSave);

    if (! file.replaceWithData (data, size))
        fuzzsupport::fail ("settingsFile", "cannot write " + file.getFullPathName());

    loadSave.loadSettings();
    fuzzsupport::deliverMessages();

    // Settings saved after any input load and save again to the same file.
    const auto saved = savedSettings (loadSave);
    loadSave.loadSettings();

    if (savedSettings (loadSave) != saved)
        fuzzsupport::fail ("settingsFile", "saved settings do not load to themselves:\n" + saved);

    file.replaceWithText (initialSettings);
    loadSave.loadSettings();
    fuzzsupport::deliverMessages();
    return 0;
}
