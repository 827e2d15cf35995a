/*
 * Checks ProductVariables, which parses lines of the form "name = [type] value" into separate
 * string, int, double and colour maps. "+=" appends: numbers add, texts join with a newline and
 * colours replace. Text after "//" is cut off, and getters return the caller's default when a name
 * is missing from their own map.
 */
#include <gtest/gtest.h>
#include "core/ProductVariables.h"
#include "support/DecimalCommaLocale.h"

namespace
{
// The built-in lines of the preset generator flavour.
const char* generatorLines =
    "testString = hello world\n"
    "testString2 = hello\n"
    "testString2 += world\n"
    "testInt = int 42\n"
    "testDouble = double 0.42\n"
    "testColour = colour #424242\n"
    "playButtonActive = colour #FF487E89\n"
    "uiWidth = int 900\n"
    "chordTransformActions =  Test 1 = 20,9,0,0,0,0,0_;\n"
    "chordTransformActions += Test 2 = 2,9,0,0,0,0,0_;\n"
    "// loadPatchesInTvlDirectory = Tonalyx/presets\n";
}

TEST (ProductVariables, BuiltInLinesGiveTheirTypedValues)
{
    ProductVariables v;
    v.parse (generatorLines);

    EXPECT_EQ (v.getString ("testString", {}), "hello world");
    // Appending to a text joins the two values with a newline.
    EXPECT_EQ (v.getString ("testString2", {}), "hello\nworld");
    EXPECT_EQ (v.getInt ("testInt", 0), 42);
    // A typed value also keeps its raw text, type word included, in the string map.
    EXPECT_EQ (v.getString ("testInt", {}), "int 42");
    EXPECT_DOUBLE_EQ (v.getDouble ("testDouble", 0.0), 0.42);
    // Eight hex digits are read as ARGB with the alpha given.
    EXPECT_EQ (v.getColour ("playButtonActive", "#FF000000").getARGB(), 0xFF487E89u);
    EXPECT_EQ (v.getColour ("testColour", "#FF000000").getARGB(), 0x00424242u); // six digits: transparent
    EXPECT_EQ (v.getInt ("uiWidth", 0), 900);
    // Spaces around each value are trimmed before the two lines are joined.
    EXPECT_EQ (v.getString ("chordTransformActions", {}),
               "Test 1 = 20,9,0,0,0,0,0_;\nTest 2 = 2,9,0,0,0,0,0_;");
    // A line that begins with "//" adds no entry at all.
    EXPECT_FALSE (v.hasString ("loadPatchesInTvlDirectory"));
}

TEST (ProductVariables, AppendAddsTypedNumbersAndJoinsTexts)
{
    ProductVariables v;
    v.parse ("n = int 2\nn += int 3\nd = double 1.5\nd += double 0.25\nc = colour #FF000001\nc += colour #FF000002");

    // The int map sums 2 + 3 = 5, while the string map keeps both raw lines.
    EXPECT_EQ (v.getInt ("n", 0), 5);
    EXPECT_EQ (v.getString ("n", {}), "int 2\nint 3");
    // 1.5 + 0.25 = 1.75.
    EXPECT_DOUBLE_EQ (v.getDouble ("d", 0.0), 1.75);
    EXPECT_EQ (v.getColour ("c", "#FF000000").getARGB(), 0xFF000002u); // colours replace, never add
}

TEST (ProductVariables, LineRulesTable)
{
    // typedInt says whether the line put an entry into the int map as well as the string map.
    struct Case { const char* text; const char* name; int expectedInt; const char* expectedString; bool typedInt; };
    const Case cases[] = {
        { "a = int 3.9",                 "a", 3, "int 3.9", true },        // integer part of a decimal
        { "a = int x",                   "a", 0, "int x", true },          // no digits: 0
        { "a = int -7",                  "a", -7, "int -7", true },
        { "a = 5 // trailing comment",   "a", 0, "5", false },             // plain text, comment cut
        { "url = http://example",        "url", 0, "http:", false },       // "//" cuts even inside a value
        { "name = a pain job",           "name", 0, "a pain job", false }, // no type word: plain
        { "name = saint bob",            "name", 0, "saint bob", true },   // "int " inside a word counts
        { "  spaced   =   value  ",      "spaced", 0, "value", false },
        { "x = a = b",                   "x", 0, "a = b", false },         // later "=" belong to the value
        { "no equals sign here",         "no equals sign here", 0, "", false },
    };

    for (const auto& c : cases)
    {
        ProductVariables v;
        v.parse (c.text);
        SCOPED_TRACE (c.text);
        EXPECT_EQ (v.getString (c.name, {}), juce::String (c.expectedString));
        EXPECT_EQ (v.hasInt (c.name), c.typedInt);
        // Only typed cases read the int map; the default -1 would show if an entry were missing.
        if (c.typedInt)
            EXPECT_EQ (v.getInt (c.name, -1), c.expectedInt);
    }
}

TEST (ProductVariables, GettersFallBackToDefaultsAndNeverConvertBetweenMaps)
{
    ProductVariables v;
    // "\r\n" and a lone "\r" both end a line.
    v.parse ("text = hello\r\nnum = int 4\rcol = colour #FF102030");

    // "text" exists only as a string and "num" only as an int, so these getters fall back to their
    // defaults.
    EXPECT_EQ (v.getInt ("text", 17), 17);
    EXPECT_EQ (v.getDouble ("num", 2.5), 2.5);
    EXPECT_EQ (v.getString ("missing", "dflt"), "dflt");
    // When the name is missing, the default colour text is parsed in its place.
    EXPECT_EQ (v.getColour ("missing", "#FF000000").getARGB(), 0xFF000000u);
    EXPECT_EQ (v.getColour ("col", "#FF000000").getARGB(), 0xFF102030u);
    EXPECT_EQ (v.getInt ("num", 0), 4);
}

// A host may set a locale with a decimal comma; the built-in numbers read the same.
TEST (ProductVariables, DecimalsReadTheSameUnderADecimalCommaLocale)
{
    // The locale stays in force while the guard object lives, which is the whole test.
    testenv::DecimalCommaLocale comma;
    ASSERT_TRUE (testenv::DecimalCommaLocale::isActive());

    ProductVariables v;
    v.parse ("a = double 0.42\nb = double -1.5e2\nc = double 7\nd = double .5x\n");

    EXPECT_DOUBLE_EQ (v.getDouble ("a", 0.0), 0.42);
    EXPECT_DOUBLE_EQ (v.getDouble ("b", 0.0), -150.0);
    EXPECT_DOUBLE_EQ (v.getDouble ("c", 0.0), 7.0);
    // "-1.5e2" reads as -150 by its exponent, and ".5x" reads its leading ".5" and drops the
    // trailing letter.
    EXPECT_DOUBLE_EQ (v.getDouble ("d", 0.0), 0.5);
}

