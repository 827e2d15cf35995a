/*
 * Checks the generator package covers and descriptions, and the preview sound names, all read from
 * one embedded archive that entries() unzips once.
 */
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "storage/FactoryArchiveSupport.h"

namespace
{
const auto& entries()
{
    static const auto all = factoryarchive::readEntries (factoryarchive::embeddedArchive());
    return all;
}

// Checks the JPEG signature through canUnderstand, so a cover in another format under a .jpg name
// fails even though loadFrom would decode it.
bool isJpeg (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return juce::JPEGImageFormat().canUnderstand (in);
}
}

// The generator's packages: a drawn JPEG cover of the size the package browser shows and a
// description each, under data/packages, named after the package.
TEST (FactoryPackageCovers, EveryGeneratorPackageHasACoverAndADescription)
{
    const char* packages[] = { "Arpeggios", "Bass Lines", "Chords", "Grooves", "Melodies" };
    juce::StringArray covers;

    // Each .jpg below data/packages/ becomes its name without folder or extension; a nested file
    // would keep its subfolder and break the equality below.
    for (const auto& [path, bytes] : entries())
        if (path.startsWith ("data/packages/") && path.endsWith (".jpg"))
            covers.add (path.fromFirstOccurrenceOf ("data/packages/", false, false).upToLastOccurrenceOf (".jpg", false, false));

    covers.sort (false);
    // Sorted and compared whole, so an extra or missing cover fails.
    EXPECT_EQ (covers, juce::StringArray (packages, 5));

    for (const char* package : packages)
    {
        const auto cover = "data/packages/" + juce::String (package) + ".jpg";
        ASSERT_EQ (entries().count (cover), 1u) << cover;
        ASSERT_TRUE (isJpeg (entries().at (cover))) << cover;

        const auto image = juce::ImageFileFormat::loadFrom (entries().at (cover).getData(), entries().at (cover).getSize());
        EXPECT_EQ (image.getWidth(), 534) << cover;
        EXPECT_EQ (image.getHeight(), 192) << cover;

        const auto description = "data/packages/" + juce::String (package) + ".txt";
        ASSERT_EQ (entries().count (description), 1u) << description;
        // The description must have more than 40 characters after trimming.
        EXPECT_GT (entries().at (description).toString().trim().length(), 40) << description;
    }
}

// Every preview sound name maps to a sound font that the factory content installs.
TEST (FactoryPackageCovers, SoundNamesNameInstalledSoundFonts)
{
    ASSERT_EQ (entries().count ("data/sounds/names.txt"), 1u);
    int names = 0;

    // Lines without "=" and "//" comment lines are skipped.
    for (const auto& line : juce::StringArray::fromLines (entries().at ("data/sounds/names.txt").toString()))
    {
        if (! line.contains ("=") || line.trim().startsWith ("//"))
            continue;

        ++names;
        // The trimmed text after the first "=" names the font; "Piano = Grand Piano" requires
        // "data/sounds/Grand Piano.sf2".
        const auto font = line.fromFirstOccurrenceOf ("=", false, false).trim();
        EXPECT_EQ (entries().count ("data/sounds/" + font + ".sf2"), 1u) << line;
    }

    EXPECT_GE (names, 1);
}
