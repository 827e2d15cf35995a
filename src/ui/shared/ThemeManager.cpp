#include "ui/shared/ThemeManager.h"

#include "tools/FolderListing.h"
#include "tools/PictureFile.h"
#include "tools/SafePaths.h"
#include "tools/XmlInput.h"

ThemeManager::ThemeManager (const juce::File& themes, const juce::File& settings)
    : themesFolder (themes), settingsFolder (settings)
{
}

void ThemeManager::readThemeListAndStoredTheme()
{
    themeNames.clear();

    // Top level only: setTheme looks for the picture there and nowhere else.
    for (const auto& file : FolderListing::findChildFiles (themesFolder, juce::File::findFiles, false, "*.png"))
        themeNames.add (file.getFileNameWithoutExtension());

    if (! setThemeFromSettings())
        setTheme (defaultThemeName, true);
}

juce::File ThemeManager::pictureOf (const juce::String& name) const
{
    // The name itself must be a plain child name, so that "..", "." and separators
    // never reach the path.
    if (SafePaths::childOf (themesFolder, name) == juce::File())
        return {};

    return SafePaths::childOf (themesFolder, name + ".png");
}

void ThemeManager::setTheme (const juce::String& name, bool save)
{
    const auto picture = pictureOf (name);

    if (picture == juce::File() || ! picture.existsAsFile())
        return;

    currentThemeName = name;
    // Through the image cache, so look and feels showing the same theme share the picture;
    // a picture too large for the window, or no regular file, leaves the theme without one.
    themeImage = PictureFile::loadCached (picture);

    if (! save)
        return;

    juce::XmlElement xml ("theme");
    xml.setAttribute ("themeName", currentThemeName);
    xml.writeTo (themeFile());   // UTF-8 with header and CR LF; a failed write is not reported
}

bool ThemeManager::setThemeFromSettings()
{
    const auto file = themeFile();

    if (! file.existsAsFile())
        return false;

    const auto xml = XmlInput::parseFile (file);

    if (xml == nullptr)
        return false;

    // Files written before "themeName" carry the name as "theme".
    const auto name = xml->hasAttribute ("themeName") ? xml->getStringAttribute ("themeName")
                                                      : xml->getStringAttribute ("theme");

    if (name.isEmpty())
        return false;

    setTheme (name, false);
    return true;
}
