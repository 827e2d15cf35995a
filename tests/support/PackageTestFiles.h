/*
 * Helpers that write the image and text files package tests need, pick package names by the hash
 * residue they leave, and a fixture that builds a package browser over the packages folder of a
 * fresh documents folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "generator/PackageBrowserModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "tools/CityHash64.h"

#include <cstdint>
#include <memory>

// Files, names and folders the package tests make.
namespace packagetest
{
inline std::uint64_t hashOf (const juce::String& name)
{
    // Hashes the UTF-8 bytes of the name, without the terminating zero.
    return CityHash::cityHash64 (name.toRawUTF8(), name.getNumBytesAsUTF8());
}

// The first name "Package <n>" whose hash leaves the residue.
inline juce::String nameWithHashResidue (int modulus, int residue)
{
    // The loop ends only when a name matches, so residue must lie in 0..modulus-1; with modulus 2
    // and residue 1, the first name with an odd hash comes back.
    for (int i = 0;; ++i)
    {
        const auto name = "Package " + juce::String (i);

        // The remainder is taken on the unsigned hash and only then narrowed to int.
        if ((int) (hashOf (name) % (std::uint64_t) modulus) == residue)
            return name;
    }
}

inline void writeImage (const juce::File& file, const juce::Image& image)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // A FileOutputStream on an existing file appends, so the old file goes first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());

    // Only a png extension gives PNG; every other name gets JPEG data.
    if (file.hasFileExtension ("png"))
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    else
        ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (image, out));
}

inline void writeSolidImage (const juce::File& file, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    writeImage (file, image);
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Plain text with no Unicode header, lines ended by "\n".
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
}

// A fresh documents folder with a package browser over its packages folder.
class PackageFolders : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        // Made after the base SetUp, so the browser sees the folder that SetUp prepared.
        browser = std::make_unique<PackageBrowserModel> (packagesFolder());
    }

    static juce::File packagesFolder() { return LoadSave::dataDirectory().getChildFile ("packages"); }
    static juce::File imgFolder() { return LoadSave::dataDirectory().getChildFile ("img"); }
    static juce::File presetsFolderOf (const juce::String& name) { return LoadSave::presetsDirectory().getChildFile (name); }

    std::unique_ptr<PackageBrowserModel> browser;
};
}
