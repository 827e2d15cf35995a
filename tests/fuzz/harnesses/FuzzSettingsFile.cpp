// The settings file "settings.xml" of the settings folder, read by PluginSettings::load.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// Real settings files are a few hundred bytes.
constexpr size_t maxInputBytes = 256 * 1024;

juce::String savedSettings (PluginSettings& settings)
{
    settings.save();
    fuzzsupport::deliverMessages();
    return settings.getFile().loadFileAsString();
}
}

int fuzzSettingsFile (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& settings = fuzzsupport::processor().pluginModel.settings;
    const auto file = settings.getFile();
    static const auto initialSettings = savedSettings (settings);

    if (! file.replaceWithData (data, size))
        fuzzsupport::fail ("settingsFile", "cannot write " + file.getFullPathName());

    settings.load();
    fuzzsupport::deliverMessages();

    // Settings saved after any input load and save again to the same file.
    const auto saved = savedSettings (settings);
    settings.load();

    if (savedSettings (settings) != saved)
        fuzzsupport::fail ("settingsFile", "saved settings do not load to themselves:\n" + saved);

    file.replaceWithText (initialSettings);
    settings.load();
    fuzzsupport::deliverMessages();
    return 0;
}
