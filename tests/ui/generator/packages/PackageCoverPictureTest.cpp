/*
 * Tests how PackageCoverPicture::make picks a package's cover and how drawCover draws one when no
 * cover file exists. make takes the first cover file that exists, in this order: "<name>.jpg" in
 * the packages folder, then cover.jpg in the presets folder, then cover.png. It does not fall back
 * past a file that fails to decode. Each file is decoded once for all models of that name, and
 * names that are not a single file name read no file. drawCover depends only on the name and the
 * image folder: the hash picks a gradient row, a band and the white name are drawn on top, and an
 * overlay from the image folder is laid on unscaled and centred.
 */
#include <gtest/gtest.h>

#include "generator/PackageBrowserModel.h"
#include "generator/PackageModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/PackageTestFiles.h"
#include "support/ViewHarness.h"
#include "tools/PictureFile.h"
#include "ui/generator/packages/PackageCoverPicture.h"

#include <cstdlib>
#include <memory>

using namespace packagetest;

namespace
{
::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Each channel, alpha included, is checked on its own against the tolerance, so a pixel passes
    // only if all four channels are close.
    const bool near = std::abs (actual.getRed() - expected.getRed()) <= tolerance
                      && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
                      && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
                      && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;

    if (near)
        return ::testing::AssertionSuccess();

    // The failure message prints both colours with alpha, so a failing pixel shows its actual
    // value in the test log.
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}
}

class PackageCoverPictureTest : public packagetest::PackageFolders {};

TEST_F (PackageCoverPictureTest, CoverComesFromTheFirstFileThatExists)
{
    // Each place gets a cover of its own width, so the width tells which one was taken.
    enum Place { packagesJpg = 1, presetsJpg = 2, presetsPng = 4, undecodablePackagesJpg = 8 };

    struct Case
    {
        // A bit mask of Place values, one bit for each file the case writes.
        int places;
        int expectedWidth;   // 0: an invalid image
    };

    // With all three files present the width is 10, because the packages jpg comes first. With
    // only the presets files it is 12, because jpg beats png. With no file the drawn cover
    // appears. The last case gives 0: an undecodable first file is still taken, so the valid
    // presets jpg is never reached.
    const Case cases[] = {
        { packagesJpg, 10 },
        { presetsJpg, 12 },
        { presetsPng, 14 },
        { packagesJpg | presetsJpg | presetsPng, 10 },
        { presetsJpg | presetsPng, 12 },
        { 0, PackageModel::coverWidth },
        { undecodablePackagesJpg | presetsJpg, 0 },
    };

    int caseIndex = 0;

    for (const auto& c : cases)
    {
        // Every case gets its own name, so files written by earlier cases, which stay on disc,
        // cannot satisfy a later case.
        const auto name = "Case " + juce::String (caseIndex++);

        if (c.places & packagesJpg)
            writeSolidImage (packagesFolder().getChildFile (name + ".jpg"), 10, 10);
        if (c.places & presetsJpg)
            writeSolidImage (presetsFolderOf (name).getChildFile ("cover.jpg"), 12, 12);
        if (c.places & presetsPng)
            writeSolidImage (presetsFolderOf (name).getChildFile ("cover.png"), 14, 14);
        // This writes to the same path as the packagesJpg bit, so the two bits are never combined
        // in one case.
        if (c.places & undecodablePackagesJpg)
            writeText (packagesFolder().getChildFile (name + ".jpg"), "not an image");

        PackageModel package (name, browser.get());
        const auto image = PackageCoverPicture::make (package);

        // An invalid image maps to 0, so one comparison covers both the decoded and the invalid
        // outcome.
        EXPECT_EQ (image.isValid() ? image.getWidth() : 0, c.expectedWidth) << name;
    }
}

// The package tiles, the side bar and the browser all show a package's cover: its file is
// decoded once for all of them, however many models and views ask.
TEST_F (PackageCoverPictureTest, ACoverFileIsDecodedOnceForEveryoneWhoShowsIt)
{
    // One name is served from the packages folder and the other from the presets png, so sharing
    // is checked on both lookup routes.
    writeSolidImage (packagesFolder().getChildFile ("Shared.jpg"), 10, 10);
    writeSolidImage (presetsFolderOf ("Own").getChildFile ("cover.png"), 14, 14);

    for (const char* name : { "Shared", "Own" })
    {
        SCOPED_TRACE (name);
        PackageModel package (name, browser.get());
        // A second model of the same name shows that sharing reaches across model instances, not
        // only across repeated calls on one model.
        PackageModel sameName (name, browser.get());

        // The count is taken as a difference, because the counter is read before and after and may
        // already hold decodes from before.
        const int before = PictureFile::decodeCount();
        const auto first = PackageCoverPicture::make (package);
        const auto second = PackageCoverPicture::make (sameName);
        const auto third = PackageCoverPicture::make (package);

        // Three makes from two models must cost exactly one decode.
        EXPECT_EQ (PictureFile::decodeCount() - before, 1);
        ASSERT_TRUE (first.isValid());
        // Equal pixel-data pointers mean all three images use the same decoded pixels rather than
        // separate decodes.
        EXPECT_EQ (first.getPixelData(), second.getPixelData());
        EXPECT_EQ (first.getPixelData(), third.getPixelData());
    }
}

TEST_F (PackageCoverPictureTest, DrawnCoverIsTheOneDrawnFromTheName)
{
    // No file exists for this name, so make must give exactly what drawCover draws from the name
    // and the image folder.
    PackageModel package ("Nothing On Disc", browser.get());
    EXPECT_TRUE (viewharness::sameImage (PackageCoverPicture::make (package), PackageCoverPicture::drawCover ("Nothing On Disc", imgFolder())));
}

TEST_F (PackageCoverPictureTest, NamesThatAreNoSingleFileNameReadNoFile)
{
    // Every file a lookup by one of these names could reach, by climbing out of a folder,
    // going into a sub-folder or taking the name literally.
    const auto data = LoadSave::dataDirectory();
    // Trap files hold the text "trap" and a 7-pixel-wide picture; reading any of them would show
    // up as that description or that width.
    const auto base = LoadSave::baseDirectory();
    const auto presets = LoadSave::presetsDirectory();

    for (const auto& folder : { data.getChildFile ("secret"), base.getChildFile ("secret"), base, presets,
                                packagesFolder().getChildFile ("a"), presets.getChildFile ("a").getChildFile ("b"),
                                presets.getChildFile ("a\\b"), presets.getChildFile ("Bass\nLines") })
    {
        writeText (folder.getChildFile ("info.txt"), "trap");
        writeSolidImage (folder.getChildFile ("cover.jpg"), 7, 7);
    }

    // These are the files that joining a name literally with ".txt" or ".jpg" in the packages
    // folder would reach.
    for (const auto& fileBase : { data.getChildFile ("secret"), packagesFolder().getChildFile ("a").getChildFile ("b"),
                                  packagesFolder().getChildFile ("a\\b"), packagesFolder().getChildFile ("Bass\nLines"),
                                  packagesFolder().getChildFile ("Tab\tName"), packagesFolder().getChildFile ("Del\x7f") })
    {
        writeText (fileBase.withFileExtension ("txt"), "trap");
        writeSolidImage (fileBase.withFileExtension ("jpg"), 7, 7);
    }

    // The names cover climbing out of a folder, current and empty names, both kinds of separator,
    // control characters and an absolute path.
    const char* const names[] = { "../secret", "..", ".", "", "a/b", "a\\b", "sub/../../secret",
                                  "Bass\nLines", "Tab\tName", "Del\x7f", "/tmp" };

    for (const auto* rawName : names)
    {
        const auto name = juce::String::fromUTF8 (rawName);
        PackageModel package (name, browser.get());

        // An empty description shows that no text file was read for the name.
        EXPECT_TRUE (package.description.isEmpty()) << rawName;

        const auto image = PackageCoverPicture::make (package);
        // A cover of the drawn size rather than width 7 shows that no trap picture was decoded.
        EXPECT_EQ (image.getWidth(), PackageModel::coverWidth) << rawName;
        EXPECT_EQ (image.getHeight(), PackageModel::coverHeight) << rawName;
    }

    // The same folders serve a proper name.
    writeText (packagesFolder().getChildFile ("Bass Lines.txt"), "fine");
    // This positive control shows that an ordinary name with a space still reads both of its
    // files, so the rejection is not a blanket one.
    writeSolidImage (packagesFolder().getChildFile ("Bass Lines.jpg"), 9, 9);
    PackageModel proper ("Bass Lines", browser.get());
    EXPECT_EQ (proper.description, "fine");
    EXPECT_EQ (PackageCoverPicture::make (proper).getWidth(), 9);
}

TEST_F (PackageCoverPictureTest, EqualNamesGiveEqualCoversAndOtherNamesOtherOnes)
{
    // drawCover is deterministic: two draws for one name must match pixel for pixel, while a
    // different name must differ.
    EXPECT_TRUE (viewharness::sameImage (PackageCoverPicture::drawCover ("Grooves", imgFolder()), PackageCoverPicture::drawCover ("Grooves", imgFolder())));
    EXPECT_FALSE (viewharness::sameImage (PackageCoverPicture::drawCover ("Grooves", imgFolder()), PackageCoverPicture::drawCover ("Melodies", imgFolder())));
}

TEST_F (PackageCoverPictureTest, GradientRunsFromTheTableRowOfTheHashModulo19)
{
    // Row i holds the expected bottom-left and top-right colours for a name whose hash leaves
    // residue i modulo 19.
    const juce::uint32 expected[19][2] = {
        { 0xffffa500, 0xff800080 }, { 0xff0077ff, 0xff40e0d0 }, { 0xff00c9ff, 0xff92fe9d }, { 0xfffbd062, 0xff22c1c3 },
        { 0xff1cb5e0, 0xff000851 }, { 0xff8360c3, 0xff2ebf91 }, { 0xff009fff, 0xffec2f4b }, { 0xfffdc830, 0xfff37335 },
        { 0xff005aa7, 0xfffffde4 }, { 0xffda4453, 0xff89216b }, { 0xffa8c0ff, 0xff3f2b96 }, { 0xff108dc7, 0xffef8e38 },
        { 0xfffc5c7d, 0xff6a82fb }, { 0xfffffbd5, 0xffb20a2c }, { 0xff22c1c3, 0xfffdbb2d }, { 0xfffa709a, 0xfffee140 },
        { 0xff84fab0, 0xff8fd3f4 }, { 0xfffccb90, 0xffd57eeb }, { 0xfff093fb, 0xfff5576c },
    };

    for (int row = 0; row < 19; ++row)
    {
        // nameWithHashResidue supplies a name for each residue, so every table row is reached
        // once.
        const auto name = nameWithHashResidue (19, row);
        // An empty image folder means no overlay is drawn, so the corners show the gradient alone.
        const auto cover = PackageCoverPicture::drawCover (name, {});

        // Bottom-left and top-right corners, away from the band and the name.
        EXPECT_TRUE (colourNear (cover.getPixelAt (0, 191), juce::Colour (expected[row][0]), 3)) << name;
        // The cover is 534 by 192, so (0, 191) and (533, 0) are its corners; a tolerance of 3
        // allows for rounding in the gradient.
        EXPECT_TRUE (colourNear (cover.getPixelAt (533, 0), juce::Colour (expected[row][1]), 3)) << name;
    }
}

TEST_F (PackageCoverPictureTest, OrangeToPurpleCoverHasItsBandAndName)
{
    const auto name = nameWithHashResidue (19, 0);
    const auto cover = PackageCoverPicture::drawCover (name, {});

    // The band covers rows 119 to 165 from x 0. Its colour from purple: hue 300 degrees,
    // saturation 1 - 0.2, lightness 0.25 - 0.35 raised to 0.1, i.e. RGB (46, 5, 46), at
    // alpha 0x80 over the gradient, which at (5, 140) is about (250, 158, 5).
    EXPECT_TRUE (colourNear (cover.getPixelAt (5, 140), juce::Colour (148, 81, 26), 4));
    // Blending at alpha 128/255 gives 250 + (46 - 250) * 0.502 ≈ 148, and likewise 81 and 26,
    // which is the value checked above. Row 118 must equal the bare gradient, rows 119 and 165
    // must equal the band, and row 166 must differ by more than 20, so the band spans exactly rows
    // 119 to 165.
    EXPECT_TRUE (colourNear (cover.getPixelAt (5, 118), juce::Colour (248, 156, 7), 4));
    EXPECT_TRUE (colourNear (cover.getPixelAt (5, 119), cover.getPixelAt (5, 140), 2));
    EXPECT_TRUE (colourNear (cover.getPixelAt (5, 165), cover.getPixelAt (5, 140), 3));
    EXPECT_FALSE (colourNear (cover.getPixelAt (5, 166), cover.getPixelAt (5, 165), 20));

    // The white name lies in its box (x from 42, rows 102 to 161), nowhere else.
    auto isWhite = [] (juce::Colour c) { return c.getRed() > 235 && c.getGreen() > 235 && c.getBlue() > 235; };
    // White pixels are counted inside and outside the name's box, with the box bounded on the left
    // and top and bottom but not on the right.
    int whiteInBox = 0, whiteElsewhere = 0;

    for (int y = 0; y < cover.getHeight(); ++y)
        for (int x = 0; x < cover.getWidth(); ++x)
            if (isWhite (cover.getPixelAt (x, y)))
                ++(y >= 102 && y < 162 && x >= 42 ? whiteInBox : whiteElsewhere);

    // More than 20 white pixels in the box shows the name was drawn; none outside shows it neither
    // spills out nor shows white elsewhere.
    EXPECT_GT (whiteInBox, 20);
    EXPECT_EQ (whiteElsewhere, 0);
}

TEST_F (PackageCoverPictureTest, OverlayIsDrawnUnscaledAndCentred)
{
    struct Case
    {
        // For example, a 101 by 51 overlay lands at ((534 - 101) / 2, (192 - 51) / 2) = (216, 70),
        // with both halves truncated. A 534 by 192 overlay covers the cover exactly at (0, 0).
        int width, height;
        int expectedX, expectedY;   // where the overlay's top-left corner lands
    };

    // Offsets are truncated toward zero: (534 - 601) / 2 is -33, not -34.
    const Case cases[] = {
        { 601, 261, -33, -34 },
        { 101, 51, 216, 70 },
        { 534, 192, 0, 0 },
    };

    // One name serves every case, because the hash chooses among the ten overlay files and all ten
    // are written.
    const auto name = juce::String ("Overlaid");

    for (const auto& c : cases)
    {
        // Each overlay pixel tells its own position: red x, green y (mod 256).
        juce::Image overlay (juce::Image::ARGB, c.width, c.height, true);

        // Each pixel encodes its own position, so reading it back reveals both the offset and any
        // scaling.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                overlay.setPixelAt (x, y, juce::Colour ((juce::uint8) (x & 255), (juce::uint8) (y & 255), (juce::uint8) 0));

        // All ten names, so that the test does not depend on which one the hash picks.
        for (int i = 0; i < 10; ++i)
            writeImage (imgFolder().getChildFile ("packageOverlay_" + juce::String (i) + ".png"), overlay);

        const auto cover = PackageCoverPicture::drawCover (name, imgFolder());
        // This is the reference for points the overlay does not cover.
        const auto withoutOverlay = PackageCoverPicture::drawCover (name, {});

        // Points clear of the band and the name.
        const juce::Point<int> points[] = { { 0, 0 }, { 533, 0 }, { 0, 191 }, { 533, 191 }, { 216, 70 },
                                            { 316, 70 }, { 260, 90 }, { 215, 70 }, { 317, 70 }, { 216, 69 } };

        // The points include the corner and last column of the 101 by 51 overlay, and the pixels
        // just left of, right of and above it, so its edges are tested.
        for (auto p : points)
        {
            // ox and oy give the point's position in overlay coordinates; points inside it must
            // show the encoded colour exactly, which also shows the overlay is drawn opaque.
            const int ox = p.x - c.expectedX, oy = p.y - c.expectedY;
            const bool onOverlay = ox >= 0 && oy >= 0 && ox < c.width && oy < c.height;
            const auto expected = onOverlay ? juce::Colour ((juce::uint8) (ox & 255), (juce::uint8) (oy & 255), (juce::uint8) 0)
                                            : withoutOverlay.getPixelAt (p.x, p.y);

            EXPECT_EQ (cover.getPixelAt (p.x, p.y), expected)
                << c.width << "x" << c.height << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F (PackageCoverPictureTest, PackageLooksForItsOverlayBesideItsPackagesFolder)
{
    // This red overlay fills the whole cover, so a red corner proves that make found the image
    // folder from the package alone.
    juce::Image overlay (juce::Image::ARGB, 534, 192, true);
    overlay.clear (overlay.getBounds(), juce::Colours::red);

    for (int i = 0; i < 10; ++i)
        writeImage (imgFolder().getChildFile ("packageOverlay_" + juce::String (i) + ".png"), overlay);

    PackageModel package ("Red All Over", browser.get());
    EXPECT_EQ (PackageCoverPicture::make (package).getPixelAt (0, 0), juce::Colours::red);
}
