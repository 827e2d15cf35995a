/*
 * Tests LoadSaveDataStrings in two layers. The first is the datastring: a frame of "tvls", a type
 * id and "_", a two-character check, a Base64 payload with "-" for "/", and "_", the id and
 * "tvle". The second is the container parser, which finds datastrings in pasted text and turns
 * "Folder:" and "File:" lines into file paths below a base folder. The helpers frame arbitrary
 * zlib bytes, so the tests can feed payloads the encoder never writes: streams cut short, streams
 * that inflate past the cap, bytes that are not UTF-8. Each container test gets its own new base
 * folder, and the last test times the parser on large texts.
 */
#include <gtest/gtest.h>

#include "storage/LoadSaveDataStrings.h"
#include "support/RawFileNames.h"
#include "support/TestEnvironment.h"
#include "support/ThreadCpuTime.h"

#include <string>
#include <vector>

namespace
{
using DS = LoadSaveDataStrings;

// Expected texts below were worked out outside the code with python3:
//   c = zlib.compressobj(9, zlib.DEFLATED, 15, 8, zlib.Z_DEFAULT_STRATEGY)
//   payload = base64.b64encode(c.compress(doc) + c.flush()).decode().replace("/", "-")
//   check = hashlib.md5(payload.encode()).hexdigest()[:2]
const char* const abcTxp1 = "tvlstxp1_ddeNpLTEoGAAJNASc=_txp1tvle";     // "abc", 16-char payload
// Its payload is longer than 16 characters, so the encoder splits it with a blank. Readers below
// are handed it with blanks removed, and the container parser returns it without them.
const char* const helloCps1 = "tvlscps1_a3eNrLSM3JyQcABiwC FQ==_cps1tvle"; // "hello", 20-char payload
const char* const agahEmp1 = "tvlsemp1_61eNpLTE-MAAAD5wGS_emp1tvle";     // "agah", raw Base64 holds "/"

// Frames raw zlib bytes the way the encoder does. The check is computed over the payload after "/"
// is replaced, and no block blanks are written, so the result is already in the strict form
// isValidDatastring accepts.
juce::String makeDatastring (const juce::MemoryBlock& zlibBytes, const juce::String& typeId)
{
    const auto payload = juce::Base64::toBase64 (zlibBytes.getData(), zlibBytes.getSize()).replaceCharacter ('/', '-');
    return "tvls" + typeId + "_" + DS::create2charCheckstringFromString (payload) + payload + "_" + typeId + "tvle";
}

// Writes count copies of c through the compressor in 64 KiB chunks, so huge counts never need a
// buffer that size; 70000 bytes go out as 65536 and then 4464.
juce::MemoryBlock zlibOfRepeatedChar (char c, size_t count)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipper (out, 9);
        std::vector<char> chunk (65536, c);

        for (size_t written = 0; written < count;)
        {
            const auto n = std::min (chunk.size(), count - written);
            zipper.write (chunk.data(), n);
            written += n;
        }
    }
    return out.getMemoryBlock();
}

juce::File freshBaseFolder()
{
    // getNonexistentChildFile gives a folder that does not exist yet on each call, so files named
    // by one test never meet another's.
    auto base = testenv::homeFolder().getNonexistentChildFile ("presets", "", false);
    base.createDirectory();
    return base;
}
}

TEST (DataStringTest, WritesTheWorkedOutExamples)
{
    EXPECT_EQ (DS::convertStringToDatastring ("abc", "txp1"), abcTxp1);
    EXPECT_EQ (DS::convertStringToDatastring ("hello", "cps1"), helloCps1);
    EXPECT_EQ (DS::convertStringToDatastring ("agah", "emp1"), agahEmp1);
    // The check function is also tested alone, over the payload of the "abc" example.
    EXPECT_EQ (DS::create2charCheckstringFromString ("eNpLTEoGAAJNASc="), "dd");
}

TEST (DataStringTest, EmptyDocumentGivesEmptyDatastring)
{
    // Empty in gives empty out in both directions, and an empty string is never valid.
    EXPECT_EQ (DS::convertStringToDatastring ({}, "txp1"), juce::String());
    EXPECT_EQ (DS::convertDatastringToString ({}), juce::String());
    EXPECT_FALSE (DS::isValidDatastring ({}));
}

TEST (DataStringTest, EveryTypeIdRoundTrips)
{
    // The document holds non-ASCII text, a "/" and CRLF line ends, and all must survive unchanged.
    const juce::String document = juce::String::fromUTF8 (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<page presetName=\"Grüße/ünd Töne\" swing=\"0.5\">\r\n"
        "  <pattern index=\"0\" active=\"1\"/>\r\n</page>\r\n");

    // "theType" shows the frame does not depend on a four-character id.
    for (auto typeId : { "txp1", "emp1", "cps1", "theType" })
    {
        SCOPED_TRACE (typeId);
        const auto datastring = DS::convertStringToDatastring (document, typeId);
        // Blanks are stripped before the strict checks, because isValidDatastring refuses any
        // blank.
        const auto withoutBlanks = datastring.removeCharacters (" ");

        EXPECT_TRUE (datastring.startsWith ("tvls" + juce::String (typeId) + "_"));
        EXPECT_TRUE (datastring.endsWith ("_" + juce::String (typeId) + "tvle"));
        EXPECT_FALSE (datastring.containsChar ('/'));
        EXPECT_EQ (DS::getTypeIdFromDatastring (datastring), typeId);
        EXPECT_TRUE (DS::isValidDatastring (withoutBlanks));
        EXPECT_EQ (DS::convertDatastringToString (withoutBlanks), document);

        // Blocks of 16 characters: every blank sits 17 characters after the previous one.
        const auto body = datastring.fromFirstOccurrenceOf ("_", false, false).upToLastOccurrenceOf ("_", false, false);
        // The body lies between the first and last "_"; substring (2) drops the check, and the
        // rest splits on blanks.
        const auto blocks = juce::StringArray::fromTokens (body.substring (2), " ", "");
        // More than one block proves the document was long enough to be split at all.
        ASSERT_GT (blocks.size(), 1);
        for (int i = 0; i < blocks.size() - 1; ++i)
            EXPECT_EQ (blocks[i].length(), 16);
        EXPECT_LE (blocks[blocks.size() - 1].length(), 16);
    }
}

TEST (DataStringTest, ReadsTheWorkedOutExamples)
{
    EXPECT_EQ (DS::convertDatastringToString (abcTxp1), "abc");
    EXPECT_EQ (DS::convertDatastringToString (agahEmp1), "agah");
    // The blanks are removed first, as the strict reader requires.
    EXPECT_EQ (DS::convertDatastringToString (juce::String (helloCps1).removeCharacters (" ")), "hello");
}

TEST (DataStringTest, CheckCoversThePayloadOnly)
{
    // The same document framed with two ids gives an identical check and payload, so the check
    // covers the payload only and not the type id.
    const auto asTxp1 = DS::convertStringToDatastring ("same document", "txp1");
    const auto asCps1 = DS::convertStringToDatastring ("same document", "cps1");
    EXPECT_EQ (asTxp1.fromFirstOccurrenceOf ("_", false, false).upToLastOccurrenceOf ("_", false, false),
               asCps1.fromFirstOccurrenceOf ("_", false, false).upToLastOccurrenceOf ("_", false, false));
}

TEST (DataStringTest, TypeIdOfFrames)
{
    struct Case { const char* text; const char* typeId; };
    // Reading the type id tolerates surrounding whitespace and blanks inside. It still needs both
    // markers, both "_" separators and matching non-empty ids, and gives an empty id otherwise.
    const Case cases[] = {
        { "tvlstxp1_ddeNpLTEoGAAJNASc=_txp1tvle", "txp1" },
        { "  tvlstxp1_dd eNpLTEoGAAJNASc=_txp1tvle\n", "txp1" },   // trimmed copy
        { "tvlstxp1_ddeNpLTEoGAAJNASc=_emp1tvle", "" },             // ids differ
        { "tvls_ddeNpLTEoGAAJNASc=_tvle", "" },                     // empty id
        { "tvlstxp1ddeNpLTEoGAAJNASc=txp1tvle", "" },               // no "_"
        { "tvlstxp1_ddeNpLTEoGAAJNASc=_txp1", "" },                 // no end marker
        { "xtvlstxp1_ddeNpLTEoGAAJNASc=_txp1tvle", "" },            // no start marker
        { "", "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (DS::getTypeIdFromDatastring (c.text), c.typeId) << c.text;
}

TEST (DataStringTest, ValidityNeedsExactFrameAndCheck)
{
    struct Case { const char* text; bool valid; };
    // Validity is strict where reading the type id is lenient: the trimmed copy accepted there is
    // refused here, as is an upper-case check.
    const Case cases[] = {
        { "tvlstxp1_ddeNpLTEoGAAJNASc=_txp1tvle", true },
        { "tvlstxp1_DDeNpLTEoGAAJNASc=_txp1tvle", false },   // check is lower-case hex
        { "tvlstxp1_deeNpLTEoGAAJNASc=_txp1tvle", false },   // wrong check
        { "tvlstxp1_ddeNpLTEoGAAJNASc=_emp1tvle", false },   // type ids differ
        { "tvlstxp1_dd eNpLTEoGAAJNASc=_txp1tvle", false },  // blank left in
        { " tvlstxp1_ddeNpLTEoGAAJNASc=_txp1tvle", false },  // blank before the frame
        { "tvlstxp1_ddeNpLTEoGAAJNASc=_txp1tvle\n", false }, // line break after it
        { "tvlstxp1_dd_txp1tvle", false },                   // no payload
        { "tvlstxp1__txp1tvle", false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (DS::isValidDatastring (c.text), c.valid) << c.text;

        // Every refused text must also convert to an empty string, not a partial document.
        if (! c.valid)
            EXPECT_EQ (DS::convertDatastringToString (c.text), juce::String()) << c.text;
    }
}

TEST (DataStringTest, MatchingCheckOverBrokenPayloadGivesNoCrash)
{
    // Not Base64 at all, but with a matching check.
    const juce::String notBase64 ("!!!!");
    // A matching check only shows the payload text is intact. Text that is not Base64 passes the
    // check but decodes to nothing.
    const auto framed = "tvlstxp1_" + DS::create2charCheckstringFromString (notBase64) + notBase64 + "_txp1tvle";
    EXPECT_TRUE (DS::isValidDatastring (framed));
    EXPECT_EQ (DS::convertDatastringToString (framed), juce::String());

    // Base64 of a zlib stream cut short: at most a part of the document comes back.
    juce::MemoryOutputStream zipped;
    {
        juce::GZIPCompressorOutputStream zipper (zipped, 9);
        zipper.writeText ("<page>" + juce::String::repeatedString ("<pattern/>", 500) + "</page>", false, false, nullptr);
    }
    // Half the zlib stream: the result must be a prefix of the document, and the empty string also
    // counts as a prefix.
    juce::MemoryBlock cut (zipped.getData(), zipped.getDataSize() / 2);
    const auto partial = DS::convertDatastringToString (makeDatastring (cut, "txp1"));
    EXPECT_TRUE (juce::String ("<page>" + juce::String::repeatedString ("<pattern/>", 500)).startsWith (partial));
}

TEST (DataStringTest, InflationStopsAtTheSizeCap)
{
    const auto limit = (size_t) DS::maxDocumentBytes;

    // A document of exactly maxDocumentBytes characters comes back whole, so the cap is inclusive.
    const auto atLimit = DS::convertDatastringToString (makeDatastring (zlibOfRepeatedChar ('a', limit), "txp1"));
    EXPECT_EQ ((size_t) atLimit.length(), limit);

    // A few kilobytes of payload that would inflate beyond the cap: refused as a whole.
    const auto bomb = makeDatastring (zlibOfRepeatedChar ('a', limit + 1), "txp1");
    // The repeated byte compresses so well that the whole datastring stays under 64 KiB and passes
    // the check; only inflation reveals its size.
    EXPECT_LT (bomb.length(), 64 * 1024);
    EXPECT_TRUE (DS::isValidDatastring (bomb));
    EXPECT_EQ (DS::convertDatastringToString (bomb), juce::String());

    // Eight times the cap is refused the same way.
    const auto bigBomb = makeDatastring (zlibOfRepeatedChar ('a', 8 * limit), "txp1");
    EXPECT_EQ (DS::convertDatastringToString (bigBomb), juce::String());
}

TEST (DataStringTest, InflatedBytesThatAreNotUtf8AreRepaired)
{
    // Each invalid byte becomes one U+FFFD, including a zero byte. A multi-byte sequence cut short
    // gives one U+FFFD per byte present, and valid UTF-8 passes unchanged.
    const std::pair<std::string, std::string> cases[] = {
        { "<page a=\"\xf7\"/>", "<page a=\"\xef\xbf\xbd\"/>" },
        { std::string ("a\0b", 3), "a\xef\xbf\xbd" "b" },
        { "ok\xe2\x82", "ok\xef\xbf\xbd\xef\xbf\xbd" },   // cut off at the end
        { "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9" },
    };

    for (const auto& [inflated, expected] : cases)
    {
        juce::MemoryOutputStream zipped;
        {
            juce::GZIPCompressorOutputStream zipper (zipped, 9);
            zipper.write (inflated.data(), inflated.size());
        }

        const auto text = DS::convertDatastringToString (makeDatastring (zipped.getMemoryBlock(), "txp1"));
        EXPECT_EQ (text.toStdString(), expected);
    }
}

//==============================================================================
TEST (DataStringContainerTest, FolderAndFileLines)
{
    const auto base = freshBaseFolder();
    const auto hello = juce::String (helloCps1);

    // "Folder:" and "File:" are matched in any letter case, other text is ignored, and a name may
    // share its line with the datastring.
    const juce::String text = juce::String ("some words before\n")
        + "Folder: sub/\n"
        + "File: one.pge\n"
        + abcTxp1 + "\n"
        + "FILE: two.pge " + agahEmp1 + "\n"
        + "folder: other\r\n"
        + "file: no extension\n"
        + hello + "\n"
        + "trailing words\n";

    const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 3);

    EXPECT_EQ (entries[0].filename, base.getChildFile ("sub/one.pge").getFullPathName());
    EXPECT_EQ (entries[0].datastring, abcTxp1);
    EXPECT_EQ (entries[1].filename, base.getChildFile ("sub/two.pge").getFullPathName());
    EXPECT_EQ (entries[1].datastring, agahEmp1);
    // The folder value is trimmed (the "\r" goes), a name keeps its missing extension.
    EXPECT_EQ (entries[2].filename, base.getChildFile ("other/no extension").getFullPathName());
    // The entry carries the datastring with its block blanks removed.
    EXPECT_EQ (entries[2].datastring, hello.removeCharacters (" "));

    for (auto& e : entries)
    {
        // The parser marks entries as checked with validity 1 but leaves typeId empty; the type
        // filter fills it later.
        EXPECT_EQ (e.validity, 1);
        EXPECT_EQ (e.typeId, juce::String());
    }
}

TEST (DataStringContainerTest, PastedDatastringWithBlanksAndLineBreaks)
{
    const auto base = freshBaseFolder();
    const auto document = juce::String::repeatedString ("<pattern index=\"1\"/>", 20);
    auto datastring = DS::convertStringToDatastring (document, "txp1");
    // Line breaks follow every blank, and whitespace surrounds the whole; all of it must be
    // stripped before decoding.
    const auto pasted = "\n  " + datastring.replace (" ", " \n") + "  \n";

    const auto entries = DS::getAllDatastringsAndFilenamesFromString (pasted, base);
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (DS::convertDatastringToString (entries[0].datastring), document);
}

TEST (DataStringContainerTest, RandomNamesAndExtensions)
{
    const auto base = freshBaseFolder();

    struct Case { juce::String text; juce::String extension; };
    // Without a name, the file gets a random name directly in base. The name is up to 8 lower-case
    // hex digits with no leading zero except "0" itself, plus an extension chosen by type id:
    // ".pge" for txp1 and emp1, ".cps" for cps1, none for an unknown id.
    const Case cases[] = {
        { juce::String ("File:") + abcTxp1, ".pge" },                 // nothing between "File:" and "tvls"
        { juce::String ("File:\n") + abcTxp1, ".pge" },               // only the line end between them
        { juce::String (agahEmp1), ".pge" },
        { juce::String (helloCps1), ".cps" },
        { DS::convertStringToDatastring ("x", "theType"), "" },
    };

    for (auto& c : cases)
    {
        const auto entries = DS::getAllDatastringsAndFilenamesFromString (c.text, base);
        ASSERT_EQ (entries.size(), 1) << c.text;
        const juce::File file (entries[0].filename);
        EXPECT_EQ (file.getParentDirectory(), base) << c.text;

        const auto name = file.getFileName();
        ASSERT_TRUE (name.endsWith (c.extension)) << name;
        const auto hex = name.dropLastCharacters (c.extension.length());
        EXPECT_TRUE (hex.isNotEmpty() && hex.length() <= 8 && hex.containsOnly ("0123456789abcdef")) << name;
        EXPECT_TRUE (hex == "0" || ! hex.startsWith ("0")) << name;
    }
}

TEST (DataStringContainerTest, NamesFromWindowsLineEnds)
{
    const auto base = freshBaseFolder();
    // CRLF line ends are trimmed from folder and file values. The quotes and "?" are dropped from
    // the second name, along with its trailing blank.
    const auto text = juce::String ("Folder: sub\r\nFile: one.pge\r\n") + abcTxp1 + "\r\n"
                    + "File: \"two?\".pge \r\n" + agahEmp1 + "\r\n";

    const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].filename, base.getChildFile ("sub/one.pge").getFullPathName());
    EXPECT_EQ (entries[1].filename, base.getChildFile ("sub/two.pge").getFullPathName());
}

TEST (DataStringContainerTest, SameNameTwiceGivesTwoEntries)
{
    const auto base = freshBaseFolder();
    // Nothing removes duplicates: both entries keep the same path.
    const auto text = juce::String ("File: a.pge\n") + abcTxp1 + "\nFile: a.pge\n" + agahEmp1;
    const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].filename, entries[1].filename);
}

TEST (DataStringContainerTest, MissingEndMarkerOnTheLastEntry)
{
    const auto base = freshBaseFolder();
    // The last entry lacks its final "tvle", yet comes back as the complete datastring.
    const auto text = juce::String (abcTxp1) + "\n" + juce::String (agahEmp1).dropLastCharacters (4);
    const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[1].datastring, agahEmp1);
}

TEST (DataStringContainerTest, DamagedEntriesAreDropped)
{
    const auto base = freshBaseFolder();
    // A wrong check, a carriage return inside or a tab inside drops only that entry, while blanks
    // and line breaks are stripped. The good entry after them is still kept.
    const auto text = juce::String ("File: bad.pge\n") + "tvlstxp1_deeNpLTEoGAAJNASc=_txp1tvle\n"   // wrong check
                    + "File: cr.pge\n" + "tvlstxp1_ddeNpLTE\roGAAJNASc=_txp1tvle\n"                // carriage return inside
                    + "File: tab.pge\n" + "tvlstxp1_ddeNpLTE\toGAAJNASc=_txp1tvle\n"               // tab inside
                    + "File: good.pge\n" + abcTxp1;

    const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (juce::File (entries[0].filename).getFileName(), "good.pge");
}

TEST (DataStringContainerTest, PathsOutsideTheBaseFolderAreRefused)
{
    const auto base = freshBaseFolder();
    // A sibling whose name starts with the base's name would pass a text prefix comparison, so
    // containment has to be decided on path parts.
    const auto sibling = base.getFileName() + "2";   // shares the base folder's name as a prefix

    struct Case { juce::String lines; bool kept; juce::String relative; };
    // Refused cases climb out with "..", use a backslash as separator, or start absolute or with
    // "~". Kept cases resolve "." and ".." and still land below base, and a trailing backslash on
    // a folder acts as a separator.
    const Case cases[] = {
        { "File: ../evil.pge\n", false, {} },
        { "File: sub/../../evil.pge\n", false, {} },
        { "File: ../" + sibling + "/evil.pge\n", false, {} },
        { "File: ..\\evil.pge\n", false, {} },
        { "File: /tmp/evil.pge\n", false, {} },
        { "File: ~/evil.pge\n", false, {} },
        { "File: ..\n", false, {} },
        { "Folder: ../\nFile: evil.pge\n", false, {} },
        { "Folder: /etc\nFile: evil.pge\n", false, {} },
        { "Folder: " + base.getFullPathName() + "/../\nFile: evil.pge\n", false, {} },
        { "Folder: sub/deeper\nFile: ../../../evil.pge\n", false, {} },
        // Inside stays inside, with "." and ".." resolved.
        { "File: sub/../ok.pge\n", true, "ok.pge" },
        { "Folder: ./a/b\nFile: ../ok.pge\n", true, "a/ok.pge" },
        { "Folder: a\\\nFile: ok.pge\n", true, "a/ok.pge" },
    };

    for (auto& c : cases)
    {
        const auto entries = DS::getAllDatastringsAndFilenamesFromString (c.lines + abcTxp1, base);

        if (! c.kept)
        {
            EXPECT_EQ (entries.size(), 0) << c.lines;
            continue;
        }

        ASSERT_EQ (entries.size(), 1) << c.lines;
        EXPECT_EQ (entries[0].filename, base.getChildFile (c.relative).getFullPathName()) << c.lines;
    }

    // A refused entry does not stop the ones after it.
    const auto text = juce::String ("File: ../evil.pge\n") + abcTxp1 + "\nFile: fine.pge\n" + agahEmp1;
    const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].filename, base.getChildFile ("fine.pge").getFullPathName());
}

TEST (DataStringContainerTest, FolderLineHoldsUntilTheNextOne)
{
    const auto base = freshBaseFolder();
    // A folder line applies to every later file line until the next folder line replaces it.
    const auto text = juce::String ("Folder: one\n") + "File: a.pge\n" + abcTxp1
                    + "\nFile: b.pge\n" + agahEmp1
                    + "\nFolder: two/\nFile: c.cps\n" + helloCps1;

    const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 3);
    EXPECT_EQ (entries[0].filename, base.getChildFile ("one/a.pge").getFullPathName());
    EXPECT_EQ (entries[1].filename, base.getChildFile ("one/b.pge").getFullPathName());
    EXPECT_EQ (entries[2].filename, base.getChildFile ("two/c.cps").getFullPathName());
}

TEST (DataStringContainerTest, TypeFilterFillsTheCache)
{
    const auto base = freshBaseFolder();
    const auto text = juce::String (abcTxp1) + "\n" + agahEmp1 + "\n" + helloCps1;
    auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
    ASSERT_EQ (entries.size(), 3);

    // An untested, broken entry: tested by the filter and never passed on.
    entries.add ({ base.getChildFile ("broken.pge").getFullPathName(), "tvlstxp1_deeNpLTEoGAAJNASc=_txp1tvle", {}, 0 });

    // The filter checks each entry itself, so the untested broken one, with validity 0, is
    // dropped. The copies it returns carry typeId and validity 1.
    const auto pages = DS::getOnlyACertainTypeOfDatastring (entries, { "txp1" });
    ASSERT_EQ (pages.size(), 1);
    EXPECT_EQ (pages[0].typeId, "txp1");
    EXPECT_EQ (pages[0].validity, 1);
    EXPECT_EQ (pages[0].datastring, abcTxp1);

    const auto others = DS::getOnlyACertainTypeOfDatastring (entries, { "cps1", "emp1" });
    ASSERT_EQ (others.size(), 2);
    // Results keep the input order, emp1 before cps1, whatever order the filter lists the ids in.
    EXPECT_EQ (others[0].typeId, "emp1");
    EXPECT_EQ (others[1].typeId, "cps1");

    // Type ids match case-sensitively, and an empty filter gives nothing.
    EXPECT_EQ (DS::getOnlyACertainTypeOfDatastring (entries, { "TXP1" }).size(), 0);
    EXPECT_EQ (DS::getOnlyACertainTypeOfDatastring (entries, {}).size(), 0);

    // The caller's array is left as it was.
    EXPECT_EQ (entries[3].validity, 0);
    EXPECT_EQ (entries[0].typeId, juce::String());
}

//==============================================================================
// Outside text of any shape

namespace
{
// Reserves the full size first, so multi-megabyte texts are built without repeated regrowth.
std::string repeatedBytes (const std::string& piece, size_t times)
{
    std::string text;
    text.reserve (piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}
}

// Names whose bytes are not UTF-8, with doubled or trailing separators, or very long: the
// old check walked up the parent folders through the framework (which recursed without
// end on some of them, and copied with a negative size on others). Bytes that are not
// UTF-8 read as U+FFFD.
TEST (DataStringContainerTest, AnyNameIsDecidedSafely)
{
    const auto base = freshBaseFolder();
    const std::string fffd = "\xef\xbf\xbd";
    const std::string refused = "(refused)";

    struct Case { std::string lines; std::string kept; };   // kept: the path below base
    // Doubled separators collapse and a trailing one is dropped, while a name starting with "//"
    // is refused. A folder above 40000 bytes is refused, yet a file name of that length is kept.
    // 20000 folders undone by 20001 ".." climb out and are refused, while 1000 by 1000 land back
    // at base. For example, "a\xe9/../../x.pge" climbs two levels from one folder.
    const std::vector<Case> cases = {
        { "File: a/\n", "a" },
        { "File: a//b.pge\n", "a/b.pge" },
        { "Folder: x//\nFile: b.pge\n", "x/b.pge" },
        { "Folder: x/\\/\nFile: /b.pge\n", "x/b.pge" },
        { "File: //b.pge\n", refused },
        { "Folder: //\nFile: b.pge\n", refused },
        { "File: caf\xe9.pge\n", "caf" + fffd + ".pge" },
        { "Folder: \xe9\nFile: x.pge\n", fffd + "/x.pge" },
        { "Folder: x/\xe9" "ab\nFile: c.pge\n", "x/" + fffd + "ab/c.pge" },   // once recursed without end
        { "File: \xe9/../x.pge\n", "x.pge" },
        { "File: a\xe9/../../x.pge\n", refused },
        { "File: x/\xc3\n", "x/" + fffd },
        { "File: \xc0\xae\xc0\xae/x.pge\n", fffd + fffd + fffd + fffd + "/x.pge" },
        { "File: \xf0\x9f\x8e/", fffd + fffd + fffd },
        { "Folder: " + repeatedBytes ("a/", 20000) + "\nFile: x.pge\n", refused },   // beyond maxFolderBytes
        { "File: " + repeatedBytes ("a/", 20000) + "x.pge\n", repeatedBytes ("a/", 20000) + "x.pge" },
        { "File: " + repeatedBytes ("a/", 20000) + repeatedBytes ("../", 20001) + "x.pge\n", refused },
        { "Folder: " + repeatedBytes ("a/", 1000) + "\nFile: " + repeatedBytes ("../", 1000) + "x.pge\n", "x.pge" },
    };

    for (const auto& c : cases)
    {
        const auto text = testenv::stringOfBytes (c.lines + abcTxp1);
        const auto entries = DS::getAllDatastringsAndFilenamesFromString (text, base);
        const auto label = testenv::printableBytes (c.lines);

        if (c.kept == refused)
        {
            EXPECT_EQ (entries.size(), 0) << label;
            continue;
        }

        ASSERT_EQ (entries.size(), 1) << label;
        EXPECT_TRUE (testenv::isValidUtf8Text (entries[0].filename)) << label;
        // The whole path is compared as text, so every separator and replacement character must
        // match exactly.
        EXPECT_EQ (entries[0].filename, base.getFullPathName() + "/" + juce::String::fromUTF8 (c.kept.c_str())) << label;
    }
}

// Every step of the parser is linear in the text, however the text is made up: 10 MB cost
// at most about ten times what 1 MB did (they once took minutes).
TEST (DataStringContainerTest, LargeTextsAreReadInLinearTime)
{
    const auto base = freshBaseFolder();

    struct Shape { const char* label; std::string piece; std::string closing; };
    // Each shape repeats one piece of text that the parser might rescan, and its closing ends
    // whatever the filler left open, so the filler must produce no entry.
    const Shape shapes[] = {
        { "short lines", "File: a.pge\n", "tvle\n" },
        { "empty lines", "\n", "" },
        { "end markers", "tvle\n", "" },
        { "folder lines", "Folder: a\n", "" },
        { "start markers in a frame", "tvlstxp1_", "_txp1tvle\n" },
        { "start markers before the type", "tvls", "txp1_dd_txp1tvle\n" },
    };

    for (const auto& shape : shapes)
    {
        double cost[2] {};
        const size_t sizes[] = { 1, 10 };

        for (int i = 0; i < 2; ++i)
        {
            // About 1 or 10 MiB of whole pieces: a 12-byte "File: a.pge\n" repeats 87381 times for
            // the first size.
            const auto filler = repeatedBytes (shape.piece, sizes[i] * 1024 * 1024 / shape.piece.size());
            // A valid entry after the filler must be the only result, which shows the parser
            // reaches the end of the text and takes nothing from the filler.
            const auto text = juce::String (filler + shape.closing) + "\nFile: last.pge\n" + abcTxp1 + "\n";
            juce::Array<FilenameAndDatastring> entries;

            // The lesser thread CPU time of two runs is kept, which damps noise from other work on
            // the machine.
            cost[i] = testenv::leastThreadCpuSeconds (2, [&] { entries = DS::getAllDatastringsAndFilenamesFromString (text, base); });

            ASSERT_EQ (entries.size(), 1) << shape.label;
            EXPECT_EQ (juce::File (entries[0].filename).getFileName(), "last.pge") << shape.label;
        }

        EXPECT_LT (testenv::costGrowth (cost[0], cost[1]), testenv::tenfoldGrowthLimit)
            << shape.label << ": " << cost[0] << " s for 1 MB, " << cost[1] << " s for 10 MB (thread CPU time)";
    }

    // Beyond the cap nothing is read.
    const auto huge = juce::String (repeatedBytes ("\n", (size_t) DS::maxContainerBytes)) + abcTxp1;
    // The one valid datastring sits just past maxContainerBytes of line breaks, and nothing comes
    // back.
    EXPECT_TRUE (DS::getAllDatastringsAndFilenamesFromString (huge, base).isEmpty());
}
