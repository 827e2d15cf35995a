/*
 * Tests SafePaths, which turns names from files, folder listings, database keys and callers into
 * files under a given folder, or into an empty juce::File when a name could lead elsewhere. Each
 * test runs a table of inputs through one function and compares the result with an expected full
 * path, where "" stands for the empty File. Inputs are built from raw bytes with
 * testenv::stringOfBytes so that sequences that are not UTF-8 can be given, and printableBytes
 * labels the failures. resolveInside normalises separators and "..", childOf and descendantOf take
 * parts literally, absolute takes only "/" paths, and isInside and isInsideWithoutLinks judge
 * containment by whole parts, the second also refusing symbolic links.
 */
#include <gtest/gtest.h>

#include "support/RawFileNames.h"
#include "support/TestEnvironment.h"
#include "tools/SafePaths.h"

#include <string>
#include <vector>

namespace
{
// Passing false to getNonexistentChildFile picks an unused name without a bracketed number, so
// each call gets a new, empty folder below the test's own home folder even when folders from
// earlier runs remain.
juce::File freshFolder (const juce::String& name)
{
    auto folder = testenv::homeFolder().getNonexistentChildFile (name, "", false);
    folder.createDirectory();
    return folder;
}

// With times of zero or less the result is empty; the tests use it to build paths of 100000 parts.
std::string repeated (const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}
}

// A name either resolves to the folder plus "/" plus its normalised relative path, or to an empty
// File; in that second case partsOfRelativePath must give no parts either, so the two functions
// reject the same names.
TEST (SafePathsTest, NamesResolveInsideTheFolderOrNowhere)
{
    const auto folder = freshFolder ("safe-paths");

    struct Case { std::string name; const char* inside; };   // inside: the resolved relative path, or nullptr
    // Worked: "a/../b.pge" drops "a" with the "..", leaving "b.pge"; "a/../../x.pge" climbs one
    // level above the folder and is refused; 100000 "a/" parts followed by 100001 "../" also end
    // one level above.
    const std::vector<Case> cases = {
        { "Grand Piano.sf2", "Grand Piano.sf2" },
        { "chords/16s spread B.pge", "chords/16s spread B.pge" },
        { "a\\b.pge", "a/b.pge" },
        { "a/../b.pge", "b.pge" },
        { "./a//b/", "a/b" },
        { "a///", "a" },
        { "..a/b..", "..a/b.." },
        // Folder listings skip names made only of dots: nothing could find or delete them.
        { "...", nullptr },
        { "k/...../escaped", nullptr },
        { "~name", nullptr },                    // a home folder
        { "~", nullptr },
        { "~user", nullptr },
        { "~x.mid", nullptr },
        { "~/", nullptr },
        { "a/~name", "a/~name" },
        { "\xc3\xa9t\xc3\xa9.pge", "\xc3\xa9t\xc3\xa9.pge" },
        { "", nullptr },
        { ".", nullptr },
        { "a/..", nullptr },
        { "..", nullptr },
        { "../x.pge", nullptr },
        { "a/../../x.pge", nullptr },
        { "..\\x.pge", nullptr },
        { "/etc/passwd", nullptr },
        { "//etc/passwd", nullptr },
        { "\\x", nullptr },
        { "~/x", nullptr },
        { "C:x", nullptr },
        { "c:/x", nullptr },
        // Bytes that are not UTF-8: the framework's walk over them skips separators.
        { "caf\xe9", nullptr },
        { "caf\xe9/x.pge", nullptr },
        { "\xe9/../../x.pge", nullptr },
        { "x/\xe9" "ab/c.pge", nullptr },       // the framework's parent walk never ended on this one
        { "\xc0\xae\xc0\xae/x", nullptr },       // overlong dots
        { "x/\xf0\x9f\x8e", nullptr },           // cut short at the end
        // Many parts, and a climb out after them.
        { repeated ("a/", 100000) + repeated ("../", 100001) + "x", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto name = testenv::stringOfBytes (c.name);
        const auto resolved = SafePaths::resolveInside (folder, name);
        const auto label = testenv::printableBytes (c.name);

        if (c.inside == nullptr)
        {
            EXPECT_EQ (resolved, juce::File()) << label;
            EXPECT_TRUE (SafePaths::partsOfRelativePath (name).isEmpty()) << label;
        }
        else
        {
            // The expected path is a plain join with "/", so the result may carry no doubled or
            // trailing separator: "./a//b/" must come out as folder/a/b.
            EXPECT_EQ (resolved.getFullPathName(), folder.getFullPathName() + "/" + juce::String::fromUTF8 (c.inside)) << label;
        }
    }

    // A deep path resolves in one pass, without a walk up its parents.
    const auto deep = repeated ("a/", 100000) + "x";
    EXPECT_TRUE (SafePaths::isInside (folder, SafePaths::resolveInside (folder, deep)));
    // The deep path has 100000 "a" parts plus "x", which makes 100001 parts.
    EXPECT_EQ (SafePaths::partsOfRelativePath (deep).size(), 100001);
}

TEST (SafePathsTest, InsideIsDecidedOnWholeParts)
{
    // The folder need not exist: these cases compare paths only.
    const juce::File folder ("/base/folder");

    const std::pair<const char*, bool> cases[] = {
        { "/base/folder/x", true },
        { "/base/folder/a/b/c", true },
        { "/base/folder", false },
        { "/base/folder2/x", false },           // shares the folder's name as a prefix
        { "/base/Folder/x", false },            // file names are case-sensitive here
        { "/base/x", false },
        { "/base/folder/../x", false },
        { "/base/folder/a/../b", true },
        { "/", false },
    };

    // Only whole parts count: "/base/folder2/x" shares a prefix but is outside, and a path equal
    // to the folder is not inside it; ".." in the candidate is resolved first, so
    // "/base/folder/a/../b" stays inside.
    for (const auto& [path, inside] : cases)
        EXPECT_EQ (SafePaths::isInside (folder, juce::File (path)), inside) << path;

    // An empty folder contains nothing, while the root folder contains "/x".
    EXPECT_FALSE (SafePaths::isInside (juce::File(), juce::File ("/x")));
    EXPECT_TRUE (SafePaths::isInside (juce::File ("/"), juce::File ("/x")));
}

// Names listed from a folder become children as they are: "~" is a folder name like any
// other, not the home folder.
TEST (SafePathsTest, ChildrenAreNamedDirectlyInTheFolder)
{
    const juce::File folder ("/base/folder");

    // Only a single plain part is accepted: any separator, ".", "..", a name made only of dots, an
    // empty name or bytes that are not UTF-8 give an empty File, whose full path is "". "..x"
    // passes because it has other characters.
    const std::pair<std::string, const char*> cases[] = {
        { "x.pge", "/base/folder/x.pge" },
        { "~", "/base/folder/~" },
        { "~root", "/base/folder/~root" },
        { "~user", "/base/folder/~user" },
        { "~x.mid", "/base/folder/~x.mid" },
        { "~~", "/base/folder/~~" },
        { "~/x", "" },
        { "a/b", "" },
        { "a\\b", "" },
        { "..", "" },
        { ".", "" },
        { "", "" },
        { "..x", "/base/folder/..x" },
        { "...", "" },
        { ".....", "" },
        { "caf\xe9", "" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (SafePaths::childOf (folder, testenv::stringOfBytes (name)).getFullPathName(), juce::String (expected))
            << testenv::printableBytes (name);

    // With an empty folder the result stays empty whatever the name.
    EXPECT_EQ (SafePaths::childOf (juce::File(), "x"), juce::File());
}

// Paths of listed names (database keys): every part a plain name, "~" included.
TEST (SafePathsTest, ListedPathsNameDescendantsPartByPart)
{
    const juce::File folder ("/base/folder");

    // Nothing is normalised here, unlike resolveInside: an empty part (from "a//b" or a trailing
    // "/"), ".", "..", a dots-only part, a leading "/", a backslash or bytes that are not UTF-8
    // refuse the whole path.
    const std::pair<std::string, const char*> cases[] = {
        { "a.pge", "/base/folder/a.pge" },
        { "Pack/a.pge", "/base/folder/Pack/a.pge" },
        { "~", "/base/folder/~" },
        { "~user", "/base/folder/~user" },
        { "~x.mid", "/base/folder/~x.mid" },
        { "~/x", "/base/folder/~/x" },
        { "Pack/~", "/base/folder/Pack/~" },
        { "..x/y..", "/base/folder/..x/y.." },
        { "", "" },
        { "/etc/passwd", "" },
        { "a//b", "" },
        { "a/", "" },
        { "../x", "" },
        { "a/../b", "" },
        { "a/./b", "" },
        { "a/.../b", "" },
        { "a\\b", "" },
        { "caf\xe9/x", "" },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (SafePaths::descendantOf (folder, testenv::stringOfBytes (path)).getFullPathName(), juce::String (expected))
            << testenv::printableBytes (path);

    EXPECT_EQ (SafePaths::descendantOf (juce::File(), "x"), juce::File());

    // Many parts in one pass.
    const auto deep = SafePaths::descendantOf (folder, juce::String (repeated ("a/", 100000) + "x"));
    EXPECT_TRUE (SafePaths::isInside (folder, deep));
    // Worked length: 100000 "a/" parts are 200000 characters, "x" adds one and the "/" after the
    // folder one more, 200002 in all.
    EXPECT_EQ (deep.getFullPathName().length(), folder.getFullPathName().length() + 200002);
}

// Paths that callers take as absolute: only "/..." is, so "~" never becomes a home folder.
TEST (SafePathsTest, OnlySlashPathsAreAbsolute)
{
    // A path starting with "/" is kept and normalised ("/base/a/../b" gives "/base/b"); relative
    // paths, "~" forms, drive letters and bytes that are not UTF-8 give "".
    const std::pair<std::string, const char*> cases[] = {
        { "/base/out", "/base/out" },
        { "/base/~x", "/base/~x" },
        { "/base/a/../b", "/base/b" },
        { "~", "" },
        { "~/x", "" },
        { "~user/x", "" },
        { "~x.mid", "" },
        { "out", "" },
        { "./out", "" },
        { "C:\\out", "" },
        { "", "" },
        { "/caf\xe9", "" },
    };

    for (const auto& [path, expected] : cases)
        EXPECT_EQ (SafePaths::absolute (testenv::stringOfBytes (path)).getFullPathName(), juce::String (expected))
            << testenv::printableBytes (path);
}

TEST (SafePathsTest, LinksOnTheWayLeadOut)
{
    const auto folder = freshFolder ("links-base");
    const auto outside = freshFolder ("links-outside");
    ASSERT_TRUE (folder.getChildFile ("real").createDirectory().wasOk());
    // createSymbolicLink makes its argument a link to the file it is called on: folder/out leads
    // to the outside folder, and folder/real/file.pge to the outside victim.pge.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("out"), true));
    ASSERT_TRUE (outside.getChildFile ("victim.pge").replaceWithText ("x"));
    ASSERT_TRUE (outside.getChildFile ("victim.pge").createSymbolicLink (folder.getChildFile ("real/file.pge"), true));

    // Missing parts still count as inside ("missing/deeper/new.pge"), while a path through or
    // ending at a link is refused even though the link itself lies in the folder.
    const std::pair<const char*, bool> cases[] = {
        { "real/new.pge", true },
        { "missing/deeper/new.pge", true },
        { "out/new.pge", false },
        { "out", false },
        { "real/file.pge", false },
    };

    for (const auto& [relative, safe] : cases)
        EXPECT_EQ (SafePaths::isInsideWithoutLinks (folder, folder.getChildFile (relative)), safe) << relative;

    // A file reached directly outside the folder is refused as well.
    EXPECT_FALSE (SafePaths::isInsideWithoutLinks (folder, outside.getChildFile ("victim.pge")));
}
