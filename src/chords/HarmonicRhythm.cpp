/*
 * Picks the start ticks of the chords from hand-written rhythm tables. getChordStarts uses a
 * whole-progression table when the style, bar count and chord count fit one. Otherwise
 * blockWiseStarts spreads the chords over two-bar blocks, with a one-bar table for a single bar.
 * Every draw takes a pattern index from the state's random through
 * ChordGenerationState::drawIndex, and appendStarts turns a pattern's cells into ticks. applyStyle
 * stores the result in state.harmonicRhythm.
 */
#include "chords/HarmonicRhythm.h"

#include <map>
#include <vector>

namespace
{
// One character per eighth note: "0" a chord starts there, "-" none; blanks only group
// the cells and bars. Every pattern listed under n has n starts; a pattern listed twice
// is drawn twice as often.
using PatternTable = std::map<int, std::vector<const char*>>;

const PatternTable& fourBarBackfocus()
{
    static const PatternTable table {
        { 1, { "0- -- -- --    -- -- -- --    -- -- -- --    -- -- -- -- " } },
        { 2, { "0- -- -- --    -- -- -- --    -- -- -- --    -- -- 0- -- " } },
        { 3, { "0- -- -- --    -- -- -- --    -- -- -- --    0- -- 0- -- " } },
        { 4, { "0- -- -- --    -- -- -- --    -- -- 0- --    0- -- 0- -- " } },
        { 5, { "0- -- -- --    -- -- -- --    0- -- 0- --    0- -- 0- -- " } },
        { 6, { "0- -- -- --    -- -- 0- --    0- -- 0- --    0- -- 0- -- " } },
        { 7, { "0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- 0- -- " } },
        { 8, { "0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- -- " } },
    };
    return table;
}

const PatternTable& twoBarBackfocus()
{
    static const PatternTable table {
        { 1, { "0- -- -- --    -- -- -- -- " } },
        { 2, { "0- -- -- --    -- -- 0- -- ", "0- -- -- --    -- -- -- 0- " } },
        { 3, { "0- -- -- --    0- -- 0- -- ", "0- -- -- --    -- -- 0- 0- " } },
        { 4, { "0- -- 0- --    0- -- 0- -- ", "0- -- -- --    0- -- 0- 0- " } },
    };
    return table;
}

const PatternTable& twoBarStraight()
{
    static const PatternTable table {
        { 1, { "0- -- -- --    -- -- -- -- " } },
        { 2, { "0- -- -- --    -- -- 0- -- ", "0- -- -- --    0- -- -- -- ", "0- -- -- --    0- -- -- -- " } },
        { 3, { "0- -- -- --    0- -- 0- -- ", "0- -- -- --    0- -- 0- -- ", "0- -- -- --    0- -- 0- -- ",
               "0- -- 0- --    0- -- -- -- " } },
        { 4, { "0- -- 0- --    0- -- 0- -- ", "0- -- -- --    0- -- 0- 0- " } },
    };
    return table;
}

const PatternTable& eightBarStraight()
{
    static const PatternTable table {
        { 1, { "0- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --" } },
        { 2, { "0- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --" } },
        { 3, { "0- -- -- --    -- -- -- --    -- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --" } },
        { 4, { "0- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --" } },
        { 5, { "0- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    0- -- -- --" } },
        { 6, { "0- -- -- --    -- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    0- -- -- --",
               "0- -- -- --    -- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --" } },
        { 7, { "0- -- -- --    -- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --",
               "0- -- -- --    0- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --",
               "0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    -- -- -- --    0- -- -- --    0- -- -- --" } },
        { 8, { "0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --" } },
        { 9, { "0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- 0- --",
               "0- -- -- --    0- -- -- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --" } },
        { 10, { "0- -- -- --    0- -- -- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- 0- --",
                "0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- -- --    0- -- 0- --    0- -- 0- --" } },
        { 11, { "0- -- -- --    0- -- -- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- 0- --",
                "0- -- -- --    0- -- -- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- -- --    0- -- 0- --    0- -- 0- --" } },
        { 12, { "0- -- -- --    0- -- 0- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- 0- --",
                "0- -- -- --    0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- -- --    0- -- -- --    0- -- 0- --    0- -- 0- --" } },
        { 13, { "0- -- -- --    0- -- 0- --    0- -- -- --    0- -- 0- --    0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- 0- --",
                "0- -- -- --    0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- 0- --" } },
        { 14, { "0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- 0- --",
                "0- -- -- --    0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --" } },
        { 15, { "0- -- -- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --" } },
        { 16, { "0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --    0- -- 0- --" } },
    };
    return table;
}

const PatternTable& oneBarBlocks()
{
    static const PatternTable table {
        { 1, { "0- -- -- --" } },
        { 2, { "0- -- 0- --" } },
        { 3, { "0- -- 0- 0-" } },
        { 4, { "0- 0- 0- 0-" } },
        { 5, { "0- 0- 0- 00" } },
        { 6, { "0- 00 0- 00" } },
    };
    return table;
}

const PatternTable& twoBarStraightBlocks()
{
    static const PatternTable table {
        { 1, { "0- -- -- --    -- -- -- --" } },
        { 2, { "0- -- -- --    0- -- -- --" } },
        { 3, { "0- -- 0- --    0- -- -- --", "0- -- -- --    0- -- 0- --" } },
        { 4, { "0- -- 0- --    0- -- 0- --" } },
        { 5, { "0- -- 0- --    0- -- 0- 0-" } },
        { 6, { "0- -- 0- 0-    0- -- 0- 0-" } },
        { 7, { "0- 0- 0- 0-    0- -- 0- 0-", "0- -- 0- 0-    0- 0- 0- 0-" } },
        { 8, { "0- 0- 0- 0-    0- 0- 0- 0-" } },
        { 9, { "0- 0- 0- 0-    0- 0- 0- 00" } },
        { 10, { "0- 0- 0- 00    0- 0- 0- 00" } },
        { 11, { "0- 0- 0- 00    0- 00 0- 00" } },
        { 12, { "0- 00 0- 00    0- 00 0- 00" } },
    };
    return table;
}

const PatternTable& twoBarLooseBlocks()
{
    static const PatternTable table {
        { 1, { "0- -- -- --    -- -- -- --" } },
        { 2, { "0- -- -- --    -- -- -0 --", "0- -- -0 --    -- -- -- --", "0- -- -- 0-    -- -- -- --" } },
        { 3, { "0- -- -0 --    0- -- -- --", "0- -- -- --    0- -- -0 --" } },
        { 4, { "0- -- -0 --    0- -- -- -0", "0- -- -0 --    0- -- -0 --", "0- -- -0 --    0- -- -- 0-" } },
        { 5, { "0- -- 0- --    0- -- 0- -0" } },
        { 6, { "0- -- 0- -0    0- -0 -- 0-" } },
        { 7, { "0- -0 -0 -0    0- 0- -- -0", "0- 0- 0- -0    -- 0- 0- -0" } },
        { 8, { "0- -0 0- -0    0- -0 0- -0" } },
        { 9, { "0- 0- -0 -0    -0 -0 0- 00" } },
        { 10, { "0- -0 0- 00    0- -0 0- 00" } },
        { 11, { "0- -0 0- 00    00 -0 0- 00" } },
        { 12, { "0- 00 -0 00    00 -0 -0 00" } },
    };
    return table;
}

// At 48 ticks per eighth, a bar is 384 ticks and a two-bar block is 768.
constexpr int ticksPerEighth = 48;
constexpr int ticksPerTwoBars = 768;

int countPatterns (const PatternTable& table, int count)
{
    const auto found = table.find (count);
    // A count the table lacks, such as 0 or one above its largest key, gives 0 patterns.
    return found != table.end() ? (int) found->second.size() : 0;
}

// One pattern of the table's list for count, without blanks; empty when the list is
// empty, which still uses one draw.
juce::String drawPattern (const PatternTable& table, int count, juce::Random& random)
{
    const int index = ChordGenerationState::drawIndex (random, countPatterns (table, count));
    // The blanks are removed so that each remaining character is exactly one eighth.
    return index >= 0 ? juce::String (table.at (count)[(size_t) index]).removeCharacters (" ") : juce::String();
}

void appendStarts (juce::Array<int>& starts, const juce::String& pattern, int offset)
{
    // Each character other than '-' is a start at the offset plus 48 ticks per position:
    // "0---0---" at offset 1 gives 1 and 193.
    for (int j = 0; j < pattern.length(); ++j)
        if (pattern[j] != '-')
            starts.add (offset + j * ticksPerEighth);
}

juce::Array<int> blockWiseStarts (const PatternTable& blocks, int bars, int chords, juce::Random& random)
{
    juce::Array<int> starts;
    const int blockCount = bars / 2;

    if (blockCount > 0)
    {
        // Chords per block, truncated: 5 chords over 4 bars give 2.5, which becomes 2.
        const int perBlock = (int) ((double) chords / (double) bars * 2.0);
        // The last block takes whatever the earlier blocks leave: 5 - 2 = 3 in that example.
        const int lastCount = chords - (blockCount - 1) * perBlock;
        // From 6 bars on, a last block with the same count keeps the pattern before it; shorter
        // progressions always draw the last block anew.
        const bool varyLast = lastCount != perBlock || bars < 6;
        juce::String current;

        for (int i = 0; i < blockCount; ++i)
        {
            if (i == 0)
                current = drawPattern (blocks, perBlock, random);

            if (i == blockCount - 1)
            {
                if (varyLast)
                    current = drawPattern (blocks, lastCount, random);
            }
            else if (bars <= 5 && countPatterns (blocks, perBlock) >= 2)
            {
                for (int attempt = 0; attempt < 20; ++attempt)
                {
                    const auto drawn = drawPattern (blocks, perBlock, random);
                    if (drawn != current)
                    {
                        current = drawn;
                        break;
                    }
                }
            }

            // Block i starts at i * 768 + 1. Example, "loose", 8 bars, 8 chords: 2 chords per
            // block and a last count of 2, so one drawn pattern fills all four blocks.
            appendStarts (starts, current, i * ticksPerTwoBars + 1);
        }
    }

    if (bars > 0 && bars % 2 == 1)
    {
        // A single bar takes every chord from the one-bar table at offset 0, so its starts lie on
        // the grid ticks themselves.
        if (blockCount == 0)
            appendStarts (starts, drawPattern (oneBarBlocks(), chords, random), 0);
        else
            // The blocks have taken every chord: the last bar draws from the empty list.
            drawPattern (oneBarBlocks(), 0, random);
    }

    return starts;
}
}

juce::Array<int> HarmonicRhythm::getChordStarts (const juce::String& style, int bars, int chords, juce::Random& random)
{
    const PatternTable* whole = nullptr;

    // Each whole table covers only its bar count and chord counts up to its largest key, and other
    // shapes fall through to the blocks. Eight straight bars have no chord limit, so more than 16
    // chords there draw an empty pattern and give no starts.
    if (style == "backfocus" && bars == 4 && chords <= 8)
        whole = &fourBarBackfocus();
    else if (style == "backfocus" && bars == 2 && chords <= 4)
        whole = &twoBarBackfocus();
    else if (style == "straight" && bars == 2 && chords <= 4)
        whole = &twoBarStraight();
    else if (style == "straight" && bars == 8)
        whole = &eightBarStraight();

    if (whole != nullptr)
    {
        juce::Array<int> starts;
        appendStarts (starts, drawPattern (*whole, chords, random), 1);
        return starts;
    }

    // Every style other than "loose" uses the straight blocks, including "backfocus" when none of
    // its whole tables fits.
    return blockWiseStarts (style == "loose" ? twoBarLooseBlocks() : twoBarStraightBlocks(), bars, chords, random);
}

void HarmonicRhythm::applyStyle (ChordGenerationState& state, const juce::String& value)
{
    // Style words are compared in lower case.
    state.harmonicRhythm = getChordStarts (value.toLowerCase(), state.barCount, state.chordCount, state.random);
}
