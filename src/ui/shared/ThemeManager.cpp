#include "ui/shared/ThemeManager.h"

#include "tools/FolderListing.h"
#include "tools/PictureFile.h"
#include "tools/SafePaths.h"
#include "tools/TextInput.h"
#include "tools/XmlInput.h"

#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace
{
// What tells one content of a file from another without reading it. A rewrite of
// theme.xml makes a new file and renames it into place, so the inode changes too.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    static std::optional<FileStamp> of (const juce::File& file)
    {
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;

        return FileStamp { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
    }

    bool operator== (const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
            && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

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
