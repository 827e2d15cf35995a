/*
 * Tests a restricted XML reader against the framework's parser. Plain documents must give the same
 * elements, attributes and text as juce::parseXML. Documents with processing instructions,
 * document types, bad references, unterminated parts, excess nesting or oversized text must give
 * null without hanging. Further tests cover reading files through a UTF-8 decoder and reading
 * processor state blocks, where header, length and closing zero must all match exactly. Timing 5
 * MB against 50 MB of nesting checks that the cost of refusing grows about linearly with input
 * size.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/HostileXml.h"
#include "support/TestEnvironment.h"
#include "support/ThreadCpuTime.h"
#include "tools/XmlInput.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Writes levels opening <a> tags followed by as many closing ones; for example, nested (2) gives
// "<a><a></a></a>". The tests use it to sit exactly at the depth limit and one past it.
juce::String nested (int levels)
{
    juce::String text;

    for (int i = 0; i < levels; ++i)
        text << "<a>";

    for (int i = 0; i < levels; ++i)
        text << "</a>";

    return text;
}

struct Case
{
    const char* name;
    juce::String text;
};

// How many times refusing 50 MB of nesting costs what refusing 5 MB of it did, by the
// least thread CPU time of three refusals each. prepare turns the document into what
// refuse is given, outside the timing.
template <typename Prepare, typename Refuse>
double nestingRefusalGrowth (const juce::String& root, Prepare&& prepare, Refuse&& refuse)
{
    // The least CPU seconds for the 5 MB run and the 50 MB run, filled by index.
    double least[2] {};
    const int megabytes[] = { 5, 50 };

    for (int i = 0; i < 2; ++i)
    {
        // The level count passed to deeplyNested is the byte count divided by 7: 5 MB gives 748982
        // levels and 50 MB gives 7489828.
        const auto input = prepare (hostilexml::deeplyNested (root, megabytes[i] * 1024 * 1024 / 7));
        const auto what = juce::String (megabytes[i]) + " MB of nesting";
        // Each size also runs under the hang check, so a reader that never finishes fails the test
        // instead of stalling the timing.
        hostilexml::endsWithoutHanging (what.toRawUTF8(), [&] {
            // Only the three refusals are timed, because prepare has already run. Keeping the
            // least of the three damps scheduling noise.
            least[i] = testenv::leastThreadCpuSeconds (3, [&] { refuse (input); });
        });
    }

    // A tenfold larger input refused at a fixed depth should cost about ten times as much, and the
    // caller compares this ratio with that limit.
    return testenv::costGrowth (least[0], least[1]);
}

// Read exactly as the framework reads them.
const std::vector<Case> accepted = {
    { "empty element", "<page/>" },
    { "our own writing", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<page index=\"0\" tags=\"a|b\">\r\n"
                         "  <pattern versionCode=\"1.0\" index=\"0\">\r\n    <step index=\"0\" stepType=\"2\"/>\r\n"
                         "  </pattern>\r\n</page>\r\n" },
    { "single line declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Embrosa><general version=\"1.0\"/></Embrosa>" },
    { "comments around and inside", "<!-- a --><page><!-- b -->x<!-- c --></page>\n<!-- d -->" },
    { "CDATA", "<page><![CDATA[<?x?>&e;<<]]></page>" },
    { "named entities in any case", "<page a=\"&amp;&lt;&gt;&quot;&apos;\">&AMP;&Lt;</page>" },
    { "character references", "<page a=\"&#65;&#x42;&#X43;&#1114111;&#x10FFFF;&#10;&#0000065;\">&#x1F3B9;</page>" },
    { "quotes and spaces", "<page a = 'it\"s' b=\"it's\"\t/>" },
    { "mixed content", "<Embrosa>x<page index=\"0\"/>y</Embrosa>" },
    { "non-ASCII values and text", juce::String::fromUTF8 ("<page a=\"\xc3\xb6\">\xe2\x82\xac \xf0\x9f\x8e\xb9</page>") },
    { "markup characters in text and values", "<page a=\"x>y<z\">1 > 0</page>" },
    { "nesting at the limit", nested (XmlInput::maxDepth) },
};

// Covers each rule the reader keeps: the declaration may appear only at the very start, and no
// other processing instruction is allowed. No document type or entity declaration is allowed. Only
// the five named entities are accepted, plus character references from 1 to 0x10FFFF outside the
// surrogates with a bounded number of hex digits. Every construct must be terminated, values must
// be quoted, there must be exactly one root with only comments or white space around it, and
// nesting may not pass maxDepth.
const std::vector<Case> refused = {
    { "nothing", "" },
    { "blank", " \r\n" },
    { "plain text", "just some words" },
    { "processing instruction then text", "<page><?x?>b</page>" },
    { "processing instruction then element", "<page><?x?><b/></page>" },
    { "processing instruction first", "<?x?><page/>" },
    { "processing instruction last", "<page/><?x?>" },
    { "declaration not first", "<!-- a --><?xml version=\"1.0\"?><page/>" },
    { "look-alike declaration", "<?xml-stylesheet href=\"a\"?><page/>" },
    { "unterminated declaration", "<?xml version=\"1.0\"<page/>" },
    { "document type", "<!DOCTYPE page><page/>" },
    { "entity from a document type", "<!DOCTYPE page [<!ENTITY e \"<a/>\">]><page>&e;</page>" },
    { "external entity", "<!DOCTYPE page SYSTEM \"/etc/passwd\"><page>&e;</page>" },
    { "declaration inside", "<page><!ELEMENT x ANY></page>" },
    { "unknown entity", "<page>&e;</page>" },
    { "entity name with markup", "<page>&<a>;</page>" },
    { "bare ampersand", "<page a=\"fish & chips\"/>" },
    { "huge decimal reference", "<page a=\"&#99999999999;\"/>" },
    { "reference above the last character", "<page>&#x110000;</page>" },
    { "reference to NUL", "<page>&#0;</page>" },
    { "reference to a surrogate", "<page>&#xD800;</page>" },
    { "reference without digits", "<page>&#x;&#;</page>" },
    { "reference with a letter", "<page>&#1a;</page>" },
    { "too many hex digits", "<page>&#x000000041;</page>" },
    { "cut-off hex reference in a value", "<page a=\"&#x" },
    { "cut-off hex reference in text", "<page>&#x41" },
    { "unterminated comment", "<page><!-- x</page>" },
    { "unterminated comment before the root", "<!-- <page/>" },
    { "unterminated CDATA", "<page><![CDATA[x</page>" },
    { "CDATA outside the root", "<![CDATA[x]]><page/>" },
    { "unterminated start tag", "<page a=\"1\"" },
    { "unterminated value", "<page a=\"1/>" },
    { "unterminated element", "<page>" },
    { "unterminated child", "<page><a></page>" },
    { "unterminated end tag", "<page></page" },
    { "end tag without name", "<page></>" },
    { "unquoted value", "<page a=1/>" },
    { "attribute without value", "<page a/>" },
    { "space after the bracket", "< page/>" },
    { "comment inside a tag", "<page <!-- x --> a=\"1\"/>" },
    { "end tag first", "</page>" },
    { "two roots", "<page/><page/>" },
    { "text after the root", "<page/>junk" },
    { "text before the root", "x<page/>" },
    { "byte-order mark kept as a character", juce::String::fromUTF8 ("\xef\xbb\xbf<page/>") },
    { "nesting past the limit", nested (XmlInput::maxDepth + 1) },
};
}

TEST (XmlInput, ReadsPlainDocumentsAsTheFrameworkDoes)
{
    for (const auto& c : accepted)
    {
        // A null result fails the case at once, since the comparisons below dereference it.
        auto ours = XmlInput::parse (c.text);
        ASSERT_NE (ours, nullptr) << c.name;

        auto framework = juce::parseXML (c.text);
        ASSERT_NE (framework, nullptr) << c.name;
        // Passing false makes attribute order count as well. The toString comparison then also
        // requires the same text and layout as the framework's output.
        EXPECT_TRUE (ours->isEquivalentTo (framework.get(), false)) << c.name << "\n" << ours->toString();
        EXPECT_EQ (ours->toString(), framework->toString()) << c.name;
    }
}

TEST (XmlInput, RefusesWhatTheFrameworkCannotReadSafely)
{
    // Each refusal runs under the hang check, so an input that would loop fails its case instead
    // of stalling the run.
    for (const auto& c : refused)
        hostilexml::endsWithoutHanging (c.name, [&] { EXPECT_EQ (XmlInput::parse (c.text), nullptr) << c.name; });
}

TEST (XmlInput, KeepsTextValuesAndReferences)
{
    auto xml = XmlInput::parse ("<page a=\"&#x1F3B9;&lt;\">x<![CDATA[&amp;]]>&#233;</page>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9<"));
    // CDATA content is kept literally, so the &amp; inside it stays as five characters, while the
    // decimal reference after it is decoded.
    EXPECT_EQ (xml->getAllSubText(), juce::String::fromUTF8 ("x&amp;\xc3\xa9"));
}

TEST (XmlInput, HostileDocumentsAreRefusedQuickly)
{
    // Hostile inputs built around a page root; each must give null without hanging.
    for (const auto& d : hostilexml::documents ("page"))
        hostilexml::endsWithoutHanging (d.name, [&] { EXPECT_EQ (XmlInput::parse (d.text), nullptr) << d.name; });

    // 50 MB of nesting is refused at the limit: it costs at most about ten times what 5 MB
    // of it cost (reading the text's length once is linear), where a reader that went
    // deeper with the size would take a hundred times as long.
    const auto growth = nestingRefusalGrowth ("page", [] (const juce::String& text) { return text; },
                                              [] (const juce::String& text) { EXPECT_EQ (XmlInput::parse (text), nullptr); });
    EXPECT_LT (growth, testenv::tenfoldGrowthLimit);
}

TEST (XmlInput, RefusesTextAboveTheSizeCap)
{
    // The six bytes of "<page>" and the seven of "</page>" add 13 bytes, so this text is 13 bytes
    // over the cap.
    const auto element = juce::String ("<page>") + juce::String::repeatedString ("x", (int) XmlInput::maxTextBytes) + "</page>";
    EXPECT_EQ (XmlInput::parse (element), nullptr);

    // Subtracting those 13 bytes makes the whole text exactly maxTextBytes long, as the assert
    // checks. A text of exactly the cap is still read.
    const auto justBelow = juce::String ("<page>") + juce::String::repeatedString ("x", (int) XmlInput::maxTextBytes - 13) + "</page>";
    ASSERT_EQ ((size_t) justBelow.getNumBytesAsUTF8(), XmlInput::maxTextBytes);
    EXPECT_NE (XmlInput::parse (justBelow), nullptr);
}

TEST (XmlInput, FilesAreReadThroughTheUtf8Reader)
{
    const auto folder = testenv::homeFolder().getChildFile ("xml-input");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const auto withMark = folder.getChildFile ("mark.xml");
    // A UTF-8 byte-order mark before <p/>. Read from a file it is dropped, whereas the string case
    // with the mark is refused.
    const unsigned char marked[] = { 0xef, 0xbb, 0xbf, '<', 'p', '/', '>' };
    ASSERT_TRUE (withMark.replaceWithData (marked, sizeof (marked)));
    auto xml = XmlInput::parseFile (withMark);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("p"));

    // Invalid UTF-8 in a value becomes U+FFFD instead of being read past.
    const auto broken = folder.getChildFile ("broken.xml");
    // 0xf7 opens a four-byte sequence but is followed by a quote, so the sequence is invalid.
    const unsigned char bytes[] = { '<', 'p', ' ', 'a', '=', '"', 0xf7, '"', '/', '>' };
    ASSERT_TRUE (broken.replaceWithData (bytes, sizeof (bytes)));
    xml = XmlInput::parseFile (broken);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("a"), juce::String::fromUTF8 ("\xef\xbf\xbd"));

    const auto hang = folder.getChildFile ("hang.xml");
    // A processing instruction followed by text, this time in a file; reading from a file must
    // refuse it just as reading a string does.
    ASSERT_TRUE (hang.replaceWithText (hostilexml::processingInstructionThenText ("p")));
    hostilexml::endsWithoutHanging ("hang.xml", [&] { EXPECT_EQ (XmlInput::parseFile (hang), nullptr); });

    // A missing file and a folder both give null.
    EXPECT_EQ (XmlInput::parseFile (folder.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (XmlInput::parseFile (folder), nullptr);
    folder.deleteRecursively();
}

// Every page, preset, concept and state file shipped or used in tests reads as before.
TEST (XmlInput, ShippedAndTestFilesReadAsBefore)
{
    int read = 0;

    // Searches the source resources and the test data folder recursively for .pge and .xml files.
    for (const auto& root : { juce::File (TONALYX_SOURCE_DIR).getChildFile ("resources"), testenv::dataFolder() })
    {
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*.pge;*.xml", juce::File::findFiles))
        {
            const auto file = entry.getFile();
            // The framework parses the loaded text. Where it fails, the reader must fail too;
            // where it succeeds, the two outputs must match as text.
            auto framework = juce::parseXML (file.loadFileAsString());
            auto ours = XmlInput::parseFile (file);

            if (framework == nullptr)
            {
                EXPECT_EQ (ours, nullptr) << file.getFullPathName();
                continue;
            }

            ASSERT_NE (ours, nullptr) << file.getFullPathName();
            EXPECT_EQ (ours->toString(), framework->toString()) << file.getFullPathName();
            ++read;
        }
    }

    // A floor on the number of files compared, so a scan that finds few or no files fails instead
    // of passing.
    EXPECT_GT (read, 80);
}

//==============================================================================
// State blocks

namespace
{
// Builds a block from int values cut to single bytes, in order; for example, { 0x56, 0 } gives two
// bytes.
juce::MemoryBlock bytesBlock (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (auto b : bytes)
    {
        const auto byte = (juce::uint8) b;
        block.append (&byte, 1);
    }
    return block;
}
}

TEST (XmlInputStateBlock, ReadsWhatTheProcessorWrites)
{
    juce::XmlElement state ("Embrosa");
    auto* general = state.createNewChildElement ("general");
    general->setAttribute ("soundName", juce::String::fromUTF8 ("Fl\xc3\xbcgel & \"Horn\" <1>"));
    general->setAttribute ("numberOfPages", 12);
    state.createNewChildElement ("page")->setAttribute ("index", 0);

    juce::MemoryBlock block;
    // Writes the state as the processor does: an eight-byte header holding the magic number and a
    // length, then the XML text and a closing zero.
    juce::AudioProcessor::copyXmlToBinary (state, block);

    auto xml = XmlInput::parseStateBlock (block.getData(), block.getSize());
    ASSERT_NE (xml, nullptr);
    // Passing false makes attribute order count as well.
    EXPECT_TRUE (xml->isEquivalentTo (&state, false));

    auto framework = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (framework, nullptr);
    // The output must also match what the framework's own state reader gives for the same block.
    EXPECT_EQ (xml->toString(), framework->toString());
}

TEST (XmlInputStateBlock, RefusesEverythingElse)
{
    juce::MemoryBlock valid;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Embrosa"), valid);

    // The length field no longer covers the whole block, which now has one byte too many.
    auto withExtraByte = valid;
    withExtraByte.append ("x", 1);

    auto withoutZero = valid;
    // Overwrites the last byte of the block, the closing zero.
    static_cast<char*> (withoutZero.getData())[valid.getSize() - 1] = ' ';

    auto shortLength = valid;
    // Bytes 4 to 7 hold the length with its low byte first, so changing byte 4 moves the length by
    // one in either direction.
    static_cast<juce::uint8*> (shortLength.getData())[4] -= 1;

    auto longLength = valid;
    static_cast<juce::uint8*> (longLength.getData())[4] += 1;

    auto hugeLength = valid;
    // Setting the top byte of the length gives at least 0xff000000 bytes, far past any block here.
    static_cast<juce::uint8*> (hugeLength.getData())[7] = 0xff;

    auto wrongMagic = valid;
    // Flips the lowest bit of the first magic byte.
    static_cast<juce::uint8*> (wrongMagic.getData())[0] ^= 1;

    // 4096 bytes from a fixed seed, so every run tries the same bytes.
    juce::MemoryBlock randomBytes (4096);
    juce::Random random (42);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "one byte more", withExtraByte },
        { "no closing zero", withoutZero },
        { "length one short", shortLength },
        { "length one long", longLength },
        { "length past the block", hugeLength },
        { "wrong magic number", wrongMagic },
        { "random bytes", randomBytes },
        { "header only", bytesBlock ({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, 0 }) },
        { "byte-order mark", hostilexml::stateBlock (juce::String::fromUTF8 ("\xef\xbb\xbf<Embrosa/>")) },
        { "processing instruction then text", hostilexml::stateBlock (hostilexml::processingInstructionThenText ("Embrosa")) },
        { "50 MB of nesting", hostilexml::stateBlock (hostilexml::deeplyNested ("Embrosa", 50 * 1024 * 1024 / 7)) },
    };

    for (const auto& [name, block] : cases)
        hostilexml::endsWithoutHanging (name, [&] {
            EXPECT_EQ (XmlInput::parseStateBlock (block.getData(), block.getSize()), nullptr) << name;
        });

    // Refused at the limit as well, whatever the block's size.
    const auto growth = nestingRefusalGrowth ("Embrosa", hostilexml::stateBlock, [] (const juce::MemoryBlock& block) {
        EXPECT_EQ (XmlInput::parseStateBlock (block.getData(), block.getSize()), nullptr);
    });
    EXPECT_LT (growth, testenv::tenfoldGrowthLimit);

    // Invalid UTF-8 inside otherwise valid XML: 00 3c 61 3e f7 in a value.
    auto invalid = hostilexml::stateBlock ("<Embrosa a=\"-----\"/>");
    // Offset 8 skips the header, and 12 more skip the opening tag's text up to the value. The five
    // bytes then replace the dashes, placing a zero byte and then 0xf7 inside the value.
    const juce::uint8 bad[] = { 0x00, 0x3c, 0x61, 0x3e, 0xf7 };
    std::memcpy (static_cast<char*> (invalid.getData()) + 8 + 12, bad, sizeof (bad));
    EXPECT_EQ (XmlInput::parseStateBlock (invalid.getData(), invalid.getSize()), nullptr);

    // A null pointer with a nonzero size is refused, and so is a block cut to its 8 header bytes,
    // while the full block is read.
    EXPECT_EQ (XmlInput::parseStateBlock (nullptr, 100), nullptr);
    EXPECT_EQ (XmlInput::parseStateBlock (valid.getData(), 8), nullptr);
    EXPECT_NE (XmlInput::parseStateBlock (valid.getData(), valid.getSize()), nullptr);
}
