#include <gtest/gtest.h>

#include "library/PackageZipSupport.h"
#include "storage/TagGenerator.h"
#include "support/HangWatchdog.h"
#include "support/MessageRecorder.h"
#include "support/TestEnvironment.h"
#include "support/ViewHarness.h"
#include "ui/presets/PackageBrowserComponent.h"
#include "ui/presets/PresetCover.h"
#include "tools/PictureFile.h"

#include <functional>
#include <sys/stat.h>

using testenv::MessageRecorder;

namespace
{
// Tags every folder "Package:" and its name, as the plug-in's generator does for packages.
struct FolderNameTags : TagGenerator
{
    std::unique_ptr<Scratch> makeScratch() override { return std::make_unique<Scratch>(); }
    juce::StringArray generateTags (const juce::File&, const juce::String&, Scratch*) override { return {}; }
    juce::String getPackageTagStringForFileOrDirectory (const juce::File& f) override { return "Package:" + f.getFileName(); }
};

juce::Rectangle<int> at (int x, int y) { return { x, y, 150, 77 }; }

juce::Colour centreOf (const juce::Image& image) { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); }
}

class PackageBrowserComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presets = testenv::homeFolder().getNonexistentChildFile ("presets", "", false);
        ASSERT_TRUE (presets.createDirectory().wasOk());
        strip.setSize (364, 400);
    }

    void TearDown() override { presets.deleteRecursively(); }

    juce::File package (const juce::String& name)
    {
        const auto folder = presets.getChildFile (name);
        EXPECT_TRUE (folder.createDirectory().wasOk());
        return folder;
    }

    static void writeCover (const juce::File& folder, juce::Colour colour)
    {
        const auto png = packagezips::pngOfColour (colour);
        EXPECT_TRUE (folder.getChildFile ("cover.png").replaceWithData (png.getData(), png.getSize()));
    }

    int build (TagGenerator* tags)
    {
        const int height = strip.initAndReturnHeight (presets, tags);
        strip.resized();
        return height;
    }

    juce::StringArray buttonNames() const
    {
        juce::StringArray names;
        for (const auto& [name, button] : strip.packageButtons)
            names.add (name);
        return names;
    }

    juce::File presets;
    FolderNameTags tags;
    PackageBrowserComponent strip;
};

TEST_F (PackageBrowserComponentTest, AnEmptyPresetsFolderShowsOnlyTheAllPackagesButton)
{
    presets.getChildFile ("loose.pge").replaceWithText ("<page/>");

    EXPECT_EQ (build (&tags), 86);
    EXPECT_TRUE (strip.packageButtons.empty());
    ASSERT_NE (strip.allPackagesButton, nullptr);
    EXPECT_EQ (strip.getNumChildComponents(), 1);
    EXPECT_EQ (strip.allPackagesButton->getBounds(), at (27, 9));
}

// The all-packages button and the first package share the first row; the second
// package starts the next row on the left. A folder without presets gets a button too.
TEST_F (PackageBrowserComponentTest, TwoPackagesFillOneRowAndAHalf)
{
    package ("Beats").getChildFile ("a.pge").replaceWithText ("<page/>");
    package ("Arps");

    EXPECT_EQ (build (&tags), 172);
    EXPECT_EQ (strip.allPackagesButton->getBounds(), at (27, 9));
    EXPECT_EQ (strip.packageButtons.at ("Arps")->getBounds(), at (186, 9));
    EXPECT_EQ (strip.packageButtons.at ("Beats")->getBounds(), at (27, 95));
}

// Buttons come by folder name as people read it, whatever order the folders were made in.
TEST_F (PackageBrowserComponentTest, ButtonsAreSortedByFolderName)
{
    for (auto name : { "b", "a10", "C", "A", "a9", "a" })
        package (name);

    EXPECT_EQ (build (&tags), 4 * 86);
    EXPECT_EQ (buttonNames(), (juce::StringArray { "A", "a", "a9", "a10", "b", "C" }));

    const auto bounds = [this] (const char* name) { return strip.packageButtons.at (name)->getBounds(); };
    EXPECT_EQ (bounds ("A"), at (186, 9));
    EXPECT_EQ (bounds ("a"), at (27, 95));
    EXPECT_EQ (bounds ("a9"), at (186, 95));
    EXPECT_EQ (bounds ("a10"), at (27, 181));
    EXPECT_EQ (bounds ("C"), at (27, 267));
}

// Without a tag generator every package carries the same (empty) tag; each folder still
// has its own button in its own place, and rebuilding leaves no button behind.
TEST_F (PackageBrowserComponentTest, PackagesWithTheSameTagKeepTheirOwnButtons)
{
    for (auto name : { "One", "Two", "Three" })
        package (name);

    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (build (nullptr), 2 * 86);
        EXPECT_EQ (strip.packageButtons.size(), 3u);
        EXPECT_EQ (strip.getNumChildComponents(), 4);

        juce::Array<juce::Rectangle<int>> places;
        for (auto* child : strip.getChildren())
        {
            EXPECT_FALSE (places.contains (child->getBounds()));
            places.add (child->getBounds());
        }
    }

    strip.deleteDisplayedImages();
    EXPECT_EQ (strip.getNumChildComponents(), 0);
    EXPECT_EQ (strip.allPackagesButton, nullptr);
}

// A click keeps the package's tag, info text and cover and tells the listener; the
// all-packages button clears tag and info and shows its own picture.
TEST_F (PackageBrowserComponentTest, ClicksTellWhichPackageWasChosen)
{
    const auto grooves = package ("Grooves");
    writeCover (grooves, juce::Colours::red);
    grooves.getChildFile ("info.txt").replaceWithText ("Drums and more\nby us", false, false, "\n");
    package ("Plain");
    build (&tags);
    MessageRecorder recorder (strip);

    strip.packageButtons.at ("Grooves")->triggerClick();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count (PackageBrowserComponent::packageClickedMessage), 1);
    EXPECT_EQ (strip.clickedTag, "Package:Grooves");
    EXPECT_EQ (strip.clickedInfo, "Drums and more\nby us");
    EXPECT_EQ (centreOf (strip.clickedImage), juce::Colours::red);

    strip.packageButtons.at ("Plain")->triggerClick();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (strip.clickedTag, "Package:Plain");
    EXPECT_EQ (strip.clickedInfo, "");
    EXPECT_EQ (strip.clickedImage, PackageBrowserComponent::noCoverPicture());

    strip.allPackagesButton->triggerClick();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count (PackageBrowserComponent::packageClickedMessage), 3);
    EXPECT_EQ (strip.clickedTag, "");
    EXPECT_EQ (strip.clickedInfo, "");
    EXPECT_EQ (strip.clickedImage, PackageBrowserComponent::allPackagesPicture());

    // Building the strip again keeps the last click.
    build (&tags);
    EXPECT_EQ (strip.clickedImage, PackageBrowserComponent::allPackagesPicture());
}

// The info text of the strip and of a chosen preset comes from a regular file of at most
// maxInfoBytes; a FIFO in its place holds nothing up.
TEST_F (PackageBrowserComponentTest, InfoTextsComeOnlyFromSmallRegularFiles)
{
    const auto longest = juce::String::repeatedString ("a", (int) PackageBrowserComponent::maxInfoBytes);

    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        juce::String info;
    };

    const Case cases[] = {
        { "text", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("Drums")); }, "Drums" },
        { "as long as allowed", [&] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (longest)); }, longest },
        { "longer", [&] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (longest + "a")); }, "" },
        { "FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, "" },
    };

    const auto grooves = package ("Grooves");
    const auto info = grooves.getChildFile ("info.txt");

    for (const auto& c : cases)
    {
        info.deleteFile();
        c.make (info);
        testenv::HangWatchdog watchdog (juce::String ("reading an info text: ") + c.what);

        build (&tags);
        strip.packageButtons.at ("Grooves")->triggerClick();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        EXPECT_EQ (strip.clickedInfo, c.info) << c.what;
        EXPECT_EQ (PresetCover::forPreset (grooves.getChildFile ("Beat.tvl")).info, c.info) << c.what;
    }
}

// Each button shows its package's cover, the no-cover picture when there is none, and
// a cover replaced by a new import of the package once the strip is built again.
TEST_F (PackageBrowserComponentTest, ButtonsShowTheCovers)
{
    const auto covered = package ("Covered");
    writeCover (covered, juce::Colours::blue);
    package ("Bare");
    build (&tags);

    const auto shown = [this] (const char* name) { return strip.packageButtons.at (name)->getNormalImage(); };
    EXPECT_EQ (centreOf (shown ("Covered")), juce::Colours::blue);
    EXPECT_EQ (shown ("Bare"), PackageBrowserComponent::noCoverPicture());

    const auto picture = viewharness::paintComponent (strip);
    EXPECT_EQ (picture.getPixelAt (27 + 75, 9 + 38), centreOf (PackageBrowserComponent::allPackagesPicture()));
    EXPECT_EQ (picture.getPixelAt (186 + 75, 9 + 38), centreOf (PackageBrowserComponent::noCoverPicture()));
    EXPECT_EQ (picture.getPixelAt (27 + 75, 95 + 38), juce::Colours::blue);
    EXPECT_EQ (picture.getPixelAt (180, 50).getAlpha(), 0);   // between the columns: the strip draws nothing

    writeCover (covered, juce::Colours::yellow);
    covered.getChildFile ("cover.png").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    build (&tags);
    EXPECT_EQ (centreOf (shown ("Covered")), juce::Colours::yellow);
}

// A strip built to decode its covers when painted (a browser built hidden) decodes none
// until it is painted; then each cover once, however often it is painted again, and a
// click before any paint still gives the package's cover.
TEST_F (PackageBrowserComponentTest, CoversWhenPaintedAreDecodedAtTheFirstPaintOnly)
{
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    const char* names[] = { "First", "Second", "Third" };
    for (int i = 0; i < 3; ++i)
        writeCover (package (names[i]), colours[i]);
    package ("Bare");

    strip.coversWhenPainted = true;
    const auto before = PictureFile::decodeCount();
    EXPECT_EQ (build (&tags), 3 * 86);
    EXPECT_EQ (PictureFile::decodeCount(), before);
    EXPECT_FALSE (strip.packageButtons.at ("First")->getNormalImage().isValid());

    const auto picture = viewharness::paintComponent (strip);
    EXPECT_EQ (PictureFile::decodeCount(), before + 3);
    // By name: "Bare" beside the all-packages button, then "First", "Second", "Third".
    EXPECT_EQ (picture.getPixelAt (186 + 75, 9 + 38), centreOf (PackageBrowserComponent::noCoverPicture()));
    EXPECT_EQ (picture.getPixelAt (27 + 75, 95 + 38), juce::Colours::red);
    EXPECT_EQ (picture.getPixelAt (186 + 75, 95 + 38), juce::Colours::green);
    EXPECT_EQ (picture.getPixelAt (27 + 75, 181 + 38), juce::Colours::blue);
    EXPECT_EQ (strip.packageButtons.at ("Third")->getBounds(), at (27, 181));

    viewharness::paintComponent (strip);
    EXPECT_EQ (PictureFile::decodeCount(), before + 3);

    // Built again (a rescan) and clicked before it was painted: the click shows the cover.
    writeCover (presets.getChildFile ("First"), juce::Colours::yellow);
    presets.getChildFile ("First").getChildFile ("cover.png")
        .setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10));
    build (&tags);
    EXPECT_EQ (PictureFile::decodeCount(), before + 3);
    strip.packageButtons.at ("First")->triggerClick();
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (PictureFile::decodeCount(), before + 4);
    EXPECT_EQ (centreOf (strip.clickedImage), juce::Colours::yellow);
    EXPECT_EQ (strip.clickedTag, "Package:First");
}

TEST_F (PackageBrowserComponentTest, AnUnreadableCoverGivesAnEmptyPicture)
{
    package ("Broken").getChildFile ("cover.png").replaceWithText ("no picture");
    build (&tags);
    EXPECT_FALSE (strip.packageButtons.at ("Broken")->getNormalImage().isValid());
}

// Our own pictures: an orange field for all packages, a violet one for no cover.
TEST (PackageBrowserPictures, AreOrangeAndViolet)
{
    const auto all = PackageBrowserComponent::allPackagesPicture();
    const auto none = PackageBrowserComponent::noCoverPicture();
    ASSERT_EQ (all.getBounds(), juce::Rectangle<int> (0, 0, 376, 190));
    ASSERT_EQ (none.getBounds(), juce::Rectangle<int> (0, 0, 376, 190));

    const auto field = [] (const juce::Image& image) { return image.getPixelAt (20, 170); };
    EXPECT_NEAR (field (all).getHue(), 0.07f, 0.04f);
    EXPECT_NEAR (field (none).getHue(), 0.74f, 0.05f);
}
