#include <gtest/gtest.h>

#include "tools/Tools.h"

namespace
{
struct SmallVersionCase
{
    const char* input;
    const char* expected;
};

struct CompareCase
{
    const char* first;
    const char* second;
    bool firstIsBigger;
};
}

TEST (ToolsVersion, SmallVersionStringKeepsTheFirstTwoParts)
{
    const SmallVersionCase cases[] = {
        { "2.6.0", "2.6" },
        { "2.6", "2.6" },
        { "1.5", "1.5" },
        { "3", "3" },             // fewer than two parts: unchanged
        { "", "" },
        { "10.20.30.40", "10.20" },
        { "1..2", "1." },         // empty parts count as parts
        { ".5", ".5" },
        { "\"2.6\".1", "\"2.6\".1" },   // a quoted stretch is one part: "2.6" and 1
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tools::getSmallVersionString (c.input), juce::String (c.expected)) << "input: " << c.input;
}

TEST (ToolsVersion, ComparesTheFirstFourPartsAsNumbers)
{
    const CompareCase cases[] = {
        { "2.6.1", "2.6", true },
        { "2.6", "2.6.1", false },
        { "2.6", "2.6.0", false },
        { "2.6.0", "2.6", false },
        { "10.0", "9.9", true },          // numbers, not text
        { "9.9", "10.0", false },
        { "3.0", "2.6.0", true },
        { "2.6.0", "3.0", false },
        { "2.6.0.9", "2.6.0.9.1", false },   // parts beyond the fourth are ignored
        { "2.6.0.9.1", "2.6.0.9", false },
        { "2.6.0.10", "2.6.0.9", true },
        { "1.x", "1.0", false },          // a part without digits counts 0
        { "1.0", "1.x", false },
        { "1.1", "1.x", true },
        { "2b", "2", false },             // the leading number of a part counts
        { "3b", "2", true },
        { "", "0.0.0.0", false },         // empty text compares like 0.0.0.0
        { "0.0.0.0", "", false },
        { "0.0.0.1", "", true },
        { "2.7", "2.6", true },
        { "2.5", "2.6", false },
        { " 3", "2", true },              // leading blanks are allowed
        { "-1", "0", false },             // so is a sign
        { "0", "-1", true },
        { "+2", "1", true },
        { "1..2", "1.0.2", false },       // an empty part counts 0
        { "1..3", "1.0.2", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Tools::isVersionString1BiggerThanVersionString2 (c.first, c.second), c.firstIsBigger)
            << "\"" << c.first << "\" > \"" << c.second << "\"";
}

TEST (ToolsVersion, EqualVersionsAreNeverBigger)
{
    for (auto* v : { "2.6.0", "3.0", "", "1.x", "2.6.0.9.1" })
        EXPECT_FALSE (Tools::isVersionString1BiggerThanVersionString2 (v, v)) << v;
}
