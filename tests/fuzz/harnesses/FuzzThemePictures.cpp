// Theme and cover pictures: the input's first line is theme.xml, the rest a picture. The
// picture is put where a theme, a package strip cover, a preset's cover and a generator
// package cover are looked for, and each is loaded through its real path. Nothing larger
// than the editor shows is decoded, and what is decoded has the size its header gives.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/PackageBrowserModel.h"
#include "generator/PackageModel.h"
#include "tools/PictureFile.h"
#include "tools/PictureHeader.h"
#include "ui/generator/packages/PackageCoverPicture.h"
#include "ui/presets/PackageBrowserComponent.h"
#include "ui/presets/PresetCover.h"
#include "ui/shared/ThemeManager.h"

namespace
{
// Far more than any header needs; a picture of the largest size the decoder is given
// compresses into less.
constexpr size_t maxInputBytes = 1 << 20;

void write (const juce::File& file, const void* data, size_t size)
{
    if (! file.replaceWithData (data, size))
        fuzzsupport::fail ("themePictures", "cannot write " + file.getFullPathName());
}

void checkShown (const char* where, const juce::Image& image, const juce::MemoryBlock& bytes)
{
    if (! image.isValid())
        return;

    if (image.getWidth() > PictureFile::maxSide || image.getHeight() > PictureFile::maxSide)
        fuzzsupport::fail ("themePictures", juce::String (where) + " shows a picture of " + juce::String (image.getWidth())
                                                + " x " + juce::String (image.getHeight()));

    // Our own pictures (no cover, drawn covers) come from elsewhere; a picture made of the
    // bytes has the size their header gives.
    const auto header = PictureHeader::read (bytes.getData(), bytes.getSize());

    if (! header.has_value())
        return;

    if ((int) header->width != image.getWidth() || (int) header->height != image.getHeight())
        fuzzsupport::fail ("themePictures", juce::String (where) + ": header gives " + juce::String (header->width) + " x "
                                                + juce::String (header->height) + ", the decoder made "
                                                + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()));
}
}

int fuzzThemePictures (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    static const auto folder = fuzzsupport::emptyFolder ("themePictures");
    static const auto themes = folder.getChildFile ("themes");
    static const auto settings = folder.getChildFile ("settings");
    static const auto package = folder.getChildFile ("presets").getChildFile ("Fuzzed");
    static const auto packages = folder.getChildFile ("data").getChildFile ("packages");

    for (const auto& f : { themes, settings, package, packages })
        f.createDirectory();

    const auto split = fuzzsupport::splitAtFirstLineEnd (data, size);
    const juce::MemoryBlock picture (split.rest, split.restSize);

    write (settings.getChildFile ("theme.xml"), split.head, split.headSize);

    // The picture under the names a stored theme is likely to give, and as the default.
    for (const auto& name : { "Fuzzed", "Standard" })
        write (themes.getChildFile (juce::String (name) + ".png"), picture.getData(), picture.getSize());

    write (package.getChildFile ("cover.png"), picture.getData(), picture.getSize());
    write (packages.getChildFile ("Fuzzed.jpg"), picture.getData(), picture.getSize());

    {
        ThemeManager manager (themes, settings);
        manager.readThemeListAndStoredTheme();
        checkShown ("theme", manager.themeImage, picture);

        // theme.xml is read again only when it changed (storing the default changes it).
        manager.setThemeFromSettings();
        const auto reads = ThemeManager::themeFileReads();
        manager.setThemeFromSettings();

        if (ThemeManager::themeFileReads() != reads)
            fuzzsupport::fail ("themePictures", "theme.xml read again although unchanged");
    }

    checkShown ("package strip cover", PackageBrowserComponent::coverOf (package), picture);
    checkShown ("preset cover", PresetCover::forPreset (package.getChildFile ("Beat.tvl")).image, picture);

    {
        PackageBrowserModel browser (packages);
        checkShown ("generator package cover", PackageCoverPicture::make (PackageModel ("Fuzzed", &browser)), picture);
    }

    checkShown ("picture", PictureFile::decode (picture.getData(), picture.getSize()), picture);

    // The cache lets go of pictures on a timer of the message loop; here at once.
    juce::ImageCache::releaseUnusedImages();

    themes.deleteRecursively();
    settings.getChildFile ("theme.xml").deleteFile();
    return 0;
}
