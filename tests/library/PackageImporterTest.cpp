/*
 * Tests the preset package importer. It takes a zip holding one top-level folder and installs that
 * folder under the presets folder. prepare checks the archive, unpacks it beside the presets
 * folder, and on refusal sets errorText and returns false. install moves the unpacked folder in,
 * replacing any package of the same name. An importer that is destroyed without installing leaves
 * nothing behind. The fixture builds a presets folder with existing content and writes each
 * archive into a folder of its own. Tests compare whole folder listings before and after to prove
 * that a refusal writes nothing and that an install adds only the package.
 */
#include <gtest/gtest.h>

#include "library/PackageImporter.h"
#include "library/PackageZipSupport.h"
#include "support/FolderContents.h"
#include "support/TestEnvironment.h"

using namespace packagezips;
using testenv::FolderContents;

namespace
{
// Replaces every % in the message template with the name. For example, with "Pack/a.pge" a
// template "bad %" becomes "bad Pack/a.pge".
juce::String withName (const char* text, const juce::String& name) { return juce::String (text).replace ("%", name); }

// A name of that many bytes of UTF-8, of two-byte characters where it can.
juce::String nameOfBytes (int bytes)
{
    // Code point 0xe9 takes two bytes in UTF-8, and an odd count adds one ASCII byte. For example,
    // nameOfBytes (255) is 127 such characters plus "x", which is 254 + 1 = 255 bytes.
    return juce::String::repeatedString (juce::String::charToString (0xe9), bytes / 2) + (bytes % 2 == 1 ? "x" : "");
}

// How a long entry name shows in a message.
juce::String shown (const juce::String& name) { return name.length() > 100 ? name.substring (0, 100) + "..." : name; }
}

// A base folder with a presets folder that already holds a database, a loose preset, a
// package with a cover and a plain file; archives are written to a folder of their own.
class PackageImporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks a name not yet taken, so the base folder starts empty; it
        // is created by the createDirectory call below.
        base = testenv::homeFolder().getNonexistentChildFile ("package base", "", false);
        zips = testenv::homeFolder().getNonexistentChildFile ("package zips", "", false);
        ASSERT_TRUE (zips.createDirectory().wasOk());
        // createDirectory also makes the missing base and presets folders.
        ASSERT_TRUE (presets().getChildFile ("Existing").createDirectory().wasOk());
        // The database file, the loose preset and the plain file called Taken give the name-clash
        // cases something to collide with; "Existing" is the package that replacement cases
        // overwrite.
        presets().getChildFile ("fileData.xml").replaceWithText ("<files/>");
        presets().getChildFile ("top.pge").replaceWithText ("<page/>");
        presets().getChildFile ("Existing/a.pge").replaceWithText ("old a");
        // Only the name matters here, not the content.
        presets().getChildFile ("Existing/cover.png").replaceWithText ("not really a picture");
        presets().getChildFile ("Taken").replaceWithText ("a file");
    }

    void TearDown() override
    {
        // Removes both folders, including any package a test installed.
        base.deleteRecursively();
        zips.deleteRecursively();
    }

    juce::File presets() const { return base.getChildFile ("presets"); }

    juce::File write (const juce::MemoryBlock& bytes)
    {
        // Every archive gets a fresh name, so earlier archives in the same test stay on disk.
        const auto file = zips.getNonexistentChildFile ("package", ".zip", false);
        // A failed write is recorded but does not stop the test.
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File base, zips;
};

namespace
{
// One refusal case: a label for the trace, a builder for the archive bytes, and the exact
// errorText expected.
struct HostileZip
{
    const char* what;
    std::function<juce::MemoryBlock()> make;
    juce::String message;
};

std::vector<HostileZip> hostileZips()
{
    // 100000 bytes of data, far more than the 10 bytes the "larger than it says" case declares for
    // it.
    const juce::String big (juce::String::repeatedString ("x", 100000));
    // A path 1000 folders deep, whose shortened form of 100 characters plus "..." is what the
    // message shows.
    const auto deep = "Pack/" + juce::String::repeatedString ("d/", 1000) + "a.pge";

    return {
        { "symbolic link", []
          {
              auto zip = makeZip ({ text ("Pack/a.pge"), text ("Pack/link.pge", "../../../etc/passwd") });
              // Marks the second entry, whose content is a path outside the package, as a symbolic
              // link.
              makeSymbolicLink (zip, 1);
              return zip;
          }, withName (PackageImporter::symbolicLinkText, "Pack/link.pge") },
        { "absolute path", [] { return makeZip ({ text ("/tmp/evil.pge") }); },
          withName (PackageImporter::absolutePathText, "/tmp/evil.pge") },
        { "absolute path with a backslash", [] { return makeZip ({ text ("\\evil.pge") }); },
          withName (PackageImporter::absolutePathText, "\\evil.pge") },
        { "drive letter", [] { return makeZip ({ text ("C:/evil.pge") }); },
          withName (PackageImporter::absolutePathText, "C:/evil.pge") },
        { "parent folder", [] { return makeZip ({ text ("Pack/a.pge"), text ("Pack/../../evil.pge") }); },
          withName (PackageImporter::parentFolderText, "Pack/../../evil.pge") },
        { "parent folder with backslashes", [] { return makeZip ({ text ("Pack\\..\\evil.pge") }); },
          withName (PackageImporter::parentFolderText, "Pack\\..\\evil.pge") },
        { "two top-level folders", [] { return makeZip ({ text ("Pack/a.pge"), text ("Other/b.pge") }); },
          withName (PackageImporter::notInOneFolderText, "Other/b.pge") },
        { "a second top-level folder only", [] { return makeZip ({ text ("Pack/a.pge"), text ("Other/") }); },
          withName (PackageImporter::notInOneFolderText, "Other/") },
        { "a bare top-level file", [] { return makeZip ({ text ("Pack/a.pge"), text ("b.pge") }); },
          withName (PackageImporter::notInOneFolderText, "b.pge") },
        { "only a bare file", [] { return makeZip ({ text ("fileData.xml", "<files/>") }); },
          withName (PackageImporter::notInOneFolderText, "fileData.xml") },
        { "a program", [] { return makeZip ({ text ("Pack/a.pge"), text ("Pack/setup.exe", "MZ") }); },
          withName (PackageImporter::fileTypeText, "Pack/setup.exe") },
        { "a database file in the package", [] { return makeZip ({ text ("Pack/fileData.xml", "<files/>") }); },
          withName (PackageImporter::fileTypeText, "Pack/fileData.xml") },
        { "a hidden file", [] { return makeZip ({ text ("Pack/a.pge"), text ("Pack/.hidden") }); },
          withName (PackageImporter::fileTypeText, "Pack/.hidden") },
        { "a package named like the database", [] { return makeZip ({ text ("fileData.xml/a.pge") }); },
          withName (PackageImporter::nameTakenText, "fileData.xml") },
        { "a package named like a file", [] { return makeZip ({ text ("Taken/a.pge") }); },
          withName (PackageImporter::nameTakenText, "Taken") },
        { "an empty name part", [] { return makeZip ({ text ("Pack//a.pge") }); },
          withName (PackageImporter::unusableNameText, "Pack//a.pge") },
        { "a dot part", [] { return makeZip ({ text ("./Pack/a.pge") }); },
          withName (PackageImporter::unusableNameText, "./Pack/a.pge") },
        { "a colon", [] { return makeZip ({ text ("Pack/a:b.pge") }); },
          withName (PackageImporter::unusableNameText, "Pack/a:b.pge") },
        { "a name that is not UTF-8", []
          {
              auto zip = makeZip ({ text ("Pack/a.pgX") });
              // Replaces byte 9 of the first entry's name, the final "X", with 0xf3. That byte
              // starts a multi-byte UTF-8 sequence that never comes, so the message shows U+FFFD
              // in its place.
              setNameByte (zip, 0, 9, '\xf3');
              return zip;
          }, withName (PackageImporter::unusableNameText, "Pack/a.pg" + juce::String::charToString (0xfffd)) },
        { "more than 50 MB in all", []
          {
              auto zip = makeZip ({ text ("Pack/a.pge"), text ("Pack/b.pge") });
              declareSize (zip, 0, 25 * 1024 * 1024);
              // The two declared sizes add up to one byte over 50 MB, so the total-size check
              // fires on the declared sizes alone.
              declareSize (zip, 1, 25 * 1024 * 1024 + 1);
              return zip;
          }, PackageImporter::tooLargeText },
        { "more than 5000 entries", []
          {
              std::vector<Entry> entries;
              // <= gives maxEntries + 1 entries, one more than allowed.
              for (int i = 0; i <= PackageImporter::maxEntries; ++i)
                  entries.push_back (text ("Pack/" + juce::String (i) + ".txt", "x"));
              return makeZip (entries, 0);
          }, PackageImporter::tooManyEntriesText },
        { "an entry larger than it says", [big]
          {
              auto zip = makeZip ({ text ("Pack/first.pge"), text ("Pack/big.pge", big) });
              // The entry declares 10 bytes but holds 100000, so unpacking cannot match the
              // declared size.
              declareSize (zip, 1, 10);
              return zip;
          }, PackageImporter::uncompressText },
        { "an entry shorter than it says", []
          {
              auto zip = makeZip ({ text ("Pack/first.pge"), text ("Pack/short.pge") });
              // The entry declares 1000 bytes, more than its data holds.
              declareSize (zip, 1, 1000);
              return zip;
          }, PackageImporter::uncompressText },
        { "two entries of one name", [] { return makeZip ({ text ("Pack/a.pge"), text ("Pack/a.pge", "second") }); },
          withName (PackageImporter::duplicateNameText, "Pack/a.pge") },
        { "two entries of one name in a subfolder, apart", []
          {
              // The backslash spelling names the same file as the first entry, and another entry
              // sits between the two.
              return makeZip ({ text ("Pack/sub/x.txt"), text ("Pack/b.pge"), text ("Pack\\sub\\x.txt", "second") });
          }, withName (PackageImporter::duplicateNameText, "Pack/sub/x.txt") },
        { "a file of no type beside a folder of its name", [] { return makeZip ({ text ("Pack/x"), text ("Pack/x/a.pge") }); },
          withName (PackageImporter::fileAndFolderText, "Pack/x") },
        { "a file, then a folder of its name", [] { return makeZip ({ text ("Pack/x.txt"), text ("Pack/x.txt/") }); },
          withName (PackageImporter::fileAndFolderText, "Pack/x.txt") },
        { "a folder, then a file of its name", [] { return makeZip ({ text ("Pack/x.txt/"), text ("Pack/x.txt") }); },
          withName (PackageImporter::fileAndFolderText, "Pack/x.txt") },
        { "a file, then a file inside it", [] { return makeZip ({ text ("Pack/x.pge"), text ("Pack/x.pge/y.pge") }); },
          withName (PackageImporter::fileAndFolderText, "Pack/x.pge") },
        { "a file inside a folder, then a file of the folder's name", []
          {
              return makeZip ({ text ("Pack/d/e.txt/y.pge"), text ("Pack/d/e.txt") });
          }, withName (PackageImporter::fileAndFolderText, "Pack/d/e.txt") },
        { "a directory that lost an entry", []
          {
              auto zip = makeZip ({ text ("Pack/a.pge"), text ("Pack/b.pge") });
              // The directory declares three entries while only two follow.
              declareEntryCount (zip, 3);
              return zip;
          }, PackageImporter::damagedZipText },
        { "a directory with more entries than it declares", []
          {
              auto zip = makeZip ({ text ("Pack/a.pge"), text ("Pack/b.pge"), text ("Pack/c.pge") });
              // The directory declares two entries while three follow.
              declareEntryCount (zip, 2);
              return zip;
          }, PackageImporter::damagedZipText },
        { "65,537 entries, whose 16-bit count wraps to 1", []
          {
              std::vector<Entry> entries;
              // 65537 is 65536 + 1, so a 16-bit count field holds 1; the expected refusal is still
              // the entry limit.
              for (int i = 0; i < 65537; ++i)
                  entries.push_back (text ("Pack/" + juce::String (i) + ".txt", {}));
              return makeZip (entries, 0);
          }, PackageImporter::tooManyEntriesText },
        { "a file 1,000 folders deep", [deep] { return makeZip ({ text (deep) }); },
          withName (PackageImporter::tooDeepText, deep.substring (0, 100) + "...") },
        { "a folder one deeper than allowed", []
          {
              // One more "d/" level than maxFolderDepth, given as a bare folder entry; the message
              // shows the whole folder path.
              return makeZip ({ text ("Pack/a.pge"), text ("Pack/" + juce::String::repeatedString ("d/", PackageImporter::maxFolderDepth + 1)) });
          }, withName (PackageImporter::tooDeepText, "Pack/" + juce::String::repeatedString ("d/", PackageImporter::maxFolderDepth + 1)) },
        { "a file name of 256 bytes", [] { return makeZip ({ text ("Pack/" + nameOfBytes (252) + ".pge") }); },
          withName (PackageImporter::nameTooLongText, shown ("Pack/" + nameOfBytes (252) + ".pge")) },
        { "a folder name of 256 bytes", [] { return makeZip ({ text ("Pack/a.pge"), text ("Pack/" + nameOfBytes (256) + "/") }); },
          withName (PackageImporter::nameTooLongText, shown ("Pack/" + nameOfBytes (256) + "/")) },
        { "a package name of 256 bytes", [] { return makeZip ({ text (nameOfBytes (256) + "/a.pge") }); },
          withName (PackageImporter::nameTooLongText, shown (nameOfBytes (256) + "/a.pge")) },
        { "16 folders of 255-byte names", []
          {
              // Sixteen nested 255-byte folders are refused while fourteen are accepted in the
              // test below; the message shows only the first folder.
              return makeZip ({ text ("Pack/a.pge"), text ("Pack/" + juce::String::repeatedString (nameOfBytes (255) + "/", 16) + "a.pge") });
          }, withName (PackageImporter::pathTooLongText, shown ("Pack/" + nameOfBytes (255) + "/")) },
        { "16 folder entries of 255-byte names", []
          {
              // The same path length as the case above, made of folder entries alone and with no
              // file at the end.
              return makeZip ({ text ("Pack/" + juce::String::repeatedString (nameOfBytes (255) + "/", 16)) });
          }, withName (PackageImporter::pathTooLongText, shown ("Pack/" + nameOfBytes (255) + "/")) },
        { "5001 files besides their folder entries", []
          {
              // The two folder entries do not count toward the limit, but maxEntries + 1 files
              // still exceed it.
              std::vector<Entry> entries { text ("Pack/"), text ("Pack/sub/") };
              for (int i = 0; i <= PackageImporter::maxEntries; ++i)
                  entries.push_back (text ("Pack/sub/" + juce::String (i) + ".txt", "x"));
              return makeZip (entries, 0);
          }, PackageImporter::tooManyEntriesText },
        { "more than 5000 folders", []
          {
              std::vector<Entry> entries { text ("Pack/a.pge") };
              // maxFolderEntries + 1 distinct folder entries, plus one preset so the archive is
              // otherwise a valid package.
              for (int i = 0; i <= PackageImporter::maxFolderEntries; ++i)
                  entries.push_back (text ("Pack/" + juce::String (i) + "/"));
              return makeZip (entries, 0);
          }, PackageImporter::tooManyFoldersText },
        { "a zip without entries", [] { return makeZip ({}); }, PackageImporter::emptyZipText },
        { "only an empty package folder", [] { return makeZip ({ text ("Pack/") }); }, PackageImporter::noPresetText },
        { "a picture and a text, no preset", []
          {
              // A picture and a text file are allowed types, but without a preset there is no
              // package.
              return makeZip ({ { "Pack/cover.png", pngOfColour (juce::Colours::green) }, text ("Pack/info.txt") });
          }, PackageImporter::noPresetText },
        { "a text file", [] { return text ("x", "This is no archive.\n").bytes; }, PackageImporter::notAZipText },
        { "an empty file", [] { return juce::MemoryBlock(); }, PackageImporter::notAZipText },
        { "a refused archive for an existing package", []
          {
              // The name matches the existing package, and the refused file type must stop the
              // import before the old a.pge is replaced.
              return makeZip ({ text ("Existing/a.pge", "new a"), text ("Existing/run.sh", "rm -rf ~") });
          }, withName (PackageImporter::fileTypeText, "Existing/run.sh") },
    };
}
}

// Each hostile archive is refused with its own message before anything is written: the
// presets folder and the folder around it stay as they were, byte for byte.
TEST_F (PackageImporterTest, HostileArchivesAreRefusedAndChangeNothing)
{
    // SCOPED_TRACE puts the case label on every failure inside the loop.
    for (const auto& hostile : hostileZips())
    {
        SCOPED_TRACE (hostile.what);
        const auto zipFile = write (hostile.make());
        // Snapshot of everything under base, presets included, taken after the archive is written
        // into its own folder.
        const FolderContents before (base);

        {
            // The inner scope destroys the importer before the last check, so the folders are
            // compared both while it exists and after it is gone.
            PackageImporter importer (presets());
            EXPECT_FALSE (importer.prepare (zipFile));
            EXPECT_EQ (importer.errorText, hostile.message);
            EXPECT_FALSE (importer.wroteSomething);
            EXPECT_EQ (FolderContents (base).differencesTo (before), juce::StringArray());
        }

        EXPECT_EQ (FolderContents (base).differencesTo (before), juce::StringArray());
    }
}

// The limits themselves are allowed: 5000 entries, folders maxFolderDepth deep, and 50 MB
// in all (declared; the data then fails to match, which is a later, different refusal).
TEST_F (PackageImporterTest, ArchivesAtTheLimitsPassTheChecks)
{
    std::vector<Entry> entries;
    for (int i = 0; i < PackageImporter::maxEntries; ++i)
        entries.push_back (text ("Many/" + juce::String (i) + (i == 0 ? ".pge" : ".txt"), "x"));

    PackageImporter many (presets());
    // Exactly maxEntries files must pass prepare and install.
    ASSERT_TRUE (many.prepare (write (makeZip (entries, 0)))) << many.errorText;
    ASSERT_TRUE (many.install());
    EXPECT_EQ (presets().getChildFile ("Many").getNumberOfChildFiles (juce::File::findFiles), PackageImporter::maxEntries);

    // Exactly maxFolderDepth "d/" levels below the package folder.
    const auto deepest = "Deep/" + juce::String::repeatedString ("d/", PackageImporter::maxFolderDepth) + "a.pge";
    PackageImporter deep (presets());
    ASSERT_TRUE (deep.prepare (write (makeZip ({ text (deepest) })))) << deep.errorText;
    ASSERT_TRUE (deep.install());
    EXPECT_TRUE (presets().getChildFile (deepest).existsAsFile());

    auto full = makeZip ({ text ("Full/a.pge"), text ("Full/b.pge") });
    declareSize (full, 0, 25 * 1024 * 1024);
    // 25 MB twice is exactly 50 MB, so the size limit passes; the short data then fail, with the
    // unpack message instead of tooLargeText.
    declareSize (full, 1, 25 * 1024 * 1024);
    PackageImporter sized (presets());
    EXPECT_FALSE (sized.prepare (write (full)));
    EXPECT_EQ (sized.errorText, PackageImporter::uncompressText);
}

// Only files count against the limit of 5000, names and paths as long as the file system
// takes them come in whole, and a folder entry given twice is one folder.
TEST_F (PackageImporterTest, ArchivesAtTheFileCountAndNameLimitsAreInstalled)
{
    // One accepted archive: its entries, the package name prepare should report, how many files
    // end up in the package, and one file path that must exist.
    struct Accepted
    {
        const char* what;
        std::vector<Entry> entries;
        juce::String package;
        int files;
        juce::String oneFile;   // below the presets folder
    };

    const auto name255 = nameOfBytes (255);
    // Fourteen 255-byte folders: two levels fewer than the refused case with sixteen.
    const auto deepPath = "Deep/" + juce::String::repeatedString (name255 + "/", 14) + "a.pge";

    std::vector<Accepted> cases {
        { "5000 files and their folder entry", { text ("Many/") }, "Many", PackageImporter::maxEntries, "Many/4999.txt" },
        { "5000 files in two folders with three folder entries", { text ("Split/"), text ("Split/a/"), text ("Split/b/") },
          "Split", PackageImporter::maxEntries, "Split/b/4999.txt" },
        { "names of 255 bytes", { text (name255 + "/" + name255 + "/" + nameOfBytes (251) + ".pge") }, name255, 1,
          name255 + "/" + name255 + "/" + nameOfBytes (251) + ".pge" },
        { "14 folders of 255-byte names", { text (deepPath) }, "Deep", 1, deepPath },
        { "a folder named twice, with files of similar names", { text ("Twice/sub/"), text ("Twice/sub/a.pge"), text ("Twice/sub/"),
          text ("Twice/sub.pge"), text ("Twice/sub/a.pge.txt") }, "Twice", 3, "Twice/sub/a.pge" },
    };

    // Adds maxEntries files to each of the first two cases, after their folder entries.
    for (int i = 0; i < PackageImporter::maxEntries; ++i)
    {
        // One preset among them: a package holds at least one.
        const auto extension = i == 0 ? ".pge" : ".txt";
        cases[0].entries.push_back (text ("Many/" + juce::String (i) + extension, "x"));
        // Even numbers go to a/ and odd numbers to b/, so the last file, 4999, lands in b/.
        cases[1].entries.push_back (text ("Split/" + juce::String (i % 2 == 0 ? "a/" : "b/") + juce::String (i) + extension, "x"));
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PackageImporter importer (presets());
        ASSERT_TRUE (importer.prepare (write (makeZip (c.entries, 0)))) << importer.errorText;
        EXPECT_EQ (importer.getPackageName(), c.package);
        ASSERT_TRUE (importer.install()) << importer.errorText;

        const auto package = presets().getChildFile (c.package);
        // Counts files only, searching recursively; folders do not count.
        EXPECT_EQ (package.findChildFiles (juce::File::findFiles, true).size(), c.files);
        EXPECT_TRUE (presets().getChildFile (c.oneFile).existsAsFile());
        package.deleteRecursively();
    }
}

TEST_F (PackageImporterTest, AGoodPackageMovesInWithItsFilesAndTimes)
{
    const auto cover = pngOfColour (juce::Colours::green);
    const auto zipFile = write (makeZip ({ text ("New Pack/"), text ("New Pack/a.pge", "<page>a</page>"),
                                           text ("New Pack/Deeper/b.PGE", "<page>b</page>"),
                                           { "New Pack/cover.png", cover }, text ("New Pack/info.txt", "About it"),
                                           text ("New Pack/photo.JPG", "jpg") }));
    // Two snapshots: one of base to check the total change, one of presets to check that prepare
    // changes nothing there.
    const FolderContents before (base), presetsBefore (presets());

    PackageImporter importer (presets());
    ASSERT_TRUE (importer.prepare (zipFile)) << importer.errorText;
    EXPECT_EQ (importer.getPackageName(), "New Pack");
    // No package called "New Pack" exists yet, so this is a first install and not a replacement.
    EXPECT_FALSE (importer.packageExists());
    // prepare unpacks beside the presets folder, not inside it.
    EXPECT_EQ (FolderContents (presets()).differencesTo (presetsBefore), juce::StringArray());

    ASSERT_TRUE (importer.install());
    EXPECT_TRUE (importer.wroteSomething);

    const auto package = presets().getChildFile ("New Pack");
    EXPECT_EQ (package.getChildFile ("a.pge").loadFileAsString(), "<page>a</page>");
    EXPECT_EQ (package.getChildFile ("Deeper/b.PGE").loadFileAsString(), "<page>b</page>");
    EXPECT_EQ (package.getChildFile ("info.txt").loadFileAsString(), "About it");
    juce::MemoryBlock coverRead;
    package.getChildFile ("cover.png").loadFileAsData (coverRead);
    EXPECT_EQ (coverRead, cover);
    // Each installed file takes its time from the archive entry, not the time of the install.
    EXPECT_EQ (package.getChildFile ("a.pge").getLastModificationTime(), entryTime());
    EXPECT_EQ (package.getChildFile ("Deeper/b.PGE").getLastModificationTime(), entryTime());

    // Only the package came in, and no temporary folder stayed behind.
    auto after = FolderContents (base).differencesTo (before);
    // Listing order is not fixed, so the list is sorted first; folders appear in it along with
    // files.
    after.sort (true);
    EXPECT_EQ (after.joinIntoString ("\n"), (juce::StringArray { "presets/New Pack", "presets/New Pack/a.pge", "presets/New Pack/cover.png",
                                           "presets/New Pack/Deeper", "presets/New Pack/Deeper/b.PGE",
                                           "presets/New Pack/info.txt", "presets/New Pack/photo.JPG" }).joinIntoString ("\n"));
}

// The package is unpacked beside the presets folder; until it is installed the presets
// folder does not change, and an importer that goes without installing leaves nothing.
TEST_F (PackageImporterTest, APreparedPackageThatIsNotInstalledLeavesNothing)
{
    // A package called "Existing" is already in the presets folder, so prepare sees a replacement.
    const auto zipFile = write (makeZip ({ text ("Existing/b.pge") }));
    const FolderContents before (base), presetsBefore (presets());

    {
        PackageImporter importer (presets());
        ASSERT_TRUE (importer.prepare (zipFile));
        EXPECT_TRUE (importer.packageExists());
        EXPECT_EQ (FolderContents (presets()).differencesTo (presetsBefore), juce::StringArray());
        // Something was unpacked beside the presets folder while the importer is alive.
        EXPECT_NE (FolderContents (base).differencesTo (before), juce::StringArray());   // unpacked beside it
    }

    // After the importer is destroyed without install, base is exactly as it was.
    EXPECT_EQ (FolderContents (base).differencesTo (before), juce::StringArray());
}

TEST_F (PackageImporterTest, ReplacingAPackageReplacesItWhole)
{
    PackageImporter importer (presets());
    ASSERT_TRUE (importer.prepare (write (makeZip ({ text ("Existing/b.pge", "new b") }))));
    ASSERT_TRUE (importer.packageExists());
    ASSERT_TRUE (importer.install());

    const auto package = presets().getChildFile ("Existing");
    // One entry in total: the old a.pge and cover.png are gone, not merged with the new file.
    EXPECT_EQ (package.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
    EXPECT_EQ (package.getChildFile ("b.pge").loadFileAsString(), "new b");
    // Nothing unpacked is left next to the presets folder.
    EXPECT_EQ (base.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);   // only the presets folder
}

// A second import of the same archive gives the presets the same times, so the database
// finds them unchanged.
TEST_F (PackageImporterTest, ImportingTheSameArchiveTwiceKeepsTheTimes)
{
    const auto zipFile = write (makeZip ({ text ("Twice/a.pge") }));
    const auto preset = presets().getChildFile ("Twice/a.pge");

    // The first round installs a new package; the second replaces it, which is why packageExists
    // is true only when i is 1.
    for (int i = 0; i < 2; ++i)
    {
        PackageImporter importer (presets());
        ASSERT_TRUE (importer.prepare (zipFile));
        EXPECT_EQ (importer.packageExists(), i == 1);
        ASSERT_TRUE (importer.install());
        // Each round sets the same time, taken from the archive entry.
        EXPECT_EQ (preset.getLastModificationTime(), entryTime());
    }
}

TEST_F (PackageImporterTest, AMissingPresetsFolderIsMade)
{
    // Removes the presets folder, so install must create it.
    presets().deleteRecursively();
    PackageImporter importer (presets());
    ASSERT_TRUE (importer.prepare (write (makeZip ({ text ("First/a.pge") }))));
    ASSERT_TRUE (importer.install());
    EXPECT_TRUE (presets().getChildFile ("First/a.pge").existsAsFile());
}

// A package folder that is a link is replaced as a link: what it points to stays.
TEST_F (PackageImporterTest, ReplacingALinkedPackageLeavesItsTargetAlone)
{
    const auto elsewhere = zips.getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    elsewhere.getChildFile ("keep.pge").replaceWithText ("keep");
    // Creates presets/Linked as a link to a folder outside the presets folder.
    ASSERT_TRUE (elsewhere.createSymbolicLink (presets().getChildFile ("Linked"), false));

    PackageImporter importer (presets());
    ASSERT_TRUE (importer.prepare (write (makeZip ({ text ("Linked/new.pge") }))));
    ASSERT_TRUE (importer.packageExists());
    ASSERT_TRUE (importer.install());

    // The link itself is replaced by a real folder.
    EXPECT_FALSE (presets().getChildFile ("Linked").isSymbolicLink());
    EXPECT_TRUE (presets().getChildFile ("Linked/new.pge").existsAsFile());
    // The linked folder's file is untouched.
    EXPECT_EQ (elsewhere.getChildFile ("keep.pge").loadFileAsString(), "keep");
}
