#pragma once

#include "generator/PackageModel.h"

// The picture of a package's cover, made from what the package describes.
class PackageCoverPicture
{
public:
    // The cover file's picture (decoded once and shared, PictureFile::loadCached; invalid
    // when the file cannot be decoded), else the drawn cover.
    static juce::Image make (const PackageModel::Cover& cover);
    static juce::Image make (const PackageModel& package) { return make (package.describeCover()); }

    // The cover drawn from the name alone (PackageModel::describeDrawnCover).
    static juce::Image drawCover (const juce::String& name, const juce::File& overlayFolder)
    {
        return make (PackageModel::describeDrawnCover (name, overlayFolder));
    }

private:
    static juce::Image draw (const PackageModel::Cover& cover);
};
