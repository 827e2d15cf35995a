#include "ui/generator/presetpage/TileFixture.h"

#include "generator/PageScriptPages.h"

namespace
{
juce::Array<double> numbersOf (const juce::String& text)
{
    juce::Array<double> values;
    for (const auto& part : juce::StringArray::fromTokens (text, ",", ""))
        values.add (part.trim().getDoubleValue());
    return values;
}

// The pattern's steps repeated to count values.
juce::Array<double> repeated (std::initializer_list<double> cycle, int count)
{
    juce::Array<double> values;
    while (values.size() < count)
        for (auto v : cycle)
            if (values.size() < count)
                values.add (v);
    return values;
}
}

class PatchComponentMenus : public TileFixture
{
protected:
    void SetUp() override
    {
        TileFixture::SetUp();
        plugin->devMode = true;
    }

    // A preset whose first page holds one active pattern in slot 2 (slot 0 inactive).
    PatchModel* presetWithPattern (const char* pattern, int noteLength = 24)
    {
        juce::StringPairArray variables;
        variables.set ("developerInfoString", "dev: seed 7");
        auto* patch = makePreset ("Dev", {}, variables);
        auto* record = patch->pages.add (new PatchPageModel (patch, 0, {}));
        record->setDataString (pagescripttest::makePageDataString (*plugin, { { 0, "5|5|5|5", false, 24 }, { 2, pattern, true, noteLength } }));
        return patch;
    }

    // Right-clicks the tile, choosing item id from the menu; the clipboard afterwards.
    juce::String choose (PatchModel* patch, int id)
    {
        auto& tile = makeTile (patch);
        ui.clipboard = "(untouched)";
        ui.chooseMenuItem (id);
        viewharness::rightClick (tile, { 8.0f, 60.0f });
        EXPECT_TRUE (testenv::deliverPostedMessages());
        return ui.clipboard;
    }
};

// The menu's items, and the preset is made active before it opens.
TEST_F (PatchComponentMenus, MenuListsItsItemsAfterSelecting)
{
    auto* patch = presetWithPattern ("0|-|2B|-");
    choose (patch, 0);

    EXPECT_EQ (gen().activePatchModel, patch);
    ASSERT_NE (ui.lastMenu(), nullptr);

    juce::StringArray texts;
    for (const auto& item : ui.lastMenu()->items)
    {
        texts.add (item.text);
        EXPECT_TRUE (item.enabled);
        EXPECT_FALSE (item.ticked);
    }

    EXPECT_EQ (texts, juce::StringArray ({ "Dev: Get 32nd pattern", "Dev: Get 16th pattern", "Dev: Get curve variation 1",
                                           "Dev: Get curve variation 2", "Dev: Note average = 1", "Dev: Get velocity curve",
                                           "Dev: Get developerInfoString" }));
    EXPECT_EQ (ui.lastMenu()->items[0].id, 1);
    EXPECT_EQ (ui.lastMenu()->items[6].id, 7);
}

// The texts the pattern items copy.
TEST_F (PatchComponentMenus, PatternItemsCopyTheirTextsTable)
{
    struct Case
    {
        const char* pattern;
        int noteLength;
        int id;
        const char* copied;
    };

    const Case cases[] = {
        { "0|-|2B|-", 24, 1, "0|-|-|-|2B|-|-|-" },   // sixteenths stretched to 32nds
        { "0|-|2B|-", 12, 1, "0|-|2B|-" },           // already 32nds
        { "0|-|2B|-", 12, 2, "0|2B" },               // 32nds shrunk to sixteenths
        { "0|-|2B|-", 24, 2, "0|-|2B|-" },           // already sixteenths
        { "0|-|2B|-", 24, 5, "1" },                  // note average
        { "0|-|2B|-", 24, 7, "dev: seed 7" },
        { "0|-|2B|-", 24, 0, "(untouched)" },        // dismissed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pattern) + " @" + juce::String (c.noteLength) + " item " + juce::String (c.id));
        EXPECT_EQ (choose (presetWithPattern (c.pattern, c.noteLength), c.id), c.copied);
    }

    ASSERT_NE (ui.lastBox(), nullptr);
    EXPECT_EQ (ui.lastBox()->title, "NoteAverage");
    EXPECT_EQ (ui.lastBox()->message, "1");
}

// Curves over 128 sixteenths: held note heights, sloped ones towards the next note (the
// last note held to the end), velocities relative to the loudest.
TEST_F (PatchComponentMenus, CurveItemsCopyTheirValues)
{
    // Note 0, then note 2 an octave up (height 7 / 5 = 1.4), as 8 steps repeated 16 times.
    const auto held = numbersOf (choose (presetWithPattern ("0|-|2B|-"), 3));
    const auto expectedHeld = repeated ({ 0, 0, 0, 0, 1.4, 1.4, 1.4, 1.4 }, 128);
    ASSERT_EQ (held.size(), 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (held[i], expectedHeld[i], 1e-9) << i;

    const auto sloped = numbersOf (choose (presetWithPattern ("0|-|2B|-"), 4));
    auto expectedSloped = repeated ({ 0, 0.35, 0.7, 1.05, 1.4, 1.05, 0.7, 0.35 }, 127);
    for (int i = 125; i < 127; ++i)
        expectedSloped.set (i, 1.4);   // no note after the last one: its height stays
    ASSERT_EQ (sloped.size(), 127);
    for (int i = 0; i < 127; ++i)
        EXPECT_NEAR (sloped[i], expectedSloped[i], 1e-9) << i;

    const auto velocities = numbersOf (choose (presetWithPattern ("0|-|2BV(50)|-"), 6));
    auto expectedVelocities = repeated ({ 1, 0.875, 0.75, 0.625, 0.5, 0.625, 0.75, 0.875 }, 127);
    for (int i = 125; i < 127; ++i)
        expectedVelocities.set (i, 0.5);
    ASSERT_EQ (velocities.size(), 127);
    for (int i = 0; i < 127; ++i)
        EXPECT_NEAR (velocities[i], expectedVelocities[i], 1e-9) << i;
}

// No note steps: the velocity curve copies nothing.
TEST_F (PatchComponentMenus, VelocityCurveOfAPatternWithoutNotesCopiesNothing)
{
    EXPECT_EQ (choose (presetWithPattern ("-|-|#|-"), 6), "(untouched)");
}

// No first page, or no active pattern on it: no menu and no crash; the click still selects.
TEST_F (PatchComponentMenus, NoPageOrNoActivePatternShowsNoMenu)
{
    auto* withoutPages = makePreset ("No pages");
    auto& tile = makeTile (withoutPages);
    viewharness::rightClick (tile, { 8.0f, 60.0f });
    EXPECT_EQ (gen().activePatchModel, withoutPages);

    auto* withoutPattern = makePreset ("No pattern");
    withoutPattern->pages.add (new PatchPageModel (withoutPattern, 0, {}))
        ->setDataString (pagescripttest::makePageDataString (*plugin, { { 0, "0|1|2|3", false, 24 } }));
    auto& second = makeTile (withoutPattern);
    viewharness::rightClick (second, { 8.0f, 60.0f });
    EXPECT_EQ (gen().activePatchModel, withoutPattern);

    EXPECT_TRUE (ui.menus.isEmpty());
}
