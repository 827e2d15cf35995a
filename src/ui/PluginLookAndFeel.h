#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Holds the current theme (a name and its picture) read from "theme.xml".
class ThemeManager
{
public:
    explicit ThemeManager (const juce::File& settingsDirectory = {});

    // Re-reads the theme choice from the settings folder and applies it.
    void setThemeFromSettings();

    juce::File settingsDirectory;
    juce::String currentThemeName { "noTheme" };
};

// The drawing style of every view.
class PluginLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PluginLookAndFeel();
    ThemeManager themeManager;
};
