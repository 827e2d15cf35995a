/*
 * Checks the package browser a generator builds: its list of packages from the cover images in the
 * packages folder, merged with the package subfolders of an extra preset folder, plus the
 * visibility and preset-family text that updatePackageDescriptions gives each package. SetUp
 * empties the packages folder, so each test lays out only the covers and preset folders it writes
 * and then builds a generator over them.
 */
#include "generator/GeneratorFixture.h"

#include "tools/Tools.h"

using testenv::MessageRecorder;

namespace
{
juce::StringArray packageNames (const GeneratorModel& g)
{
    juce::StringArray names;
    for (auto* p : g.packageBrowserModel->packages)
        names.add (p->name);
    return names;
}
}

class GeneratorPackages : public GeneratorFixture
{
protected:
    // The factory content brings covers of its own; these tests lay out the folder alone.
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        // The folder is deleted so that only the covers a test writes exist; a failure here stops
        // the test.
        ASSERT_TRUE (packagesFolder().deleteRecursively());
    }

    juce::File packagesFolder() const
    {
        // The folder the browser reads, as the first test checks.
        return Tools::getBaseDirectory ("Tonalyx", false).getChildFile ("data").getChildFile ("packages");
    }

    void writeCovers (const juce::StringArray& names)
    {
        for (const auto& name : names)
            writeFile (packagesFolder().getChildFile (name + ".jpg"), "cover");
    }

    // A preset folder below the maker's folder with one preset in each named package.
    void writePresetFolder (const juce::String& folderName, const juce::StringArray& packages)
    {
        const auto folder = tavernel().getChildFile (folderName);
        ASSERT_TRUE (folder.createDirectory().wasOk());

        for (const auto& package : packages)
            writeFile (folder.getChildFile (package).getChildFile ("One.pge"), "Name: One\n");
    }

    PatchModel* addPreset (const juce::String& name, const juce::String& package)
    {
        // The Package variable ties the preset to a package by name.
        auto* patch = gen().patchModels.add (new PatchModel (&plugin->getRenderModel(), &gen()));
        patch->setName (name);
        patch->variablesFromScript.set ("Package", package);
        return patch;
    }
};

TEST_F (GeneratorPackages, CoverFilesAloneGiveTheirNamesInPlainOrder)
{
    writeCovers ({ "b", "A", "a" });
    // A .png file is not taken as a cover.
    writeFile (packagesFolder().getChildFile ("Extra.png"), "not a cover");

    auto& g = makeGenerator();

    EXPECT_EQ (g.packageBrowserModel->folder, packagesFolder());
    // Cover names alone come in plain order, capitals first.
    EXPECT_EQ (packageNames (g), juce::StringArray ({ "A", "a", "b" }));
}

TEST_F (GeneratorPackages, ExtraPresetFolderAddsItsPackagesAndTheGeneralCollection)
{
    writeCovers ({ "Zed", "alpha", "Bass" });
    writePresetFolder ("With Packages", { "pads", "Bass", "Chords" });
    writePresetFolder ("With General", { "General Collection", "keys" });
    writePresetFolder ("Without Packages", {});
    // An empty subfolder holds no preset and is not listed.
    ASSERT_TRUE (tavernel().getChildFile ("With Packages").getChildFile ("empty").createDirectory().wasOk());

    struct Case
    {
        const char* variable;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { "", { "Bass", "Zed", "alpha" } },
        { "Missing Folder", { "Bass", "Zed", "alpha" } },
        { "With Packages", { "alpha", "Bass", "Chords", "General Collection", "pads", "Zed" } },
        { "With General", { "alpha", "Bass", "General Collection", "keys", "Zed" } },
        { "Without Packages", { "alpha", "Bass", "General Collection", "Zed" } },
    };

    for (const auto& c : cases)
    {
        plugin->variables.setString ("loadPatchesInTvlDirectory", c.variable);
        EXPECT_EQ (packageNames (makeGenerator()), c.expected) << c.variable;
    }
}

TEST_F (GeneratorPackages, TheGeneralCollectionAloneIsAList)
{
    writePresetFolder ("Empty Library", {});
    plugin->variables.setString ("loadPatchesInTvlDirectory", "Empty Library");

    EXPECT_EQ (packageNames (makeGenerator()), juce::StringArray ({ "General Collection" }));
}

TEST_F (GeneratorPackages, PackagesWithoutPresetFamiliesAreHiddenOnce)
{
    writeCovers ({ "Zz Unused One", "Zz Unused Two" });
    auto& g = makeGenerator();
    auto* one = g.packageBrowserModel->findPackage ("Zz Unused One");
    auto* two = g.packageBrowserModel->findPackage ("Zz Unused Two");
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);

    one->isVisible = true;
    two->isVisible = false;
    settle();
    MessageRecorder oneMessages (*one), twoMessages (*two);

    // The second call changes nothing, so each package sends at most one message.
    g.updatePackageDescriptions();
    g.updatePackageDescriptions();
    settle();

    EXPECT_FALSE (one->isVisible);
    EXPECT_FALSE (two->isVisible);
    EXPECT_EQ (oneMessages.messages, juce::StringArray ({ PackageModel::setIsVisibleMessage }));
    // The package that was already hidden is never notified.
    EXPECT_TRUE (twoMessages.messages.isEmpty());
    EXPECT_TRUE (one->presetFamiliesText.isEmpty());
}

TEST_F (GeneratorPackages, PackagesListTheirPresetFamilies)
{
    writeCovers ({ "Zz Pads", "Zz Bass", "Zz Empty" });
    writeFile (packagesFolder().getChildFile ("Zz Pads.txt"), "Soft pads.");
    auto& g = makeGenerator();

    addPreset ("Glass Pad", "Zz Pads");
    addPreset ("Warm Pad 1", "Zz Pads");
    addPreset ("Deep Bass", "Zz Bass");
    // "Warm Pad 1" and "Warm Pad 2" form one family, "Warm Pad", which is listed once.
    addPreset ("Warm Pad 2", "Zz Pads");

    for (auto* p : g.packageBrowserModel->packages)
        p->isVisible = true;

    g.updatePackageDescriptions();

    auto* pads = g.packageBrowserModel->findPackage ("Zz Pads");
    auto* bass = g.packageBrowserModel->findPackage ("Zz Bass");
    auto* empty = g.packageBrowserModel->findPackage ("Zz Empty");

    EXPECT_EQ (pads->presetFamiliesText, "Available preset families in this package:\n- Glass Pad\n- Warm Pad\n");
    EXPECT_EQ (bass->presetFamiliesText, "Available preset families in this package:\n- Deep Bass\n");
    EXPECT_TRUE (empty->presetFamiliesText.isEmpty());
    // The description is read from the .txt file that shares the package's name.
    EXPECT_EQ (pads->description, "Soft pads.");
    EXPECT_TRUE (pads->isVisible);
    EXPECT_TRUE (bass->isVisible);
    // A package with no preset families is hidden even though it was set visible.
    EXPECT_FALSE (empty->isVisible);
}
