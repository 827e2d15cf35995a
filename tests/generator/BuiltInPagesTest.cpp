#include <gtest/gtest.h>

#include "generator/BuiltInPages.h"
#include "storage/LoadSave.h"

namespace
{
juce::File pageSource (const juce::String& fileName)
{
    return juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources").getChildFile ("pages").getChildFile (fileName);
}

juce::String withUnixLineEnds (const juce::String& text)
{
    return text.replace ("\r\n", "\n");
}
}

// Each built-in page is the data string of its readable source file, so the two never
// drift apart. On a change of the source, the message gives the data string to paste.
TEST (BuiltInPages, ConstantsAreTheirSourceFiles)
{
    struct Case { const char* fileName; juce::String dataString; };
    const Case cases[] = {
        { "Chords.pge", BuiltInPages::chords() },
        { "chordsWithoutBass.pge", BuiltInPages::chordsWithoutBass() },
    };

    for (const auto& c : cases)
    {
        const auto file = pageSource (c.fileName);
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        const auto source = file.loadFileAsString();

        EXPECT_EQ (LoadSave::getTypeIdFromDatastring (c.dataString), "txp1") << c.fileName;
        // The decoder reads data strings without their blanks, as the loader hands them over.
        const auto decoded = LoadSave::convertDatastringToString (c.dataString.removeCharacters (" "));
        EXPECT_EQ (withUnixLineEnds (decoded), withUnixLineEnds (source))
            << c.fileName << " is now\n" << LoadSave::convertStringToDatastring (source, "txp1");
    }
}

TEST (BuiltInPages, SourceNamesChooseThePage)
{
    EXPECT_EQ (BuiltInPages::forSource ("chordsWithoutBass"), BuiltInPages::chordsWithoutBass());
    EXPECT_EQ (BuiltInPages::forSource ("Chords"), BuiltInPages::chords());
    EXPECT_EQ (BuiltInPages::forSource ({}), BuiltInPages::chords());
    EXPECT_NE (BuiltInPages::chords(), BuiltInPages::chordsWithoutBass());
}
