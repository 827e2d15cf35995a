// Concept names and the lookup of a concept's variants.
#include "subprojects/SubProjectTestSupport.h"
#include "subprojects/ConceptFiles.h"
#include "support/HostileXml.h"
#include "support/RawFileNames.h"

#include <set>

namespace
{
// A fresh folder with empty files of the given names.
struct ConceptFolder
{
    // Each instance takes a new numbered folder under the test home, so two folders in one test
    // never share a path.
    explicit ConceptFolder (std::initializer_list<const char*> names)
    {
        static int counter = 0;
        folder = testenv::homeFolder().getChildFile ("concept-folder-" + juce::String (++counter));
        folder.createDirectory();

        for (const char* name : names)
        {
            auto file = folder.getChildFile (name);
            // Names with a subfolder, such as "sub/Deep 01.pge", get their folder created first.
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<page/>");
        }
    }

    ~ConceptFolder() { folder.deleteRecursively(); }

    // Asks the lookup with many selectors and returns the distinct file names found, in std::set
    // order.
    juce::StringArray variantsFoundWith (const juce::String& concept, int selectors = 200) const
    {
        std::set<juce::String> found;
        for (int selector = 0; selector < selectors; ++selector)
            found.insert (ConceptFiles::getPatternForConceptName (folder, concept, selector * 7919 + 13).getFileName());

        juce::StringArray result;
        for (const auto& name : found)
            result.add (name);
        return result;
    }

    juce::File folder;
};
}

TEST (SubProjectConceptFiles, VariantsEndAfterThreeMissingNumbers)
{
    ConceptFolder f { "Groove.pge", "Groove 01.pge", "Groove 03.pge", "Gap 01.pge", "Gap 05.pge" };

    // Groove finds its plain file and reaches 03 across the missing 02; Gap stops after the
    // missing 02, 03 and 04, so 05 is never reached.
    EXPECT_EQ (f.variantsFoundWith ("Groove"), juce::StringArray ({ "Groove 01.pge", "Groove 03.pge", "Groove.pge" }));
    EXPECT_EQ (f.variantsFoundWith ("Gap"), juce::StringArray ({ "Gap 01.pge" }));
}

TEST (SubProjectConceptFiles, ThirteenVariantsAcrossAGap)
{
    ConceptFolder f {};
    // Numbers 01 to 14 with only 13 missing, two digits each.
    for (int i : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14 })
        f.folder.getChildFile ("Many " + juce::String (i).paddedLeft ('0', 2) + ".pge").replaceWithText ("x");

    // 400 selectors, twice the default, to reach all 13 variants.
    EXPECT_EQ (f.variantsFoundWith ("Many", 400).size(), 13);
}

TEST (SubProjectConceptFiles, SelectorsChooseRepeatablyAndMinusFortyTwoWantsASingleFile)
{
    ConceptFolder f { "Single.pge", "Pair 01.pge", "Pair 02.pge", "Numbered 01.pge" };

    // The same selector gives the same file.
    EXPECT_EQ (ConceptFiles::getPatternForConceptName (f.folder, "Pair", 1234),
               ConceptFiles::getPatternForConceptName (f.folder, "Pair", 1234));
    // For -42 a file is found only when the concept has one: the plain file or a lone 01; Pair,
    // with two, gives none.
    EXPECT_EQ (ConceptFiles::getPatternForConceptName (f.folder, "Single", -42).getFileName(), "Single.pge");
    EXPECT_EQ (ConceptFiles::getPatternForConceptName (f.folder, "Numbered", -42).getFileName(), "Numbered 01.pge");
    EXPECT_FALSE (ConceptFiles::getPatternForConceptName (f.folder, "Pair", -42).exists());
    EXPECT_FALSE (ConceptFiles::getPatternForConceptName (f.folder, "Missing", 5).exists());
    EXPECT_FALSE (ConceptFiles::getPatternForConceptName (f.folder, "Nothing", 5).exists());
    // -1 still picks one of Pair's files.
    EXPECT_TRUE (ConceptFiles::getPatternForConceptName (f.folder, "Pair", -1).existsAsFile());

    // A folder named like a concept file is no variant.
    f.folder.getChildFile ("Dir.pge").createDirectory();
    // Dir.pge is a folder here, so Dir has no variant.
    EXPECT_FALSE (ConceptFiles::getPatternForConceptName (f.folder, "Dir", 3).exists());
}

TEST (SubProjectConceptFiles, NamesOfAFolder)
{
    ConceptFolder f { "Random 06s groove var 03.pge", "Random 06s groove var 01.pge", "16s spread B.pge",
                      "alpha.pge", "Beta 2.pge", "sub/Deep 01.pge", "\"Quoted 12\" 07.pge", "notes.txt", "Zeta x1.pge" };

    // A trailing number of one or two digits after a space is cut, "Zeta x1" and "16s spread B"
    // stay whole, files in subfolders count, other extensions do not, duplicates merge, and the
    // list is sorted ignoring case.
    EXPECT_EQ (ConceptFiles::getAllConceptNamesForDirectory (f.folder),
               juce::StringArray ({ "\"Quoted 12\"", "16s spread B", "alpha", "Beta", "Deep",
                                    "Random 06s groove var", "Zeta x1" }));

    // A missing folder and an empty one both give an empty list.
    EXPECT_TRUE (ConceptFiles::getAllConceptNamesForDirectory (f.folder.getChildFile ("missing")).isEmpty());
    ConceptFolder empty {};
    EXPECT_TRUE (ConceptFiles::getAllConceptNamesForDirectory (empty.folder).isEmpty());
}

TEST (SubProjectConceptFiles, ReadingAConceptIntoAPage)
{
    PluginModel model (BuildConfig { "Tonalyx", "1" });
    PageModel scratch (&model, 42);
    const auto concepts = testenv::dataFolder().getChildFile ("concepts");

    EXPECT_TRUE (ConceptFiles::readIntoPage (*model.loadSave, scratch, concepts.getChildFile ("chords/Two chords.pge")));
    // The concept file yields two active patterns.
    EXPECT_EQ (subtest::activePatterns (scratch).size(), 2);

    // Each of these paths, a folder among them, is refused.
    for (const char* bad : { "chords/Empty.pge", "chords/Broken.pge", "chords/Foreign.pge", "chords/Newer.pge",
                             "chords/Ghost.pge", "chords" })
        EXPECT_FALSE (ConceptFiles::readIntoPage (*model.loadSave, scratch, concepts.getChildFile (bad))) << bad;
}

TEST (SubProjectConceptFiles, HostileConceptFilesAreRefusedQuickly)
{
    PluginModel model (BuildConfig { "Tonalyx", "1" });
    PageModel scratch (&model, 42);
    ConceptFolder f { "hostile.pge" };
    const auto file = f.folder.getChildFile ("hostile.pge");

    for (const auto& d : hostilexml::documents ("page"))
    {
        ASSERT_TRUE (file.replaceWithText (d.text));
        // Starts as true, so a call that never sets a result fails the check.
        bool read = true;
        // The same file is rewritten for each document; the read must end without hanging and
        // return false.
        hostilexml::endsWithoutHanging (d.name, [&] { read = ConceptFiles::readIntoPage (*model.loadSave, scratch, file); });
        EXPECT_FALSE (read) << d.name;
    }
}

// A concept name comes from a state or a page: one that leads out of the concept folder
// finds no file there, while names that stay inside still do.
TEST (SubProjectConceptFiles, NamesLeadingOutOfTheFolderFindNoFile)
{
    ConceptFolder f { "Deep.pge", "sub/Deeper.pge" };
    ConceptFolder outside { "evil.pge", "evil 01.pge", "evil 02.pge" };
    const auto outsideName = outside.folder.getFileName();

    // An absolute path, parent steps with either separator, a climb out through a subfolder and
    // one through '~'.
    const juce::String names[] = {
        outside.folder.getChildFile ("evil").getFullPathName(),
        "../" + outsideName + "/evil",
        "..\\" + outsideName + "\\evil",
        "sub/../../" + outsideName + "/evil",
        "~/../" + outsideName + "/evil",
    };

    for (const auto& name : names)
        for (int selector : { 1, 2, 3, ConceptFiles::singleFileSelector })
            EXPECT_FALSE (ConceptFiles::getPatternForConceptName (f.folder, name, selector).exists()) << name << " " << selector;

    EXPECT_EQ (ConceptFiles::getPatternForConceptName (f.folder, "Deep", 1), f.folder.getChildFile ("Deep.pge"));
    EXPECT_EQ (ConceptFiles::getPatternForConceptName (f.folder, "sub/Deeper", 1), f.folder.getChildFile ("sub/Deeper.pge"));
    // A '..' that stays inside the folder still resolves here, unlike in archive entry paths.
    EXPECT_EQ (ConceptFiles::getPatternForConceptName (f.folder, "sub/../Deep", 1), f.folder.getChildFile ("Deep.pge"));
}

// Names that are not UTF-8 (a file copied from an older system) are left out of the list;
// the framework's own walk over such a name reads past its end.
TEST (SubProjectConceptFiles, FileNamesThatAreNotUtf8AreLeftOut)
{
    ConceptFolder f { "ok.pge", "sub/fine 01.pge" };
    f.folder.getChildFile (juce::String::fromUTF8 ("d\xc3\xa9j\xc3\xa0.pge")).replaceWithText ("<page/>");   // UTF-8: listed
    ASSERT_TRUE (f.folder.getChildFile ("latin").createDirectory().wasOk());

    testenv::RawNamedFiles raw;
    for (const std::string name : { "caf\xe9.pge", "\xe9t\xe9 01.pge", "caf\xe9", "x\xc3", "\xc0\xae\xc0\xae.pge" })
        ASSERT_TRUE (raw.file (f.folder, name)) << testenv::printableBytes (name);

    ASSERT_TRUE (raw.folder (f.folder, "dir\xe9"));
    ASSERT_TRUE (raw.file (f.folder, "dir\xe9/inner.pge"));
    // A non-UTF-8 folder with a valid name inside it, and a non-UTF-8 name inside a valid folder.
    ASSERT_TRUE (raw.file (f.folder.getChildFile ("latin"), "\xe9t\xe9.pge"));

    const auto names = ConceptFiles::getAllConceptNamesForDirectory (f.folder);

    // Every listed name must be valid UTF-8 text.
    for (const auto& name : names)
        EXPECT_TRUE (testenv::isValidUtf8Text (name));

    // Only the UTF-8 names remain, sorted; nothing inside the non-UTF-8 folder is listed.
    juce::StringArray expected { juce::String::fromUTF8 ("d\xc3\xa9j\xc3\xa0"), "fine", "ok" };
    EXPECT_EQ (names, expected);
}
