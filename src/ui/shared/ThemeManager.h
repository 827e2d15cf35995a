#pragma once

#include <juce_graphics/juce_graphics.h>

// The background picture of the plug-in window. A theme is a PNG directly in the themes
// folder, named after the theme; the choice is kept in "theme.xml" in the settings folder
// and holds for every instance on the machine.
//
// Message thread only. The fields are read directly by the views and the settings menu.
class ThemeManager
{
public:
    static constexpr const char* defaultThemeName = "Standard";
    static constexpr const char* noThemeName = "noTheme";

    ThemeManager (const juce::File& themesFolder, const juce::File& settingsFolder);

    // Lists the themes, then applies the stored theme; when none is stored, applies and
    // stores the default (which changes nothing when its picture is missing). Reads the disc.
    void readThemeListAndStoredTheme();

    // Applies the theme called name and, when save is true, stores the choice. Changes
    // nothing when name is not the name of a picture directly in the themes folder.
    void setTheme (const juce::String& name, bool save);

    // Applies the theme named in theme.xml without storing it again. True when the file
    // gave a name, even if no picture of that name exists.
    bool setThemeFromSettings();

    // The picture of the theme called name, or juce::File() when the name could lead
    // anywhere but to a direct child of the themes folder.
    juce::File pictureOf (const juce::String& name) const;

    juce::File themeFile() const { return settingsFolder.getChildFile ("theme.xml"); }

    // How often a theme.xml was read from the disc in this process. Every look and feel
    // reads the stored theme when it is built, and an editor builds dozens of them; they
    // share one read while the file stays the same.
    static int themeFileReads();

    const juce::File themesFolder;
    const juce::File settingsFolder;
    juce::String currentThemeName { noThemeName };
    juce::Image themeImage;
    juce::StringArray themeNames;   // in the order the folder listing gives them
};
