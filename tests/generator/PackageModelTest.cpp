/*
 * Tests PackageModel's description and cover lookup with the folders and file helpers of
 * packagetest::PackageFolders. A package's own name text and jpg sit in the packages folder, and
 * info.txt and the cover files sit in its presets folder. Each case writes files under a new
 * package name so that earlier cases cannot leak into it. The last test checks the drawn fallback
 * cover, whose colours and overlay are chosen from a hash of the name.
 */
#include <gtest/gtest.h>

#include "generator/PackageBrowserModel.h"
#include "generator/PackageModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/PackageTestFiles.h"
#include "tools/CityHash64.h"

#include <cstdlib>
#include <memory>

using namespace packagetest;

class PackageModelTest : public packagetest::PackageFolders {};

TEST_F (PackageModelTest, DescriptionComesFromTheNameTextElseFromInfoText)
{
    // Flags for which files to create before the package is built.
    struct Case
    {
        bool nameText, nameTextIsFolder, infoText;
        const char* expected;
    };

    // "<name>.txt" wins over info.txt. A directory with that name is passed over, so info.txt is
    // used. With neither file the description is empty.
    const Case cases[] = {
        { true, false, false, "from name.txt\nline 2" },
        { false, false, true, "from info.txt" },
        { true, false, true, "from name.txt\nline 2" },
        { false, true, true, "from info.txt" },
        { false, true, false, "" },
        { false, false, false, "" },
    };

    int caseIndex = 0;

    for (const auto& c : cases)
    {
        // A new name per case keeps each case's files apart.
        const auto name = "Described " + juce::String (caseIndex++);

        if (c.nameText)
            writeText (packagesFolder().getChildFile (name + ".txt"), "from name.txt\nline 2");
        if (c.nameTextIsFolder)
            ASSERT_TRUE (packagesFolder().getChildFile (name + ".txt").createDirectory().wasOk());
        if (c.infoText)
            writeText (presetsFolderOf (name).getChildFile ("info.txt"), "from info.txt");

        PackageModel package (name, browser.get());
        EXPECT_EQ (package.description, juce::String (c.expected)) << name;
        // presetFamiliesText stays empty in every case, whatever the description came from.
        EXPECT_TRUE (package.presetFamiliesText.isEmpty());
    }
}

TEST_F (PackageModelTest, CoverIsTheFirstFileThatExistsElseTheDrawnOne)
{
    // Bit values, so one case can create several cover files at once.
    enum Place { packagesJpg = 1, presetsJpg = 2, presetsPng = 4 };

    struct Case
    {
        int places;
        int expected;   // the place taken; 0: the drawn cover
    };

    // Precedence is "<name>.jpg" in the packages folder, then cover.jpg, then cover.png. With none
    // of them, pictureFile equals fileAt (0), the empty File.
    const Case cases[] = {
        { packagesJpg, packagesJpg },
        { presetsJpg, presetsJpg },
        { presetsPng, presetsPng },
        { packagesJpg | presetsJpg | presetsPng, packagesJpg },
        { presetsJpg | presetsPng, presetsJpg },
        { 0, 0 },
    };

    int caseIndex = 0;

    for (const auto& c : cases)
    {
        const auto name = "Case " + juce::String (caseIndex++);
        const auto fileAt = [&name] (int place)
        {
            return place == packagesJpg ? packagesFolder().getChildFile (name + ".jpg")
                 : place == presetsJpg ? presetsFolderOf (name).getChildFile ("cover.jpg")
                 : place == presetsPng ? presetsFolderOf (name).getChildFile ("cover.png")
                                       : juce::File();
        };

        for (int place : { packagesJpg, presetsJpg, presetsPng })
            if (c.places & place)
                writeSolidImage (fileAt (place), 10, 10);

        const auto cover = PackageModel (name, browser.get()).describeCover();
        EXPECT_EQ (cover.pictureFile, fileAt (c.expected)) << name;

        // With no picture the cover must match describeDrawnCover field by field.
        if (c.expected == 0)
        {
            const auto drawn = PackageModel::describeDrawnCover (name, imgFolder());
            EXPECT_EQ (cover.name, name);
            EXPECT_EQ (cover.gradientFrom, drawn.gradientFrom) << name;
            EXPECT_EQ (cover.gradientTo, drawn.gradientTo) << name;
            EXPECT_EQ (cover.overlayFile, drawn.overlayFile) << name;
        }
    }
}

TEST_F (PackageModelTest, DrawnCoverTakesTheTableRowOfTheHashModulo19AndTheOverlayOfTheHashModulo10)
{
    const juce::uint32 expected[19][2] = {
        { 0xffffa500, 0xff800080 }, { 0xff0077ff, 0xff40e0d0 }, { 0xff00c9ff, 0xff92fe9d }, { 0xfffbd062, 0xff22c1c3 },
        { 0xff1cb5e0, 0xff000851 }, { 0xff8360c3, 0xff2ebf91 }, { 0xff009fff, 0xffec2f4b }, { 0xfffdc830, 0xfff37335 },
        { 0xff005aa7, 0xfffffde4 }, { 0xffda4453, 0xff89216b }, { 0xffa8c0ff, 0xff3f2b96 }, { 0xff108dc7, 0xffef8e38 },
        { 0xfffc5c7d, 0xff6a82fb }, { 0xfffffbd5, 0xffb20a2c }, { 0xff22c1c3, 0xfffdbb2d }, { 0xfffa709a, 0xfffee140 },
        { 0xff84fab0, 0xff8fd3f4 }, { 0xfffccb90, 0xffd57eeb }, { 0xfff093fb, 0xfff5576c },
    };

    for (int row = 0; row < 19; ++row)
    {
        // nameWithHashResidue gives a name whose hash modulo 19 equals row, so each table row is
        // reached exactly once.
        const auto name = nameWithHashResidue (19, row);
        const auto cover = PackageModel::describeDrawnCover (name, imgFolder());

        EXPECT_EQ (cover.name, name);
        EXPECT_TRUE (cover.pictureFile == juce::File()) << name;
        EXPECT_EQ (cover.gradientFrom, juce::Colour (expected[row][0])) << name;
        EXPECT_EQ (cover.gradientTo, juce::Colour (expected[row][1])) << name;
        // The overlay index is the same hash modulo 10, separate from the colour row.
        EXPECT_EQ (cover.overlayFile, imgFolder().getChildFile ("packageOverlay_" + juce::String ((int) (hashOf (name) % 10)) + ".png"))
            << name;
        // With an empty image folder no overlay file is chosen.
        EXPECT_TRUE (PackageModel::describeDrawnCover (name, {}).overlayFile == juce::File()) << name;
    }
}
