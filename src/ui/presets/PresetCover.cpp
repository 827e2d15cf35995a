#include "ui/presets/PresetCover.h"

#include <BinaryData.h>

#include "ui/shared/Palette.h"

namespace
{
// The first of the preset's folder and the folder above it that holds name as a file.
juce::File nearest (const juce::File& preset, const char* name)
{
    const auto folder = preset.getParentDirectory();

    for (const auto& candidate : { folder.getChildFile (name), folder.getParentDirectory().getChildFile (name) })
        if (candidate.existsAsFile())
            return candidate;

    return {};
}
}

PresetCover PresetCover::forPreset (const juce::File& preset)
{
    PresetCover cover;

    const auto picture = nearest (preset, "cover.png");
    cover.image = picture != juce::File() ? juce::ImageCache::getFromFile (picture) : noCoverPicture();

    const auto info = nearest (preset, "info.txt");
    if (info != juce::File())
        cover.info = info.loadFileAsString();

    return cover;
}

juce::Image PresetCover::helpPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::presetBrowserHelp_png, BinaryData::presetBrowserHelp_pngSize);
}

juce::Image PresetCover::noCoverPicture()
{
    // Stands in until the package strip brings its own "No cover available" picture.
    juce::Image image (juce::Image::ARGB, 376, 190, true);
    juce::Graphics g (image);
    g.fillAll (Palette::presetNoCoverBackground);
    g.setColour (Palette::presetNoCoverText);
    g.setFont (juce::Font (30.0f, juce::Font::bold));
    g.drawFittedText ("No cover available", image.getBounds().reduced (20), juce::Justification::centred, 2);
    return image;
}
