// What opening the editor reads of the stored theme, and that no FIFO in the place of
// theme.xml or of a theme's picture holds it up.

#include "ui/frame/EditorFixture.h"

#include "support/HangWatchdog.h"
#include "support/TestPictures.h"
#include "ui/shared/PluginLookAndFeel.h"
#include "ui/shared/ThemeManager.h"

#include <sys/stat.h>

namespace
{
BuildConfig chordRows() { return { "Tonalyx", "1" }; }

juce::File themes() { return LoadSave::baseDirectory().getChildFile ("themes"); }
juce::File themeFile() { return LoadSave::settingsDirectory().getChildFile ("theme.xml"); }

void storeTheme (const juce::String& name)
{
    ASSERT_TRUE (themeFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<theme themeName=\"" + name + "\"/>\r\n"));
}

void writePicture (const juce::String& name, juce::Colour colour)
{
    const auto png = testpictures::written ("png", 30, 20, colour);
    ASSERT_TRUE (themes().createDirectory().wasOk());
    ASSERT_TRUE (themes().getChildFile (name + ".png").replaceWithData (png.getData(), png.getSize()));
}
}

class EditorThemeTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        LoadSave::createFolders();
        writePicture ("Standard", juce::Colours::blue);
        writePicture ("Washroom", juce::Colours::green);
    }

    juce::String shownTheme()
    {
        auto* laf = PluginLookAndFeel::registeredWith (model());
        return laf != nullptr ? laf->themeManager.currentThemeName : juce::String ("(none registered)");
    }
};

// Every view builds its own look and feel, and each reads the stored theme; they share
// one read of theme.xml while it stays the same.
TEST_F (EditorThemeTest, OpeningTheEditorReadsTheStoredThemeOnce)
{
    storeTheme ("Washroom");

    const auto before = ThemeManager::themeFileReads();
    makeProcessor (chordRows());
    openEditor();
    EXPECT_EQ (ThemeManager::themeFileReads() - before, 1);
    EXPECT_EQ (shownTheme(), "Washroom");

    const auto afterFirst = ThemeManager::themeFileReads();
    openEditor();
    EXPECT_EQ (ThemeManager::themeFileReads() - afterFirst, 0);

    // Another choice stored (by another instance, say) is read at the next opening.
    storeTheme ("Standard");
    const auto afterSecond = ThemeManager::themeFileReads();
    openEditor();
    EXPECT_EQ (ThemeManager::themeFileReads() - afterSecond, 1);
    EXPECT_EQ (shownTheme(), "Standard");
}

TEST_F (EditorThemeTest, AFifoAsThemeFileOrPictureDoesNotHoldTheEditorUp)
{
    struct Case
    {
        const char* what;
        const char* fifo;           // relative to the base folder
        const char* shownTheme;
        bool hasPicture;
    };

    const Case cases[] = {
        // Unreadable counts as no stored theme: the default is applied and stored.
        { "theme.xml", "settings/theme.xml", "Standard", true },
        // The theme is chosen but has no picture.
        { "the stored theme's picture", "themes/Washroom.png", "Washroom", false },
    };

    for (const auto& c : cases)
    {
        storeTheme ("Washroom");
        const auto fifo = LoadSave::baseDirectory().getChildFile (c.fifo);
        ASSERT_TRUE (fifo.deleteFile());
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0) << c.what;

        {
            testenv::HangWatchdog watchdog (juce::String ("opening the editor with a FIFO as ") + c.what);
            makeProcessor (chordRows());
            openEditor();
        }

        EXPECT_EQ (shownTheme(), c.shownTheme) << c.what;
        ASSERT_NE (PluginLookAndFeel::registeredWith (model()), nullptr);
        EXPECT_EQ (PluginLookAndFeel::registeredWith (model())->themeManager.themeImage.isValid(), c.hasPicture) << c.what;

        fifo.deleteFile();
        writePicture ("Washroom", juce::Colours::green);
    }
}
