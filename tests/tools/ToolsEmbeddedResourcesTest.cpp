/*
 * Checks lookup of embedded resources by name. The product variables text is found under a name
 * built from the build's product identity, and it matches its source file byte for byte. Names
 * that are unknown, differ in case, are empty or are null give no data and a size of zero.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "BinaryData.h"
#include "tools/BuildConfig.h"

TEST (ToolsEmbeddedResources, ProductVariablesAreFoundByTheNameFormedWithTheIdentity)
{
    // The name joins "variables", the identity and "_txt", so it matches the file name on disk
    // with its dot written as an underscore.
    const auto name = "variables" + BuildConfig::current().productIdentity + "_txt";
    int size = -1;
    const char* data = BinaryData::getNamedResource (name.toRawUTF8(), size);

    ASSERT_NE (data, nullptr);
    const auto file = juce::File (TONALYX_SOURCE_DIR).getChildFile ("src/resources/embedded/variablesTonalyx.txt");
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (file.loadFileAsData (onDisk));
    EXPECT_EQ (size, (int) onDisk.getSize());
    EXPECT_EQ (std::string (data, (size_t) size), onDisk.toString().toStdString());
    EXPECT_TRUE (std::string (data, (size_t) size).rfind ("enableDefaultCFX = int 0\n", 0) == 0);
    // Reading one byte past the reported size works only because the stored data ends in a zero
    // byte that the size does not count.
    EXPECT_EQ (data[size], 0);   // followed by a zero byte
}

TEST (ToolsEmbeddedResources, UnknownMissingAndEmptyNamesFindNothing)
{
    for (const char* name : { "bgTonalyxNothing_png", "bgTonalyxAbout_png", "", "variablesTonalyx_TXT",
                              "variablesOther_txt", "\xc3\xa9" })
    {
        // The size starts nonzero, so the check below shows that a miss writes zero rather than
        // leaving the value alone.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = 123;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
