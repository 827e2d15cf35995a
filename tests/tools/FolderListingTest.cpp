/*
 * Tests FolderListing::findChildFiles. On plain names its results and their order are compared
 * with juce::File::findChildFiles, and it is then checked with names that are not UTF-8, with
 * symbolic links that include a loop, and with a chain of folders deeper than
 * FolderListing::maxDepth. Tree builds the shared fixture in a fresh folder under the test home
 * folder and removes it on destruction. relative turns results into paths relative to the root so
 * that lists compare as strings. sorted is used where only the set of names matters and not their
 * order.
 */
#include <gtest/gtest.h>

#include "support/RawFileNames.h"
#include "support/TestEnvironment.h"
#include "tools/FolderListing.h"

#include <set>

namespace
{
struct Tree
{
    Tree()
    {
        // An unused name, so a test never reuses or overwrites the tree from an earlier run.
        root = testenv::homeFolder().getNonexistentChildFile ("listing", "", false);

        // A trailing slash marks a folder to create. x.pge is a folder whose name matches the file
        // wildcard, and .hidden.pge is a hidden file.
        for (const char* name : { "a.pge", "B.PGE", ".hidden.pge", "notes.txt", "x.pge/inside.pge",
                                  "sub/c.pge", "sub/deeper/d.pge", "sub/deeper/e.txt", "empty/" })
        {
            const auto file = root.getChildFile (name);

            if (juce::String (name).endsWithChar ('/'))
            {
                file.createDirectory();
            }
            else
            {
                // The parent is created first so that nested entries such as sub/deeper/d.pge can
                // be written.
                file.getParentDirectory().createDirectory();
                file.replaceWithText ("x");
            }
        }
    }

    ~Tree() { root.deleteRecursively(); }

    juce::StringArray relative (const juce::Array<juce::File>& files) const
    {
        juce::StringArray result;
        for (const auto& f : files)
            result.add (f.getRelativePathFrom (root));
        return result;
    }

    juce::File root;
};

juce::StringArray sorted (juce::StringArray names)
{
    // sort (false) does not ignore case, which is why ".hidden.pge" and "B.PGE" come before
    // "a.pge" in the expected lists.
    names.sort (false);
    return names;
}
}

// Where the framework's listing works, ours gives the same files in the same order.
TEST (FolderListingTest, SameAsTheFrameworkOnPlainNames)
{
    Tree tree;
    // Wildcard lists may be separated by semicolons or by commas with spaces. Each case runs
    // through both listings, and their results are compared in order.
    const struct { int what; bool recursive; const char* wildcards; } cases[] = {
        { juce::File::findFiles, false, "*" },
        { juce::File::findFiles, true, "*.pge" },
        { juce::File::findDirectories, false, "*" },
        { juce::File::findDirectories, true, "*" },
        { juce::File::findFilesAndDirectories, true, "*" },
        { juce::File::findFiles, false, "*.pge;*.txt" },
        { juce::File::findFiles, true, "*.txt, *.PGE" },
    };

    for (const auto& c : cases)
    {
        const auto ours = FolderListing::findChildFiles (tree.root, c.what, c.recursive, c.wildcards);
        const auto framework = tree.root.findChildFiles (c.what, c.recursive, c.wildcards);
        EXPECT_EQ (tree.relative (ours), tree.relative (framework)) << c.what << " " << c.recursive << " " << c.wildcards;
    }

    // A recursive file listing includes the hidden file and descends into the folder x.pge, but
    // leaves that folder out because only files were asked for.
    EXPECT_EQ (sorted (tree.relative (FolderListing::findChildFiles (tree.root, juce::File::findFiles, true, "*.pge"))),
               juce::StringArray ({ ".hidden.pge", "a.pge", "sub/c.pge", "sub/deeper/d.pge", "x.pge/inside.pge" }));
    // The letter case of a wildcard counts, as file names do here.
    EXPECT_EQ (tree.relative (FolderListing::findChildFiles (tree.root, juce::File::findFiles, false, "*.PGE")),
               juce::StringArray ({ "B.PGE" }));
    // A missing folder, or a path that names a file, gives an empty list.
    EXPECT_TRUE (FolderListing::findChildFiles (tree.root.getChildFile ("missing"), juce::File::findFiles, true).isEmpty());
    EXPECT_TRUE (FolderListing::findChildFiles (tree.root.getChildFile ("a.pge"), juce::File::findFiles, true).isEmpty());
}

TEST (FolderListingTest, NamesThatAreNotUtf8AreLeftOut)
{
    Tree tree;
    testenv::RawNamedFiles raw;

    // Files and a folder with raw byte names that are not UTF-8 are created directly; the listing
    // must leave out all of them, the folder's contents included, so exactly the Tree's own
    // entries remain.
    for (const std::string name : { "caf\xe9.pge", "caf\xe9", "x\xc3", "\xff\xfe.pge", "\xc0\xae\xc0\xae" })
        ASSERT_TRUE (raw.file (tree.root, name)) << testenv::printableBytes (name);

    ASSERT_TRUE (raw.folder (tree.root, "dir\xe9"));
    ASSERT_TRUE (raw.file (tree.root, "dir\xe9/inner.pge"));

    const auto all = FolderListing::findChildFiles (tree.root, juce::File::findFilesAndDirectories, true);

    // Every path returned must be valid UTF-8 text.
    for (const auto& f : all)
        EXPECT_TRUE (testenv::isValidUtf8Text (f.getFullPathName()));

    EXPECT_EQ (sorted (tree.relative (all)),
               juce::StringArray ({ ".hidden.pge", "B.PGE", "a.pge", "empty", "notes.txt", "sub", "sub/c.pge", "sub/deeper",
                                    "sub/deeper/d.pge", "sub/deeper/e.txt", "x.pge", "x.pge/inside.pge" }));
}

TEST (FolderListingTest, LinksAreFollowedButNoFolderIsListedTwice)
{
    Tree tree;
    const auto outside = testenv::homeFolder().getNonexistentChildFile ("listing-outside", "", false);
    ASSERT_TRUE (outside.getChildFile ("far.pge").create().wasOk());
    // linked points outside the tree and sub/up points back at the root, forming a loop, while
    // alias.pge links to a file.
    ASSERT_TRUE (outside.createSymbolicLink (tree.root.getChildFile ("linked"), true));
    ASSERT_TRUE (tree.root.createSymbolicLink (tree.root.getChildFile ("sub/up"), true));   // a loop
    ASSERT_TRUE (tree.root.getChildFile ("a.pge").createSymbolicLink (tree.root.getChildFile ("alias.pge"), true));

    const auto files = tree.relative (FolderListing::findChildFiles (tree.root, juce::File::findFiles, true, "*.pge"));

    // Links are followed, so linked/far.pge and alias.pge are listed. sub/up leads back to the
    // root and adds nothing, so no file appears twice.
    EXPECT_EQ (sorted (files), juce::StringArray ({ ".hidden.pge", "a.pge", "alias.pge", "linked/far.pge", "sub/c.pge",
                                                    "sub/deeper/d.pge", "x.pge/inside.pge" }));
    outside.deleteRecursively();
}

// A recursive listing goes maxDepth folders down and names the first folder it left out;
// a tree within that depth is listed whole.
TEST (FolderListingTest, ATreeDeeperThanTheLimitIsListedToItAndTheRestNamed)
{
    const auto root = testenv::homeFolder().getNonexistentChildFile ("listing-deep", "", false);
    auto folder = root;

    // Builds d/p.pge, d/d/p.pge and so on, maxDepth + 2 levels deep, with one file per level.
    for (int depth = 1; depth <= FolderListing::maxDepth + 2; ++depth)
    {
        folder = folder.getChildFile ("d");
        ASSERT_TRUE (folder.getChildFile ("p.pge").create().wasOk()) << depth;
    }

    juce::File unlisted;
    // This overload also reports, through unlisted, the first folder it did not descend into.
    const auto files = FolderListing::findChildFiles (root, juce::File::findFiles, true, "*.pge", unlisted);
    const auto deepest = root.getChildFile (juce::String::repeatedString ("d/", FolderListing::maxDepth) + "p.pge");

    // Only the first maxDepth levels are listed. If maxDepth were 3, the last file listed would be
    // d/d/d/p.pge, and unlisted would be d/d/d/d.
    EXPECT_EQ (files.size(), FolderListing::maxDepth);
    EXPECT_TRUE (files.contains (deepest));
    EXPECT_EQ (unlisted, deepest.getSiblingFile ("d"));

    // Within the limit nothing is left out.
    deepest.getSiblingFile ("d").deleteRecursively();
    // With the levels past the limit deleted, the same count is listed and the call resets
    // unlisted to an empty File.
    EXPECT_EQ (FolderListing::findChildFiles (root, juce::File::findFiles, true, "*.pge", unlisted).size(), FolderListing::maxDepth);
    EXPECT_EQ (unlisted, juce::File());

    root.deleteRecursively();
}
