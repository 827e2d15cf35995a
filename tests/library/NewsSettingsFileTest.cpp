/*
 * Tests the news settings file: parse reads tagged values from text and keeps the defaults for
 * anything absent or unusable, and write stores five tagged CRLF lines that read back to the same
 * values. The values are compared through format, so a single string covers all five fields. The
 * second test also checks that a folder sitting where the file should be reads as default
 * settings.
 */
#include <gtest/gtest.h>

#include "library/NewsSettingsFile.h"
#include "support/TestEnvironment.h"

TEST (NewsSettingsFile, ReadsWhatItFindsAndKeepsTheDefaultsForTheRest)
{
    // Both switches default to on and the strings to empty. "0" and "no" both switch a feature
    // off. Tags may come in any order, and surrounding spaces are trimmed, so " p-1 " reads as
    // "p-1". The next-check value is kept as written, even "12x". A tag that is never closed is
    // ignored. The names "../x" and "a b" are refused, so both file names stay empty.
    const struct { const char* what; juce::String text; bool global, product; const char* next, *globalName, *productName; } cases[] = {
        { "empty",            "",                                                                        true,  true,  "",    "",   "" },
        { "switched off",     "<workWithGlobalInformation> 0 </workWithGlobalInformation>"
                              "<workWithProductInformation>no</workWithProductInformation>",             false, false, "",    "",   "" },
        { "any order",        "<showThisFileProduct> p-1 </showThisFileProduct>"
                              "<whenShouldWeCheckTheServerForInformationNextTime>12x</whenShouldWeCheckTheServerForInformationNextTime>",
                                                                                                         true,  true,  "12x", "",   "p-1" },
        { "unclosed tag",     "<showThisFileGlobal> g-1",                                                true,  true,  "",    "",   "" },
        { "names not plain",  "<showThisFileGlobal> ../x </showThisFileGlobal><showThisFileProduct>a b</showThisFileProduct>",
                                                                                                         true,  true,  "",    "",   "" },
    };

    for (const auto& c : cases)
    {
        // parse works on text, so none of these cases touches the disk.
        const auto values = NewsSettingsFile::parse (c.text);
        EXPECT_EQ (values.workWithGlobalInformation, c.global) << c.what;
        EXPECT_EQ (values.workWithProductInformation, c.product) << c.what;
        EXPECT_EQ (values.whenShouldWeCheckTheServerForInformationNextTime, c.next) << c.what;
        EXPECT_EQ (values.showThisFileGlobal, c.globalName) << c.what;
        EXPECT_EQ (values.showThisFileProduct, c.productName) << c.what;
    }
}

TEST (NewsSettingsFile, WritesFiveTaggedLinesAndReadsThemBack)
{
    const auto folder = testenv::homeFolder().getChildFile ("news-settings");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("settings.dat");

    NewsSettingsFile::Values values;
    // Only three fields are changed. Product information stays on and the global name stays empty,
    // which is written as two spaces between its tags.
    values.workWithGlobalInformation = false;
    values.whenShouldWeCheckTheServerForInformationNextTime = "1800000000000";
    values.showThisFileProduct = "p-1";
    ASSERT_TRUE (NewsSettingsFile::write (file, values));

    EXPECT_EQ (file.loadFileAsString(),
               "<workWithGlobalInformation> 0 </workWithGlobalInformation>\r\n"
               "<workWithProductInformation> 1 </workWithProductInformation>\r\n"
               "<whenShouldWeCheckTheServerForInformationNextTime> 1800000000000 </whenShouldWeCheckTheServerForInformationNextTime>\r\n"
               "<showThisFileGlobal>  </showThisFileGlobal>\r\n"
               "<showThisFileProduct> p-1 </showThisFileProduct>\r\n");

    const auto back = NewsSettingsFile::read (file);
    // A round trip through write and read must give values that format the same as the ones
    // written.
    EXPECT_EQ (NewsSettingsFile::format (back), NewsSettingsFile::format (values));

    // A folder where the file should be reads as no settings.
    const auto blocked = folder.getChildFile ("blocked.dat");
    // Creating blocked.dat/x makes blocked.dat a folder, so read meets a directory where it
    // expects a file.
    ASSERT_TRUE (blocked.getChildFile ("x").create().wasOk());
    EXPECT_EQ (NewsSettingsFile::format (NewsSettingsFile::read (blocked)), NewsSettingsFile::format ({}));
    // This folder is not removed by any fixture, so the test deletes it itself.
    folder.deleteRecursively();
}
