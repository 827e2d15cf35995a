#include <gtest/gtest.h>

#include "ui/generator/presetpage/PresetTileColumn.h"

TEST (PresetTileColumnTest, TilesStandRightAlignedButNeverOverTheSideBar)
{
    struct Case { int listWidth; bool alverine; int x; };
    const Case cases[] = {
        { 900, false, 412 }, { 1100, false, 612 }, { 898, false, 410 }, { 700, false, 410 }, { 0, false, 410 },
        { 900, true, 30 }, { 1400, true, 30 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetTileColumn::tileX (c.listWidth, c.alverine), c.x) << c.listWidth << " " << c.alverine;
}

TEST (PresetTileColumnTest, TilesFollowEachOtherEveryNinetyFivePixelsFrom17)
{
    const int ys[] = { 17, 112, 207, 302, 397, 492, 587, 682 };

    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (PresetTileColumn::tileY (k), ys[k]);
}

TEST (PresetTileColumnTest, ATileIsSeenWhenOneOfItsEdgesLiesStrictlyInsideTheWindow)
{
    struct Case { int y, top, height; bool seen; };
    const Case cases[] = {
        { 17, 0, 660, true },
        { 587, 0, 660, true },
        { 682, 0, 660, false },     // top at 682, bottom at 767: both past 660
        { 576, 0, 660, true },      // bottom at 661 is outside, the top inside
        { 575, 0, 660, true },      // bottom at exactly 660 is outside, the top inside
        { 660, 0, 660, false },     // top exactly at the bottom edge
        { 300, 300, 660, true },    // top exactly at the window's top: seen through its bottom edge
        { 215, 300, 660, false },   // bottom exactly at the window's top
        { 216, 300, 660, true },
        { 100, 300, 660, false },
        { -20, 0, 660, true },      // reaching in from above
        { 0, 0, 50, false },        // taller than the window: neither edge inside
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetTileColumn::isInWindow (c.y, c.top, c.height), c.seen) << c.y << " in " << c.top << "+" << c.height;
}

TEST (PresetTileColumnTest, TheListIsAtLeastAsTallAsItsViewport)
{
    EXPECT_EQ (PresetTileColumn::listHeight (510, 0), 510);
    EXPECT_EQ (PresetTileColumn::listHeight (510, 3), 510);
    EXPECT_EQ (PresetTileColumn::listHeight (510, 40), 17 + 95 * 40);
    EXPECT_EQ (PresetTileColumn::windowHeight (false), 660);
    EXPECT_EQ (PresetTileColumn::windowHeight (true), 701);
}
