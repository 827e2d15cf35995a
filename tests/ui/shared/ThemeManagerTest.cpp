/*
 * Tests ThemeManager, which lists the pictures in a themes folder, applies one as themeImage and
 * can store the chosen name in theme.xml in a settings folder. ThemeFolders gives each test its
 * own pair of folders and deletes them afterwards. LookAndFeelTheme instead uses the product
 * folders from LoadSave, to see what a new PluginLookAndFeel applies and stores on its own. Each
 * picture is one colour, so showsColour can tell from one pixel which file was loaded. Tests
 * compare theme.xml's text and modification time to see whether it was rewritten.
 */
#include <gtest/gtest.h>

#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/HostileXml.h"
#include "support/TestEnvironment.h"
#include "ui/shared/PluginLookAndFeel.h"
#include "ui/shared/ThemeManager.h"

namespace
{
// Distinct opaque colours, one per picture, so a loaded image tells which file it came from.
const juce::Colour standardColour { 0xff204060 };
const juce::Colour washroomColour { 0xff608040 };
const juce::Colour aColour { 0xffa01010 };
const juce::Colour bColour { 0xff10a010 };

void writePicture (const juce::File& file, juce::Colour colour)
{
    // Creates parent folders for names like "sub/C.png". The old file is deleted because JUCE's
    // FileOutputStream appends to an existing file.
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    file.deleteFile();
    juce::Image image (juce::Image::RGB, 4, 3, false);
    image.clear (image.getBounds(), colour);
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// The exact text, with CRLF line ends, that a stored choice must produce, compared byte for byte.
juce::String storedText (const juce::String& name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<theme themeName=\"" + name + "\"/>\r\n";
}

// A file written long ago, so that a rewrite shows in its time as well as its text.
void writeOldFile (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.replaceWithText (text));
    // An old modification time lets a later check tell a rewrite apart from a file left alone.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 12, 0)));
}

bool showsColour (const juce::Image& image, juce::Colour colour)
{
    // Pixel (1, 1) lies inside the 4 × 3 picture. An image that was never loaded is invalid and
    // fails here.
    return image.isValid() && image.getPixelAt (1, 1) == colour;
}

// A themes folder and a settings folder of their own, side by side.
class ThemeFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name that does not exist yet, so each run starts with empty folders of its own.
        base = testenv::homeFolder().getNonexistentChildFile ("themes-test", "", false);
        ASSERT_TRUE (themes().createDirectory().wasOk());
        ASSERT_TRUE (settings().createDirectory().wasOk());
    }

    void TearDown() override { base.deleteRecursively(); }

    juce::File themes() const { return base.getChildFile ("themes"); }
    juce::File settings() const { return base.getChildFile ("settings"); }
    juce::File themeFile() const { return settings().getChildFile ("theme.xml"); }

    juce::File base;
};
}

//==============================================================================
TEST_F (ThemeFolders, ListsOnlyThePicturesDirectlyInTheThemesFolder)
{
    writePicture (themes().getChildFile ("A.png"), aColour);
    writePicture (themes().getChildFile ("B.png"), bColour);
    writePicture (themes().getChildFile ("sub/C.png"), aColour);
    ASSERT_TRUE (themes().getChildFile ("D.png").createDirectory().wasOk());
    ASSERT_TRUE (themes().getChildFile ("notes.txt").replaceWithText ("x"));

    ThemeManager manager (themes(), settings());
    manager.readThemeListAndStoredTheme();

    // The names are sorted before comparing because the folder listing order is not fixed.
    auto names = manager.themeNames;
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "A", "B" }));

    // No default picture and nothing stored: nothing applied, nothing written.
    EXPECT_EQ (manager.currentThemeName, "noTheme");
    EXPECT_FALSE (manager.themeImage.isValid());
    EXPECT_FALSE (themeFile().exists());
}

TEST_F (ThemeFolders, AMissingThemesFolderGivesNoThemes)
{
    ASSERT_TRUE (themes().deleteRecursively());

    ThemeManager manager (themes(), settings());
    manager.readThemeListAndStoredTheme();

    EXPECT_TRUE (manager.themeNames.isEmpty());
    EXPECT_EQ (manager.currentThemeName, "noTheme");
    EXPECT_FALSE (themeFile().exists());
}

TEST_F (ThemeFolders, AppliesThePictureAndStoresTheChoiceOnlyWhenAsked)
{
    writePicture (themes().getChildFile ("A.png"), aColour);
    writePicture (themes().getChildFile ("B.png"), bColour);
    ThemeManager manager (themes(), settings());

    // The second argument decides whether the choice is written to theme.xml.
    manager.setTheme ("A", false);
    EXPECT_EQ (manager.currentThemeName, "A");
    EXPECT_TRUE (showsColour (manager.themeImage, aColour));
    EXPECT_FALSE (themeFile().exists());

    manager.setTheme ("B", true);
    EXPECT_EQ (manager.currentThemeName, "B");
    EXPECT_TRUE (showsColour (manager.themeImage, bColour));
    EXPECT_EQ (themeFile().loadFileAsString(), storedText ("B"));

    // The time is set back so that the next call, which must not write, can be seen to leave the
    // file untouched.
    ASSERT_TRUE (themeFile().setLastModificationTime (juce::Time (2001, 0, 1, 12, 0)));
    const auto written = themeFile().getLastModificationTime();
    manager.setTheme ("A", false);
    EXPECT_EQ (manager.currentThemeName, "A");
    EXPECT_EQ (themeFile().loadFileAsString(), storedText ("B"));
    EXPECT_EQ (themeFile().getLastModificationTime(), written);
}

TEST_F (ThemeFolders, TakesOnlyNamesOfPicturesDirectlyInTheThemesFolder)
{
    writePicture (themes().getChildFile ("A.png"), aColour);
    // Pictures that the refused names would reach.
    writePicture (base.getChildFile ("x.png"), bColour);
    writePicture (themes().getChildFile ("sub/C.png"), bColour);
    writePicture (themes().getChildFile ("sub/sub/C.png"), bColour);
    writePicture (base.getChildFile ("elsewhere.png"), bColour);

    // Names with separators or dot parts, an empty name, an absolute path, and "C", which exists
    // only in a subfolder. All of them would reach a picture outside the themes folder, or none at
    // all.
    const juce::String refused[] = { "../x", "sub/C", "sub\\C", "./sub/C", "sub/sub/../C", "..", ".", "",
                                     base.getChildFile ("elsewhere").getFullPathName(), "C" };

    ThemeManager manager (themes(), settings());
    manager.setTheme ("A", false);

    for (const auto& name : refused)
    {
        manager.setTheme (name, true);
        EXPECT_EQ (manager.currentThemeName, "A") << name;
        EXPECT_TRUE (showsColour (manager.themeImage, aColour)) << name;
        EXPECT_FALSE (themeFile().exists()) << name;
    }

    // Nor through the stored choice: the file named a theme, which is not applied.
    writeOldFile (themeFile(), storedText ("../x"));
    // True because the file held a name, though refusing that name leaves A applied and the file
    // unchanged.
    EXPECT_TRUE (manager.setThemeFromSettings());
    EXPECT_EQ (manager.currentThemeName, "A");
    EXPECT_EQ (themeFile().loadFileAsString(), storedText ("../x"));
}

TEST_F (ThemeFolders, ReadsTheStoredName)
{
    writePicture (themes().getChildFile ("A.png"), aColour);
    writePicture (themes().getChildFile ("B.png"), bColour);

    struct Case
    {
        const char* what;
        const char* text;   // null: no theme.xml
        bool result;
        const char* theme;
    };

    // A theme file is a line; one of 70 kB is not read.
    static const auto padded = ("<theme themeName=\"A\"><!--" + juce::String::repeatedString ("x", 70 * 1024) + "--></theme>").toStdString();

    // The result is true whenever the file gives a non-empty name, even when the picture is
    // missing. themeName wins over the older theme attribute, but an empty themeName does not fall
    // back to theme.
    const Case cases[] = {
        { "no file", nullptr, false, "noTheme" },
        { "stored name", "<theme themeName=\"A\"/>", true, "A" },
        { "old attribute", "<theme theme=\"B\"/>", true, "B" },
        { "new attribute wins", "<theme themeName=\"A\" theme=\"B\"/>", true, "A" },
        { "any root, other attributes", "<settings colour=\"red\" themeName=\"B\"/>", true, "B" },
        { "picture missing", "<theme themeName=\"Gone\"/>", true, "noTheme" },
        { "empty name", "<theme themeName=\"\" theme=\"B\"/>", false, "noTheme" },
        { "no name", "<theme/>", false, "noTheme" },
        { "not XML", "themeName=A", false, "noTheme" },
        { "longer than a theme file", padded.c_str(), false, "noTheme" },
    };

    for (const auto& c : cases)
    {
        // Each case starts without theme.xml, so no case sees the file of the one before.
        themeFile().deleteFile();
        if (c.text != nullptr)
            ASSERT_TRUE (themeFile().replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + c.text));

        ThemeManager manager (themes(), settings());
        EXPECT_EQ (manager.setThemeFromSettings(), c.result) << c.what;
        EXPECT_EQ (manager.currentThemeName, c.theme) << c.what;
        // An image is loaded exactly when a theme was applied.
        EXPECT_EQ (manager.themeImage.isValid(), juce::String (c.theme) != "noTheme") << c.what;
    }
}

TEST_F (ThemeFolders, RefusesHostileFilesQuickly)
{
    writePicture (themes().getChildFile ("dark.png"), aColour);
    writePicture (themes().getChildFile ("B.png"), bColour);
    ThemeManager manager (themes(), settings());

    // Applies dark first, so each hostile file can be seen to leave it in place.
    ASSERT_TRUE (themeFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme themeName=\"dark\"/>\n"));
    EXPECT_TRUE (manager.setThemeFromSettings());
    EXPECT_EQ (manager.currentThemeName, "dark");

    for (const auto& d : hostilexml::documents ("theme", "themeName=\"B\""))
    {
        ASSERT_TRUE (themeFile().replaceWithText (d.text));
        // Starts true, so the check fails if the call never gets to set it.
        bool result = true;
        hostilexml::endsWithoutHanging (d.name, [&] { result = manager.setThemeFromSettings(); });
        EXPECT_FALSE (result) << d.name;
        EXPECT_EQ (manager.currentThemeName, "dark") << d.name;
    }
}

//==============================================================================
// What a new look and feel makes of the product's own folders.
class LookAndFeelTheme : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        // The base folders come first; createFolders then makes the product folders, and the two
        // pictures are written into them.
        FreshDocumentsFolder::SetUp();
        LoadSave::createFolders();
        writePicture (themes().getChildFile ("Standard.png"), standardColour);
        writePicture (themes().getChildFile ("Washroom.png"), washroomColour);
    }

    juce::File themes() const { return LoadSave::baseDirectory().getChildFile ("themes"); }
    juce::File themeFile() const { return LoadSave::settingsDirectory().getChildFile ("theme.xml"); }
};

TEST_F (LookAndFeelTheme, AppliesTheStoredThemeOrStoresTheDefault)
{
    struct Case
    {
        const char* what;
        const char* text;   // null: no theme.xml
        const char* theme;
        bool storesDefault;   // else theme.xml stays as it was
    };

    // No usable name applies Standard and stores it. A usable name is applied without rewriting
    // the file. A name whose picture is gone applies nothing and keeps the file.
    const Case cases[] = {
        { "no file", nullptr, "Standard", true },
        { "stored theme", "<theme themeName=\"Washroom\"/>", "Washroom", false },
        { "old attribute", "<theme theme=\"Washroom\"/>", "Washroom", false },
        { "picture deleted", "<theme themeName=\"Deleted\"/>", "noTheme", false },
        { "empty name", "<theme themeName=\"\"/>", "Standard", true },
        { "not XML", "<theme themeName=", "Standard", true },
    };

    for (const auto& c : cases)
    {
        themeFile().deleteFile();
        if (c.text != nullptr)
            writeOldFile (themeFile(), juce::String ("<?xml version=\"1.0\"?>\n") + c.text);
        // Text and time before construction, to check that the file was left alone. Without a file
        // both describe a missing file.
        const auto before = themeFile().loadFileAsString();
        const auto beforeTime = themeFile().getLastModificationTime();

        // Constructing the look and feel alone reads the themes folder and the stored choice.
        PluginLookAndFeel laf;
        const auto& manager = laf.themeManager;

        EXPECT_EQ (manager.currentThemeName, c.theme) << c.what;
        EXPECT_EQ (manager.themeImage.isValid(), juce::String (c.theme) != "noTheme") << c.what;
        if (juce::String (c.theme) == "Washroom")
            EXPECT_TRUE (showsColour (manager.themeImage, washroomColour)) << c.what;
        if (juce::String (c.theme) == "Standard")
            EXPECT_TRUE (showsColour (manager.themeImage, standardColour)) << c.what;

        auto names = manager.themeNames;
        names.sort (false);
        EXPECT_EQ (names, juce::StringArray ({ "Standard", "Washroom" })) << c.what;

        if (c.storesDefault)
        {
            EXPECT_EQ (themeFile().loadFileAsString(), storedText ("Standard")) << c.what;
        }
        else
        {
            EXPECT_EQ (themeFile().loadFileAsString(), before) << c.what;
            EXPECT_EQ (themeFile().getLastModificationTime(), beforeTime) << c.what;
        }
    }
}
