#include "ui/shared/ThemeManager.h"

#include "tools/FileStamp.h"
#include "tools/FolderListing.h"
#include "tools/PictureFile.h"
#include "tools/SafePaths.h"
#include "tools/TextInput.h"
#include "tools/XmlInput.h"

#include <mutex>
#include <optional>

namespace
{
// The name that theme.xml gave when it was last read, and what the file was then.
struct StoredChoice
{
    std::mutex lock;
    juce::String path;
    std::optional<FileStamp> stamp;
    juce::String name;
    int reads = 0;
};

StoredChoice& storedChoice()
{
    static StoredChoice choice;
    return choice;
}

// The theme name stored in file, empty when there is none. Read from the disc only when
// the file is not the one read last time.
juce::String storedThemeName (const juce::File& file)
{
    auto& choice = storedChoice();
    const std::lock_guard<std::mutex> guard (choice.lock);

    const auto stamp = FileStamp::of (file);

    if (stamp.has_value() && choice.stamp.has_value() && choice.path == file.getFullPathName() && *stamp == *choice.stamp)
        return choice.name;

    ++choice.reads;
    juce::String text, name;

    // One element with one attribute; anything much longer is no theme file.
    constexpr juce::int64 maxThemeFileBytes = 64 * 1024;

    const auto xml = TextInput::readFile (file, text, maxThemeFileBytes) ? XmlInput::parse (text) : nullptr;

    // Files written before "themeName" carry the name as "theme".
    if (xml != nullptr)
        name = xml->hasAttribute ("themeName") ? xml->getStringAttribute ("themeName")
                                               : xml->getStringAttribute ("theme");

    // A file that changed while it was read is read again next time.
    const auto after = FileStamp::of (file);
    const bool unchanged = stamp.has_value() && after.has_value() && *stamp == *after;

    choice.path = file.getFullPathName();
    choice.stamp = unchanged ? stamp : std::nullopt;
    choice.name = name;
    return name;
}

void forgetStoredThemeName()
{
    auto& choice = storedChoice();
    const std::lock_guard<std::mutex> guard (choice.lock);
    choice.stamp.reset();
}
}

int ThemeManager::themeFileReads()
{
    auto& choice = storedChoice();
    const std::lock_guard<std::mutex> guard (choice.lock);
    return choice.reads;
}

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
    forgetStoredThemeName();
    xml.writeTo (themeFile());   // UTF-8 with header and CR LF; a failed write is not reported
}

bool ThemeManager::setThemeFromSettings()
{
    const auto file = themeFile();

    if (! file.existsAsFile())
        return false;

    const auto name = storedThemeName (file);

    if (name.isEmpty())
        return false;

    setTheme (name, false);
    return true;
}
