/*
 * Reads the theme name from theme.xml in the settings folder when the look and feel is built.
 */
#include "ui/PluginLookAndFeel.h"
#include "storage/LoadSave.h"
#include "tools/XmlInput.h"

ThemeManager::ThemeManager (const juce::File& dir) : settingsDirectory (dir) {}

void ThemeManager::setThemeFromSettings()
{
    // Reset first, so a missing or refused file, or one without the attribute, gives noTheme and
    // not the earlier name.
    currentThemeName = "noTheme";

    if (auto xml = XmlInput::parseFile (settingsDirectory.getChildFile ("theme.xml")))
        currentThemeName = xml->getStringAttribute ("theme", "noTheme");
}

PluginLookAndFeel::PluginLookAndFeel()
    : themeManager (LoadSave::settingsDirectory())
{
    themeManager.setThemeFromSettings();
}
