/*
 * Finds the picture and text for one preset by looking in the preset's folder, then in the folder
 * above it. The picture goes through the package strip's cached cover loader, so a preset and its
 * package button share one decoded image.
 */
#include "ui/presets/PresetCover.h"
#include "ui/presets/PackageBrowserComponent.h"

#include "tools/TextInput.h"

#include <BinaryData.h>

namespace
{
// The first of the preset's folder and the folder above it that holds name as a file.
juce::File nearest (const juce::File& preset, const char* name)
{
    const auto folder = preset.getParentDirectory();

    // The preset's own folder is tried first, so a nearer "cover.png" wins over the package's.
    for (const auto& candidate : { folder.getChildFile (name), folder.getParentDirectory().getChildFile (name) })
        if (candidate.existsAsFile())
            return candidate;

    // A default File means nothing was found; the callers compare against juce::File() to tell.
    return {};
}
}

PresetCover PresetCover::forPreset (const juce::File& preset)
{
    PresetCover cover;

    const auto picture = nearest (preset, "cover.png");
    // coverOf wants the package folder, so the folder holding the found file is passed, not the
    // file itself.
    cover.image = picture != juce::File() ? PackageBrowserComponent::coverOf (picture.getParentDirectory())
                                          : PackageBrowserComponent::noCoverPicture();

    const auto info = nearest (preset, "info.txt");
    if (info != juce::File())
        TextInput::readFile (info, cover.info, PackageBrowserComponent::maxInfoBytes);

    return cover;
}

juce::Image PresetCover::helpPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::presetBrowserHelp_png, BinaryData::presetBrowserHelp_pngSize);
}
