/*
 * Checks that the theme manager reads the theme name from theme.xml in its folder. It must fall
 * back to "noTheme" when the file is missing, and must fall back the same way within a second for
 * each hostile document.
 */
#include <gtest/gtest.h>

#include "support/HostileXml.h"
#include "support/TestEnvironment.h"
#include "ui/PluginLookAndFeel.h"

TEST (ThemeManager, ReadsTheThemeNameAndRefusesHostileFilesQuickly)
{
    const auto folder = testenv::homeFolder().getNonexistentChildFile ("theme", "", false);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("theme.xml");
    ThemeManager themes (folder);

    themes.setThemeFromSettings();
    EXPECT_EQ (themes.currentThemeName, "noTheme");

    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme theme=\"dark\"/>\n"));
    themes.setThemeFromSettings();
    EXPECT_EQ (themes.currentThemeName, "dark");

    for (const auto& d : hostilexml::documents ("theme", "theme=\"dark\""))
    {
        ASSERT_TRUE (file.replaceWithText (d.text));
        // A value that no read writes, so the fallback seen after each read comes from that read.
        themes.currentThemeName = "unset";
        hostilexml::finishesWithin (1.0, d.name, [&] { themes.setThemeFromSettings(); });
        EXPECT_EQ (themes.currentThemeName, "noTheme") << d.name;
    }

    folder.deleteRecursively();
}
