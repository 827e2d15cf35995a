/*
 * Checks how LoadSave lists presets, packages and template presets, and how it turns a preset file
 * into its display name. The fixture gives each test the empty tree of FreshDocumentsFolder plus
 * the folders LoadSave::createFolders makes. Tests then create files with touch at paths built by
 * presets(). The expectations fix which files count (lower-case ".pge" directly in the asked
 * folder, for presets and packages), how each list is sorted, and that names which are not UTF-8
 * are dropped.
 */
#include <gtest/gtest.h>

#include "storage/FreshDocumentsFolder.h"
#include "storage/LoadSave.h"
#include "support/RawFileNames.h"

// Fixture for the listing tests; it shares only the documents folder that the base class prepares.
class LoadSaveLists : public FreshDocumentsFolder
{
protected:
    // The base SetUp runs first so the fresh documents folder is in place before
    // LoadSave::createFolders is called.
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        LoadSave::createFolders();
    }

    // Creates missing parent folders and writes a minimal page element so the file exists with
    // content. An ASSERT_* inside a helper returns only from the helper, so a failure is recorded
    // but the calling test goes on.
    static void touch (const juce::File& file)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText ("<page/>"));
    }

    // Resolves a path relative to the presets folder; a first path part that is a folder names a
    // package.
    static juce::File presets (const juce::String& relativePath)
    {
        return LoadSave::presetsDirectory().getChildFile (relativePath);
    }
};

// With no files created, every list is empty and no first preset name is found.
TEST_F (LoadSaveLists, EmptyFoldersGiveEmptyLists)
{
    EXPECT_TRUE (LoadSave::getPresetsNew().isEmpty());
    EXPECT_TRUE (LoadSave::getPresetsList (nullptr, {}).isEmpty());
    EXPECT_TRUE (LoadSave::getPackagesList (nullptr).isEmpty());
    EXPECT_EQ (LoadSave::getPresetNameOfFirstPresetInPackage ({}), "");
}

// Only files named with lower-case ".pge" that sit directly in the asked folder are listed, with
// the extension removed. An empty package name lists the presets folder itself.
TEST_F (LoadSaveLists, PresetsOfTheFolderAndOfAPackage)
{
    touch (presets ("Intro.pge"));
    touch (presets ("b.pge"));
    touch (presets ("notes.txt"));                 // not a preset
    touch (presets ("Upper.PGE"));                 // the pattern is case-sensitive here
    touch (presets ("Bass/Bass line.pge"));
    touch (presets ("Bass/Deep/too deep.pge"));    // not directly in the package

    // "Intro" comes before "b" because preset lists sort by character code, as SortOrders shows.
    EXPECT_EQ (LoadSave::getPresetsList (nullptr, {}), juce::StringArray ({ "Intro", "b" }));
    EXPECT_EQ (LoadSave::getPresetsList (nullptr, "Bass"), juce::StringArray ({ "Bass line" }));

    // The listed name leads back to the file.
    EXPECT_TRUE (presets ("Bass").getChildFile (LoadSave::getPresetsList (nullptr, "Bass")[0] + ".pge").existsAsFile());
}

// Preset lists sort by character code, while the first-preset lookup and the package list ignore
// case.
TEST_F (LoadSaveLists, SortOrders)
{
    for (auto* name : { "b", "B", "a" })
        touch (presets ("Mixed/" + juce::String (name) + ".pge"));

    // By character code: every upper-case letter first.
    EXPECT_EQ (LoadSave::getPresetsList (nullptr, "Mixed"), juce::StringArray ({ "B", "a", "b" }));
    // Ignoring case.
    EXPECT_EQ (LoadSave::getPresetNameOfFirstPresetInPackage ("Mixed"), "a");

    // Packages ignore case; "_" sorts before letters when letters count as lower case.
    for (auto* package : { "b pack", "A pack", "a_pack", "aa pack" })
        touch (presets (juce::String (package) + "/x.pge"));

    // Trace with letters as lower case: "a pack", "a_pack" and "aa pack" differ at the second
    // character: space, "_" and "a". Space sorts before "_" and "_" before "a", so "A pack",
    // "a_pack", "aa pack", then "b pack" and "Mixed".
    EXPECT_EQ (LoadSave::getPackagesList (nullptr),
               juce::StringArray ({ "A pack", "a_pack", "aa pack", "b pack", "Mixed" }));
}

// A folder counts as a package only when it holds a ".pge" directly. Empty folders, folders with
// only text and folders with presets only deeper down are left out.
TEST_F (LoadSaveLists, PackagesHoldPresetsDirectly)
{
    touch (presets ("Keys/soft.pge"));
    touch (presets ("Only nested/inner/x.pge"));   // presets only in a sub-folder
    ASSERT_TRUE (presets ("Empty").createDirectory().wasOk());
    touch (presets ("Text only/readme.txt"));
    touch (presets ("Intro.pge"));

    // Only "Keys" qualifies; the top-level Intro.pge is a preset, not a package.
    EXPECT_EQ (LoadSave::getPackagesList (nullptr), juce::StringArray ({ "Keys" }));
    EXPECT_TRUE (LoadSave::getPresetsList (nullptr, "Only nested").isEmpty());
    // An empty package has no first preset, so the name comes back empty.
    EXPECT_EQ (LoadSave::getPresetNameOfFirstPresetInPackage ("Empty"), "");

    // Any folder can be asked.
    const auto other = home.getChildFile ("other");
    touch (other.getChildFile ("Pack/p.pge"));
    // The optional second argument lists packages under another root instead of the presets
    // folder.
    EXPECT_EQ (LoadSave::getPackagesList (nullptr, other), juce::StringArray ({ "Pack" }));
}

// Templates under presetsNewDirectory are gathered from every depth and keep duplicates, so both
// files named "Half time" appear.
TEST_F (LoadSaveLists, TemplatesAreFoundInAllSubFolders)
{
    const auto templates = LoadSave::presetsNewDirectory();
    touch (templates.getChildFile ("Basics/Four on the floor.pge"));
    touch (templates.getChildFile ("Basics/Deeper/Half time.pge"));
    touch (templates.getChildFile ("Other/Half time.pge"));   // duplicates are kept
    touch (templates.getChildFile ("Zero.pge"));

    // The expected order is alphabetical across all folders, not grouped by folder.
    EXPECT_EQ (LoadSave::getPresetsNew(), juce::StringArray ({ "Four on the floor", "Half time", "Half time", "Zero" }));
}

// A link inside the templates that points back at the templates folder must not make the search
// repeat without bound. The test asks only that the real preset is found and that fewer than ten
// names come back.
TEST_F (LoadSaveLists, TemplateSearchSurvivesAFolderLinkBackUp)
{
    const auto templates = LoadSave::presetsNewDirectory();
    touch (templates.getChildFile ("Loop/a.pge"));
    // The link is created at Loop/back and points at the templates folder itself.
    ASSERT_TRUE (templates.createSymbolicLink (templates.getChildFile ("Loop/back"), true));

    const auto names = LoadSave::getPresetsNew();
    EXPECT_TRUE (names.contains ("a"));
    EXPECT_LT (names.size(), 10);
}

// Names that are not UTF-8 (files copied from an older system) are left out of every list.
TEST_F (LoadSaveLists, NamesThatAreNotUtf8AreLeftOut)
{
    // Valid names are created next to the raw ones, so each list must keep these and drop only the
    // others.
    touch (presets ("Intro.pge"));
    touch (presets ("Keys/soft.pge"));
    touch (LoadSave::presetsNewDirectory().getChildFile ("Basics/Zero.pge"));

    testenv::RawNamedFiles raw;
    // Each raw entry gets a name that is not UTF-8. They go in the presets folder, in a package,
    // as a package folder and in the templates.
    ASSERT_TRUE (raw.file (LoadSave::presetsDirectory(), "caf\xe9.pge"));
    ASSERT_TRUE (raw.file (LoadSave::presetsDirectory(), "\xe9t\xe9 01.pge"));
    ASSERT_TRUE (raw.file (presets ("Keys"), "x\xc3.pge"));
    ASSERT_TRUE (raw.folder (LoadSave::presetsDirectory(), "Pack\xe9"));
    // The relative path puts a preset inside the non-UTF-8 package folder, so that folder would
    // count as a package if its name were accepted.
    ASSERT_TRUE (raw.file (presets ("Keys"), "../Pack\xe9/p.pge"));
    ASSERT_TRUE (raw.file (LoadSave::presetsNewDirectory().getChildFile ("Basics"), "\xe9t\xe9.pge"));

    // Each list equals what it would be with only the valid files present.
    EXPECT_EQ (LoadSave::getPresetsList (nullptr, {}), juce::StringArray ({ "Intro" }));
    EXPECT_EQ (LoadSave::getPresetsList (nullptr, "Keys"), juce::StringArray ({ "soft" }));
    EXPECT_EQ (LoadSave::getPackagesList (nullptr), juce::StringArray ({ "Keys" }));
    EXPECT_EQ (LoadSave::getPresetsNew(), juce::StringArray ({ "Zero" }));
}

// getPresetName gives the path of a preset relative to a base folder without ".pge". With the
// generator flag, a preset directly in the base gets the "General/" prefix, while one in a package
// keeps its package name.
TEST_F (LoadSaveLists, PresetNames)
{
    const auto base = LoadSave::presetsDirectory();

    struct Case
    {
        juce::File file;
        bool generator;
        const char* expected;
    };

    const Case cases[] = {
        { base.getChildFile ("Piano/Soft keys.pge"), false, "Piano/Soft keys" },
        { base.getChildFile ("Intro.pge"), false, "Intro" },
        { base.getChildFile ("Intro.pge"), true, "General/Intro" },
        { base.getChildFile ("Piano/Soft keys.pge"), true, "Piano/Soft keys" },
        { base.getChildFile ("Loud.PGE"), false, "Loud.PGE" },    // only ".pge" is removed
    };

    // The streamed path names the failing case in the gtest output.
    for (const auto& c : cases)
        EXPECT_EQ (LoadSave::getPresetName (c.file, base, c.generator), juce::String (c.expected))
            << c.file.getFullPathName();

    // The base folder defaults to the presets folder.
    EXPECT_EQ (LoadSave::getPresetName (base.getChildFile ("Bass/Bass line.pge")), "Bass/Bass line");
    // Any base folder works; here it is the fixture's home folder.
    EXPECT_EQ (LoadSave::getPresetName (home.getChildFile ("x/y.pge"), home), "x/y");
}
