// Every place that shows a picture from the disc (theme, package covers of the preset
// browser and of the generator, a preset's cover) takes it only from a regular file and
// only when its size is within what the editor shows.

#include "generator/PackageBrowserModel.h"
#include "generator/PackageModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/HangWatchdog.h"
#include "support/TestPictures.h"
#include "tools/PictureFile.h"
#include "ui/generator/packages/PackageCoverPicture.h"
#include "ui/presets/PackageBrowserComponent.h"
#include "ui/presets/PresetCover.h"
#include "ui/shared/ThemeManager.h"

#include <sys/stat.h>

using namespace testpictures;

namespace
{
// Pairs a file on disc with a function that loads what the editor would show from it. Each test
// writes or replaces that file, then calls shown().
struct PicturePath
{
    const char* what;
    juce::File (*place)();                    // where the path looks for its picture
    juce::Image (*shown)();                   // what it shows
};

juce::File themes() { return LoadSave::baseDirectory().getChildFile ("themes"); }
juce::File packageFolder() { return LoadSave::presetsDirectory().getChildFile ("Grooves"); }

// The package strip cover and the preset cover both read cover.png in the same folder; the
// generator cover reads cover.jpg.
const PicturePath paths[] = {
    { "theme",
      [] { return themes().getChildFile ("Big.png"); },
      [] {
          // A new manager on every call makes setTheme read the file at that moment.
          ThemeManager manager (themes(), LoadSave::settingsDirectory());
          manager.setTheme ("Big", false);
          return manager.themeImage;
      } },
    { "package strip cover",
      [] { return packageFolder().getChildFile ("cover.png"); },
      [] { return PackageBrowserComponent::coverOf (packageFolder()); } },
    { "preset cover",
      [] { return packageFolder().getChildFile ("cover.png"); },
      [] { return PresetCover::forPreset (packageFolder().getChildFile ("Beat.tvl")).image; } },
    { "generator package cover",
      [] { return packageFolder().getChildFile ("cover.jpg"); },
      [] {
          PackageBrowserModel browser (LoadSave::baseDirectory().getChildFile ("data/packages"));
          return PackageCoverPicture::make (PackageModel ("Grooves", &browser));
      } },
};

void put (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    // Each case a new time, so no cached picture of the case before is taken for it.
    static int step = 0;
    // step is static, so every call in any test gets a time one second later than the one before.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 12, 0) + juce::RelativeTime::seconds (++step)));
}
}

class PicturePathsTest : public FreshDocumentsFolder
{
protected:
    // The folders are created after the base setup, so every place has a parent folder.
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        LoadSave::createFolders();
    }
};

TEST_F (PicturePathsTest, ShowOnlyPicturesOfTheEditorsSize)
{
    // A side one pixel over maxSide must be refused, whether it is the width or the height.
    const auto side = PictureFile::maxSide;

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        int width;   // 0: no picture
    };

    // The small GIF is refused as well, so GIF is shown at no size. The PNG header claims a size
    // far beyond maxSide.
    const Case cases[] = {
        { "ordinary PNG", written ("png", 376, 190, juce::Colours::orange), 376 },
        { "ordinary JPEG", written ("jpg", 534, 192, juce::Colours::orange), 534 },
        { "PNG wider than the editor needs", written ("png", side + 1, 2, juce::Colours::orange), 0 },
        { "JPEG higher than the editor needs", written ("jpg", 8, side + 1, juce::Colours::orange), 0 },
        { "GIF wider than the editor needs", gif (side + 1, 1), 0 },
        { "small GIF", gif (3, 2), 0 },
        { "PNG header claiming 30000 x 30000", pngHeader (30000, 30000), 0 },
    };

    for (const auto& path : paths)
        for (const auto& c : cases)
        {
            // Each case is written, read and deleted before the next, so every path sees only one
            // file at a time.
            put (path.place(), c.bytes);

            EXPECT_EQ (path.shown().getWidth(), c.width) << path.what << ": " << c.what;

            path.place().deleteFile();
        }
}

TEST_F (PicturePathsTest, AFifoInAPicturesPlaceIsNoPicture)
{
    for (const auto& path : paths)
    {
        const auto fifo = path.place();
        ASSERT_TRUE (fifo.getParentDirectory().createDirectory().wasOk());
        // mkfifo puts a named pipe where the picture belongs. Opening it for reading would block
        // until a writer came, so the watchdog reports any hang.
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0) << path.what;

        testenv::HangWatchdog watchdog (juce::String ("showing a FIFO as the ") + path.what);
        EXPECT_FALSE (path.shown().isValid()) << path.what;

        // Two paths share cover.png, so the FIFO must be removed before the next path's mkfifo,
        // which would otherwise fail on an existing name.
        fifo.deleteFile();
    }
}
