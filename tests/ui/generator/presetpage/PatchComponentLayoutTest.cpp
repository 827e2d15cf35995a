#include "ui/generator/presetpage/TileFixture.h"

#include "ui/generator/presetpage/PatchIcons.h"

namespace
{
// A tag whose chip fills more than half of a row of the standard tile (293 pixels from
// x 23 to 316), so each such chip takes a row of its own.
juce::String longTag (int i)
{
    return "Tag number " + juce::String (i) + " with long words";
}

juce::StringArray longTags (int count)
{
    juce::StringArray tags;
    for (int i = 0; i < count; ++i)
        tags.add (longTag (i));
    return tags;
}
}

class PatchComponentLayout : public TileFixture {};

// Name label, drag field, busy bar and icon column for the sizes the tile can get.
TEST_F (PatchComponentLayout, ChildrenSitWhereTheSizeSaysTable)
{
    struct Case
    {
        const char* what;
        int width, height;
        bool info;
        juce::Rectangle<int> name, field, bar, star, type, infoIcon;
    };

    const Case cases[] = {
        { "standard, no info", 472, 85, false, { 18, 10, 281, 20 }, { 328, 13, 130, 58 }, { 330, 72, 126, 6 },
          { 311, 24, 12, 12 }, { 311, 47, 12, 12 }, {} },
        { "standard, info", 472, 85, true, { 18, 10, 281, 20 }, { 328, 13, 130, 58 }, { 330, 72, 126, 6 },
          { 311, 18, 12, 12 }, { 311, 36, 12, 12 }, { 311, 54, 12, 12 } },
        { "wider", 600, 100, false, { 18, 10, 409, 20 }, { 456, 14, 130, 73 }, { 458, 88, 126, 6 },
          { 439, 25, 12, 12 }, { 439, 48, 12, 12 }, {} },
        { "low: 48 high, centred", 472, 60, true, { 18, 10, 281, 20 }, { 328, 6, 130, 48 }, { 330, 55, 126, 6 },
          { 311, 11, 12, 12 }, { 311, 29, 12, 12 }, { 311, 47, 12, 12 } },
        { "narrower than 4: as if 4", 2, 85, false, { 18, 10, 0, 20 }, { -140, 13, 130, 58 }, { -138, 72, 126, 6 },
          { -157, 24, 12, 12 }, { -157, 47, 12, 12 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringPairArray variables;
        if (c.info)
        {
            variables.set ("Info", "About this preset");
        }

        auto& tile = makeTile (makePreset (c.what, {}, variables), c.width, c.height);

        EXPECT_EQ (tile.nameLabel.getBounds(), c.name);
        EXPECT_EQ (tile.midiDragField->getBounds(), c.field);
        EXPECT_EQ (tile.progressBar.getBounds(), c.bar);
        EXPECT_EQ (tile.favouriteButton.getBounds(), c.star);
        EXPECT_EQ (tile.presetTypeButton.getBounds(), c.type);
        EXPECT_EQ (tile.infoButton.isVisible(), c.info);
        if (c.info)
        {
            EXPECT_EQ (tile.infoButton.getBounds(), c.infoIcon);
        }
    }
}

// The number of chip rows sets where they start, their height and step and the name's top.
TEST_F (PatchComponentLayout, ChipRowsMoveTheNameAndShrinkTheChipsTable)
{
    ASSERT_GT (PatchTagLabel::widthFor (longTag (0)), 293 / 2);
    ASSERT_LE (PatchTagLabel::widthFor (longTag (0)), 293);

    struct Case
    {
        int rows;
        int firstY, chipHeight, step, nameTop;
    };

    const Case cases[] = { { 1, 37, 13, 17, 10 }, { 2, 36, 13, 17, 10 }, { 3, 30, 12, 14, 4 }, { 4, 23, 12, 14, -3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rows);
        auto& tile = makeTile (makePreset ("Rows " + juce::String (c.rows), longTags (c.rows)));

        ASSERT_EQ (tile.tagLabels.size(), c.rows);
        EXPECT_EQ (tile.nameLabel.getY(), c.nameTop);
        EXPECT_EQ (tile.nameLabel.getBottom(), 30);

        for (int row = 0; row < c.rows; ++row)
        {
            const auto* chip = tile.tagLabels[row];
            EXPECT_EQ (chip->getBounds(), juce::Rectangle<int> (23, c.firstY + row * c.step, PatchTagLabel::widthFor (chip->tagText),
                                                                c.chipHeight));
        }
    }
}

// Short chips share a row, 5 pixels apart; rows that start at or below the bottom are not placed.
TEST_F (PatchComponentLayout, ChipsFlowInRowsAndRowsBelowTheTileStayUnplaced)
{
    auto& shortTile = makeTile (makePreset ("Short", { "Bass", "Dark" }));
    ASSERT_EQ (shortTile.tagLabels.size(), 2);
    const auto& first = *shortTile.tagLabels[0];
    const auto& second = *shortTile.tagLabels[1];
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (23, 37, PatchTagLabel::widthFor ("Bass"), 13));
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (first.getRight() + 5, 37, PatchTagLabel::widthFor ("Dark"), 13));

    // Six rows: the fifth starts at 23 + 4 * 14 = 79, inside 85; the sixth at 93 is not placed.
    auto& tall = makeTile (makePreset ("Tall", longTags (6)));
    EXPECT_EQ (tall.tagLabels[4]->getY(), 79);
    EXPECT_TRUE (tall.tagLabels[5]->getBounds().isEmpty());

    // A tile lower than a row's start leaves that row's chips where they were.
    auto& low = makeTile (makePreset ("Low", longTags (2)), tileWidth, 40);
    EXPECT_EQ (low.tagLabels[0]->getY(), 36);
    EXPECT_TRUE (low.tagLabels[1]->getBounds().isEmpty());
}

// "favorite" and every tag holding it get no chip; the others keep their order.
TEST_F (PatchComponentLayout, FavoriteTagsGetNoChip)
{
    auto& tile = makeTile (makePreset ("Chips", { "favorite", "Bass", "favorites", "Chill", "Favorite" }));

    juce::StringArray chips;
    for (auto* chip : tile.tagLabels)
        chips.add (chip->tagText);

    // The test is case-sensitive: "Favorite" keeps its chip.
    EXPECT_EQ (chips, juce::StringArray ({ "Bass", "Chill", "Favorite" }));
    EXPECT_EQ (tile.tagLabels[0]->tagColour, gen().getTagColour ("Bass"));
}

namespace
{
// How far apart two paintings are: the alpha differences added up.
double distance (const juce::Image& a, const juce::Image& b)
{
    double d = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            d += std::abs (a.getPixelAt (x, y).getFloatAlpha() - b.getPixelAt (x, y).getFloatAlpha());
    return d;
}
}

// The type icon follows "PresetType" (any case); the favourite star is the solid one only
// for presets without a type.
TEST_F (PatchComponentLayout, IconsFollowThePresetTypeTable)
{
    struct Case
    {
        const char* type;
        const char* icon;
        const char* tooltipStart;
        const char* star;
    };

    const Case cases[] = {
        { "Generative", PatchIcons::seedling, "Preset type: Generative.", PatchIcons::starHalf },
        { "HYBRID", PatchIcons::cube, "Preset type: Hybrid.", PatchIcons::starHalf },
        { "", PatchIcons::clone, "Preset type: Fixed playing style.", PatchIcons::starSolid },
        { "arpeggio", PatchIcons::clone, "Preset type: Fixed playing style.", PatchIcons::starHalf },
    };

    const char* typeIcons[] = { PatchIcons::seedling, PatchIcons::cube, PatchIcons::clone };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        juce::StringPairArray variables;
        variables.set ("PresetType", c.type);
        auto& tile = makeTile (makePreset (juce::String ("Type ") + c.type, {}, variables));

        EXPECT_TRUE (tile.presetTypeButton.getTooltip().startsWith (c.tooltipStart));

        // The painted icon is nearest to the expected drawing of the three.
        tile.presetTypeButton.setSize (32, 32);
        const auto painted = viewharness::paintComponent (tile.presetTypeButton);
        const char* nearest = nullptr;
        double best = 1e18;
        for (auto* icon : typeIcons)
            if (const auto d = distance (painted, PatchIcons::render (icon, 32)); d < best)
            {
                best = d;
                nearest = icon;
            }
        EXPECT_STREQ (nearest, c.icon);

        EXPECT_TRUE (viewharness::sameImage (tile.favouriteButton.getDownImage(), PatchIcons::render (c.star, PatchComponent::starImageSize)));
        EXPECT_TRUE (viewharness::sameImage (tile.favouriteButton.getNormalImage(), PatchIcons::render (PatchIcons::starOff, PatchComponent::starImageSize)));
    }

    // The three stars differ from one another.
    EXPECT_FALSE (viewharness::sameImage (PatchIcons::render (PatchIcons::starHalf, 26), PatchIcons::render (PatchIcons::starSolid, 26)));
    EXPECT_FALSE (viewharness::sameImage (PatchIcons::render (PatchIcons::starSolid, 26), PatchIcons::render (PatchIcons::starOff, 26)));
}
