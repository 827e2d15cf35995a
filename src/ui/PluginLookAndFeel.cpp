#include "ui/PluginLookAndFeel.h"
#include "storage/LoadSave.h"

ThemeManager::ThemeManager (const juce::File& dir) : settingsDirectory (dir) {}

void ThemeManager::setThemeFromSettings()
{
    currentThemeName = "noTheme";

    if (auto xml = juce::parseXML (settingsDirectory.getChildFile ("theme.xml")))
        currentThemeName = xml->getStringAttribute ("theme", "noTheme");
}

PluginLookAndFeel::PluginLookAndFeel()
    : themeManager (LoadSave::settingsDirectory())
{
    themeManager.setThemeFromSettings();
}
