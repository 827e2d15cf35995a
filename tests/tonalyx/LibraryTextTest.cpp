/*
 * Tests LibraryText, which turns a source folder into the embedded library text. The folder holds
 * library.txt and XML page files under pages/. The build finds the @name@ references in the
 * script, turns each referenced page into a data string and puts one DEFINE line per page ahead of
 * the script. The tests also check that the committed embedded file still equals what the sources
 * build, and that "tonalyx library build" makes its output folders or fails with the reason.
 */
#include <gtest/gtest.h>

#include "storage/LoadSave.h"
#include "support/HostRunner.h"
#include "tonalyx/LibraryText.h"

namespace
{
// The root of the source tree, taken from the compile definition TONALYX_SOURCE_DIR.
const juce::File sourceTree (TONALYX_SOURCE_DIR);

juce::File librarySources() { return sourceTree.getChildFile ("resources/generator/library"); }

// A minimal page file with an XML declaration, a comment and one pattern with the given active
// flag; varying steps lets two pages yield different data.
juce::String pageText (int active, const juce::String& steps = "<step index=\"0\" stepType=\"2\" noteValue=\"0\"/>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n<page patternTriggerType=\"1\">\n"
           "  <pattern index=\"0\" active=\""
           + juce::String (active) + "\" length=\"1\" mode=\"2\" noteLength=\"24\">\n    <patternsteps length=\"1\">"
           + steps + "</patternsteps>\n  </pattern>\n</page>\n";
}

// A source folder in the work folder: library.txt and the given page files.
juce::File writeSources (const juce::String& script, const juce::StringPairArray& pages)
{
    // The same folder each call, deleted first, so pages from an earlier case do not linger.
    auto folder = hosttest::workFolder().getChildFile ("library sources");
    folder.deleteRecursively();
    folder.getChildFile ("pages").createDirectory();
    folder.getChildFile ("library.txt").replaceWithText (script);

    // Each key becomes pages/<key>.pge.
    for (const auto& name : pages.getAllKeys())
        folder.getChildFile ("pages").getChildFile (name + ".pge").replaceWithText (pages[name]);

    return folder;
}
}

// The embedded library is generated: it must be what the sources make now.
TEST (LibraryText, TheCommittedCollectionIsWhatTheSourcesMake)
{
    juce::String error;
    const auto built = LibraryText::build (librarySources(), error);
    ASSERT_TRUE (error.isEmpty()) << error;

    const auto committed = sourceTree.getChildFile ("src/resources/embedded/extraDataTonalyx.txt").loadFileAsString();
    // A mismatch prints the command that regenerates the committed file.
    EXPECT_TRUE (committed == built)
        << "run: tonalyx library build --source resources/generator/library --out src/resources/embedded/extraDataTonalyx.txt";
}

TEST (LibraryText, FindsPageReferencesOnce)
{
    struct Case
    {
        const char* script;
        juce::StringArray expected;
    };

    // A reference counts only once, in first-seen order. Uppercase letters, blanks and an empty @@
    // do not form a name, and an @ that is never closed yields nothing.
    const Case cases[] = {
        { "@bass@\n@chords-short@ and @bass@ again", { "bass", "chords-short" } },
        { "mail@example.com has one at", {} },
        { "@Upper@ @with blank@ @@", {} },
        { "x@y @arp2@", { "arp2" } },   // "y " is no name, so the next "@" opens one
        { "@open", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LibraryText::pageReferences (c.script), c.expected) << c.script;
}

TEST (LibraryText, MakesADataStringThatReadsBackAsThePage)
{
    juce::String error;
    const auto data = LibraryText::pageDataString (pageText (1), error);
    ASSERT_TRUE (error.isEmpty()) << error;

    // The data string keeps its prefix and has no blanks, newlines or colons, as its place on a
    // single DEFINE line needs.
    EXPECT_TRUE (data.startsWith ("tvlstxp1_"));
    EXPECT_FALSE (data.containsAnyOf (" \n:"));

    // Reading the string back must give the same XML; false makes attribute order count.
    const auto back = juce::parseXML (LoadSave::convertDatastringToString (data));
    const auto original = juce::parseXML (pageText (1));
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (original.get(), false));
}

TEST (LibraryText, RefusesWhatIsNoPlayablePage)
{
    struct Case
    {
        juce::String text;
        const char* reason;
    };

    // Text that is not XML, or a root other than page, fails as "not a page file"; a page without
    // an active pattern fails as "no active pattern".
    const Case cases[] = {
        { "not xml at all", "not a page file" },
        { "<pattern active=\"1\"/>", "not a page file" },
        { pageText (0), "no active pattern" },
        { "<page/>", "no active pattern" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_TRUE (LibraryText::pageDataString (c.text, error).isEmpty()) << c.text;
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }
}

TEST (LibraryText, PutsOneDefinePerNamedPageBeforeTheScript)
{
    // The script names b before a, and the page "unused" is never named.
    const auto folder = writeSources ("Name: A\nPage 1:\n@b@\n---\nName: B\nPage 1:\n@a@\n@b@\n---",
                                      [] {
                                          juce::StringPairArray pages;
                                          pages.set ("a", pageText (1));
                                          pages.set ("b", pageText (1, "<step index=\"0\" stepType=\"2\" noteValue=\"2\"/>"));
                                          pages.set ("unused", pageText (1));
                                          return pages;
                                      }());
    juce::String error;
    const auto text = LibraryText::build (folder, error);
    ASSERT_TRUE (error.isEmpty()) << error;

    auto lines = juce::StringArray::fromLines (text);
    // The DEFINE lines come just before the first "---", a before b even though the script names b
    // first.
    const int separator = lines.indexOf ("---");
    ASSERT_GE (separator, 2);
    EXPECT_TRUE (lines[separator - 2].startsWith ("DEFINE @a@: tvlstxp1_"));
    EXPECT_TRUE (lines[separator - 1].startsWith ("DEFINE @b@: tvlstxp1_"));
    // The two pages differ in one step's noteValue, so each DEFINE must carry the data of its own
    // page.
    EXPECT_NE (lines[separator - 2].fromFirstOccurrenceOf (": ", false, false),
               lines[separator - 1].fromFirstOccurrenceOf (": ", false, false));
    EXPECT_FALSE (text.contains ("@unused@"));
    // After the defines, the script is kept as written, with a final newline.
    EXPECT_TRUE (text.endsWith ("Name: B\nPage 1:\n@a@\n@b@\n---\n"));
}

TEST (LibraryText, FailsOnAMissingPageOrANonAsciiScript)
{
    struct Case
    {
        juce::String script;
        const char* reason;
    };

    // A missing page fails with its path; a non-ASCII character in the script fails with "ASCII".
    const Case cases[] = {
        { "Name: A\nPage 1:\n@missing@\n---", "pages/missing.pge" },
        { juce::String (juce::CharPointer_UTF8 ("Name: Caf\xc3\xa9\nPage 1:\n---")), "ASCII" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        // On failure the built text is empty.
        EXPECT_TRUE (LibraryText::build (writeSources (c.script, {}), error).isEmpty());
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }
}

// The build makes the folders above its --out that are missing, as the other programs make
// their outputs' folders; one that cannot be made (a file is in the way) fails the run with
// the reason and leaves nothing of its own.
TEST (LibraryText, TheBuildMakesTheFolderOfItsOutput)
{
    struct Row
    {
        const char* what;
        const char* out;        // below the work folder, which holds the file "a-file"
        const char* failure;    // null: written
    };

    const Row rows[] = {
        { "new folders", "a/b/x.txt", nullptr },
        { "a file in the way", "a-file/b/x.txt", "Not a directory" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto work = hosttest::workFolder();
        ASSERT_TRUE (work.getChildFile ("a-file").replaceWithText ("text"));
        const auto out = work.getChildFile (row.out);
        const auto run = hosttest::runTool ({ "library", "build", "--source", librarySources().getFullPathName(), "--out",
                                              out.getFullPathName() }, 120);

        if (row.failure == nullptr)
        {
            ASSERT_EQ (run.exitCode, 0) << run.output;
            // A successful run writes exactly the committed file.
            EXPECT_EQ (out.loadFileAsString(), sourceTree.getChildFile ("src/resources/embedded/extraDataTonalyx.txt").loadFileAsString());
            continue;
        }

        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("tonalyx library: cannot write " + out.getFullPathName() + ": ")) << run.output;
        EXPECT_TRUE (run.output.contains (row.failure)) << run.output;
        // After a failure, only "a-file" is left below the work folder, with its text unchanged.
        EXPECT_EQ (work.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no).size(), 1);
        EXPECT_EQ (work.getChildFile ("a-file").loadFileAsString(), "text");
    }
}
