/*
 * Tests the text helpers of StringTools and KeyValueStringPair, with LeadingNumbers::readDouble
 * used to read number texts back. Each test runs a table of inputs and expected results and labels
 * any failure with its input, so the tables pin down edge behaviours such as trailing empty
 * tokens, untrimmed brace contents, separators of several characters and first-pair-only matching.
 * Number texts are checked under every locale testenv::inEachNumberLocale sets, so a decimal comma
 * locale must not change them. replaceAll and countOf are checked against juce::String::replace on
 * the same inputs.
 */
#include <gtest/gtest.h>

#include "tools/LeadingNumbers.h"
#include "support/DecimalCommaLocale.h"
#include "tools/StringTools.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Builds expected arrays inline; an empty list gives an empty array.
juce::StringArray list (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (auto* s : items)
        result.add (s);
    return result;
}
}

// Only the last token is dropped, and only when it is empty or blank: "a,," keeps "a" and "". With
// quotes on, separators inside double quotes do not split and the quotes stay in the token.
TEST (StringToolsTest, SplittingIntoTokens)
{
    struct Case { const char* text; const char* separators; bool quotes; juce::StringArray expected; };
    const std::vector<Case> cases = {
        { "a,b,", ",", false, list ({ "a", "b" }) },
        { "a,,b", ",", false, list ({ "a", "", "b" }) },
        { "a,,", ",", false, list ({ "a", "" }) },           // only one trailing empty token goes
        { "a, ", ",", false, list ({ "a" }) },               // blank counts as empty
        { "", ",", false, {} },
        { " a , b", ",", false, list ({ " a ", " b" }) },    // tokens are not trimmed
        { "a;b,c", ",;", false, list ({ "a", "b", "c" }) },  // every character separates
        { "x \"p q\" y", " ", true, list ({ "x", "\"p q\"", "y" }) },
        { "x \"p q\" y", " ", false, list ({ "x", "\"p", "q\"", "y" }) },
        { "a,\"b,c\",", ",", true, list ({ "a", "\"b,c\"" }) },
    };

    for (auto& c : cases)
        EXPECT_EQ (StringTools::getStringArrayFromString (c.text, c.separators, c.quotes), c.expected)
            << "'" << c.text << "' quotes " << c.quotes;
}

// The result is the trimmed key then the trimmed value, split at the first separator only ("a=b=c"
// gives "a" and "b=c"). Without a separator, four entries come back with the trimmed text in the
// last: "  size  " gives "", "", "", "size". Worked: "key::value" with "::" gives "key" and
// ":value".
TEST (StringToolsTest, KeyAndValue)
{
    struct Case { const char* text; const char* separator; juce::StringArray expected; };
    const std::vector<Case> cases = {
        { " size = 4 ", "=", list ({ "size", "4" }) },
        { "=4", "=", list ({ "", "4" }) },
        { "size=", "=", list ({ "size", "" }) },
        { "size", "=", list ({ "", "", "", "size" }) },
        { "  size  ", "=", list ({ "", "", "", "size" }) },
        { "a=b=c", "=", list ({ "a", "b=c" }) },
        { "C maj7", " ", list ({ "C", "maj7" }) },
        { "key::value", "::", list ({ "key", ":value" }) },  // the separator counts as one character
    };

    for (auto& c : cases)
        EXPECT_EQ (StringTools::getKeyValueFromString (c.text, c.separator), c.expected) << "'" << c.text << "'";
}

// Unlike getKeyValueFromString, a text without the separator gives an empty key and an empty value
// rather than the text in a fourth entry.
TEST (StringToolsTest, KeyValuePairNeedsTheSeparator)
{
    const auto pair = KeyValueStringPair::fromString (" tempo = 120 ", "=");
    EXPECT_EQ (pair.key, "tempo");
    EXPECT_EQ (pair.value, "120");

    const auto none = KeyValueStringPair::fromString ("size", "=");
    EXPECT_EQ (none.key, juce::String());
    EXPECT_EQ (none.value, juce::String());
}

// The text runs from the first opening to the first closing; when the first closing comes before
// the opening, the result is empty. The number is read from that text after leading blanks, with
// an optional sign; text that does not start with digits gives 0, so "(5" gives 0.
TEST (StringToolsTest, TextAndNumberBetweenBraces)
{
    struct Case { const char* text; const char* open; const char* close; const char* inside; int number; };
    const Case cases[] = {
        { "v[12]", "[", "]", "12", 12 },
        { "]v[12", "[", "]", "", 0 },           // closing brace first
        { "v[ 7 ]", "[", "]", " 7 ", 7 },       // not trimmed, number skips the blank
        { "add passing chords(3)", "(", ")", "3", 3 },
        { "x(-4 beats)", "(", ")", "-4 beats", -4 },
        { "x(+6)", "(", ")", "+6", 6 },
        { "x(abc)", "(", ")", "abc", 0 },
        { "x()", "(", ")", "", 0 },
        { "no braces", "(", ")", "", 0 },
        { "a(1)(2)", "(", ")", "1", 1 },        // first opening, first closing
        { "f((5))", "((", "))", "(5", 0 },      // the opening text is skipped as one character
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (StringTools::getStringValueFromStringWithBraces (c.text, c.open, c.close), c.inside) << c.text;
        EXPECT_EQ (StringTools::getIntValueFromStringWithBraces (c.text, c.open, c.close), c.number) << c.text;
    }
}

// Both tags must appear exactly as "<tag>" and "</tag>", opening first, and the content is
// trimmed, including the "\r\n" in the last case.
TEST (StringToolsTest, ContentBetweenTags)
{
    struct Case { const char* text; const char* tag; const char* content; };
    const Case cases[] = {
        { "<msg> hi </msg>", "msg", "hi" },
        { "<Msg>hi</msg>", "msg", "" },                     // case-sensitive
        { "</msg>x<msg>", "msg", "" },                      // out of order
        { "<msg>only opening", "msg", "" },
        { "<msg>a</msg><msg>b</msg>", "msg", "a" },         // first pair only
        { "<msg id=\"1\">x</msg>", "msg", "" },             // attributes are not recognised
        { "<msg></msg>", "msg", "" },
        { "head <title>\n Update 2.6\r\n</title> tail", "title", "Update 2.6" },
    };

    for (auto& c : cases)
        EXPECT_EQ (StringTools::getContentBetweenTags (c.text, c.tag), c.content) << c.text;
}

TEST (StringToolsTest, Latin1BytesAreOneCharacterEachUpToTheFirstZero)
{
    // The zero at index 5 ends the text, so 'y' is never read even when all 7 bytes are given.
    const char bytes[] = { 'C', (char) 0xe9, (char) 0xff, ' ', 'x', 0, 'y' };

    struct Case { const char* data; int size; juce::String expected; };
    const Case cases[] = {
        { bytes, 5, juce::String::charToString ('C') + juce::String::charToString (0xe9) + juce::String::charToString (0xff) + " x" },
        { bytes, 7, juce::String::charToString ('C') + juce::String::charToString (0xe9) + juce::String::charToString (0xff) + " x" },
        { bytes, 1, "C" },
        { bytes, 0, "" },
        { nullptr, 4, "" },
    };

    // Each byte becomes the character of the same code; a null pointer gives an empty text
    // whatever size is passed.
    for (const auto& c : cases)
        EXPECT_EQ (StringTools::fromLatin1 (c.data, c.size), c.expected) << c.size;
}

// Number texts that scripts and files read back: the same text under any locale a host
// sets, and the exact form reads back as the very same double.
TEST (StringToolsTest, NumberTextsHaveADecimalPointAndTheExactOneReadsBackTheSame)
{
    // The expected texts are what printf's %g and %.17g give with a decimal point: six significant
    // digits for the general form, so 12345678 becomes "1.23457e+07", and seventeen for the exact
    // one, which is why 0.1 shows its trailing digits.
    struct Case { double value; const char* general; const char* exact; };
    const Case cases[] = {
        { 0.0, "0", "0" },
        { 0.5, "0.5", "0.5" },
        { 0.625, "0.625", "0.625" },
        { -1.25, "-1.25", "-1.25" },
        { 0.1, "0.1", "0.10000000000000001" },
        { 1.0 / 3.0, "0.333333", "0.33333333333333331" },
        { 12345678.0, "1.23457e+07", "12345678" },
        { 1.0e21, "1e+21", "1e+21" },
        { 1.0e-7, "1e-07", "9.9999999999999995e-08" },
        { 2.2250738585072014e-308, "2.22507e-308", "2.2250738585072014e-308" },   // the smallest normal double
        { 1.7976931348623157e308, "1.79769e+308", "1.7976931348623157e+308" },
    };

    testenv::inEachNumberLocale ([&] {
        for (const auto& c : cases)
        {
            EXPECT_EQ (StringTools::toGeneralNumberText (c.value).toStdString(), c.general);
            EXPECT_EQ (StringTools::toExactNumberText (c.value).toStdString(), c.exact);
            // EXPECT_EQ compares the doubles exactly, so the exact text must carry enough digits
            // to name the very same value; seventeen significant digits are enough for any double.
            EXPECT_EQ (LeadingNumbers::readDouble (StringTools::toExactNumberText (c.value)), c.value) << c.exact;
        }
    });
}

// replaceAll stands in for the framework's replace where texts may be long: the same
// result, occurrences counted the same way.
TEST (StringToolsTest, ReplaceAllAsTheFrameworkReplaces)
{
    // Occurrences are counted without overlap from left to right: "aaaa" holds "aa" twice and
    // becomes "aa"; in "aaa" the one match gives "aaaaa", the inserted text not searched again.
    struct Case { juce::String text, word, replacement; int count; };
    const std::vector<Case> cases = {
        { "tmpVarAtmpVarA", "tmpVarA", "xy", 2 },
        { "aaaa", "aa", "a", 2 },                  // no overlaps, left to right
        { "aaa", "aa", "aaaa", 1 },                // the inserted text is not searched again
        { "abc", "", "x", 0 },                     // an empty word changes nothing
        { "abc", "d", "x", 0 },
        { "", "a", "x", 0 },
        { juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"), juce::String::fromUTF8 ("\xc3\xa9"), "e", 2 },
        { juce::String::fromUTF8 ("a THEN b \xf0\x9f\x8e\xb5 THEN"), "THEN", juce::String::fromUTF8 ("\xe2\x82\xac"), 2 },
    };

    for (const auto& c : cases)
    {
        // For an empty word the expected value is the text itself, since replaceAll must leave it
        // unchanged.
        const auto expected = c.word.isEmpty() ? c.text : c.text.replace (c.word, c.replacement);
        EXPECT_EQ (StringTools::replaceAll (c.text, c.word, c.replacement), expected) << c.text;
        EXPECT_EQ (StringTools::countOf (c.text, c.word), c.count) << c.text;
    }
}

// A shortened text is cut by whole characters, so a name of several bytes a character
// never loses half of one.
TEST (StringToolsTest, ShortenedKeepsTextsUpToTheLimitAndCutsLongerOnes)
{
    // Up to max characters are kept and "..." is added only when something was cut: four
    // three-byte characters with a max of 2 give two of them plus "...".
    const auto euro = juce::String::fromUTF8 ("\xe2\x82\xac");
    struct Case { juce::String text; int max; juce::String expected; };
    const std::vector<Case> cases = {
        { "", 3, "" },
        { "abc", 3, "abc" },
        { "abcd", 3, "abc..." },
        { euro + euro + euro + euro, 2, euro + euro + "..." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StringTools::shortened (c.text, c.max), c.expected) << c.text;
}
