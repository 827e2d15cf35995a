/*
 * Tests how the generator works out preset tags, using only presets the tests build themselves.
 * Before each test the fixture clears the presets, the tag state and the tag variables. Each test
 * then sets variables, adds tagged presets and calls prepareTags, and checks the colours, sorted
 * tag lists, clusters, tags added from names, the favourite tag and the tags file that result.
 * PatternTags adds pages of pattern data to a preset and checks that addAutomaticPatternTags
 * appends words derived from those pages.
 */
#include <gtest/gtest.h>
#include <vector>

#include "generator/GeneratorFixture.h"
#include "generator/PageScriptPages.h"
#include "model/PageModel.h"

namespace
{
// The generator's tags worked out afresh over presets of the test's own, whatever library
// and variables the product ships.
class GeneratorTags : public GeneratorFixture
{
protected:
    void SetUp() override
    {
        // resetTags reaches through gen() and plugin, so the base set-up has to run before it.
        GeneratorFixture::SetUp();
        resetTags();
    }

    // No presets, no tag state, none of the tag variables.
    void resetTags()
    {
        auto& g = gen();
        g.patchModels.clear();
        // Set to null along with clearing the preset list, so no removed preset stays the active
        // one.
        g.activePatchModel = nullptr;
        g.allTags.clear();
        g.availableTags.clear();
        g.tagClusters.clear();
        g.tagColours.clear();
        g.tagTextColours.clear();
        // Empty name rules and empty clusters, so prepareTags neither adds tags from names nor
        // builds configured clusters unless a test asks for them.
        setVariables ({}, {});
        // 0 keeps prepareTags from writing tagsForName.txt; OnlyTheValueOneWritesTheTagsFile shows
        // that 0, 2 and -1 all write nothing.
        plugin->variables.setInt ("generateTagsAndWriteThemToFile", 0);
    }

    // The cases below show the formats: rules read "Tag = part, part; ..." and clusters read "Key:
    // tag, tag; ...".
    void setVariables (const juce::String& automaticTags, const juce::String& clusters)
    {
        plugin->variables.setString ("automaticTagsFromNames", automaticTags);
        plugin->variables.setString ("tagClusters", clusters);
    }

    PatchModel* addPreset (const juce::String& name, const juce::StringArray& tags)
    {
        // The tags are assigned after init(), so whatever init() leaves in tags is replaced.
        auto* patch = addPatch (name);
        patch->init();
        patch->tags = tags;
        return patch;
    }

    // With alpha included, a colour prints as eight uppercase hex digits, the form the
    // expectations use.
    static juce::String hex (juce::Colour colour) { return colour.toDisplayString (true); }

    // "key=list" for every cluster, in key order.
    juce::StringArray clusters()
    {
        juce::StringArray result;

        // Each list keeps a ", " after every tag, including the last, which is why every expected
        // value ends in ", ".
        for (const auto& key : gen().tagClusters.getAllKeys())
            result.add (key + "=" + gen().tagClusters[key]);

        return result;
    }

    juce::File tagsFile() const { return LoadSave::dataDirectory().getChildFile ("tagsForName.txt"); }
};

TEST_F (GeneratorTags, AnEmptyLibraryHasNoTagsNoColoursAndNoGeneralCluster)
{
    gen().prepareTags();

    EXPECT_TRUE (gen().allTags.isEmpty());
    EXPECT_TRUE (gen().availableTags.isEmpty());
    // With no presets there are no tags to colour, and not even "favorite" gets an entry.
    EXPECT_FALSE (gen().tagColours.contains ("favorite"));
    EXPECT_EQ (gen().tagClusters.size(), 0);
}

TEST_F (GeneratorTags, ColoursFollowThePaletteInOrderOfFirstAppearance)
{
    // The first preset's tags, then "favorite", then the new tags of the next presets.
    addPreset ("One", { "t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8" });
    addPreset ("Two", { "t0", "t9", "t10" });
    gen().prepareTags();

    struct Case { const char* tag; const char* colour; const char* text; };
    const Case cases[] = {
        { "t0", "FFE9325F", "FF141414" }, { "t1", "FFF58231", "FF141414" }, { "t2", "FFFFE119", "FF141414" },
        { "t3", "FFBFEF45", "FF141414" }, { "t4", "FF3CB44B", "FFFFFFFF" }, { "t5", "FF42D4F4", "FF141414" },
        { "t6", "FF4363D8", "FF141414" }, { "t7", "FF911EB4", "FFFFFFFF" }, { "t8", "FFF032E6", "FF141414" },
        { "favorite", "FFA9A9A9", "FFFFFFFF" },
        { "t9", "FFE9325F", "FF141414" },   // the eleventh tag starts the palette again
        { "t10", "FFF58231", "FF141414" },
        { "unknown", "FF7FFFD4", "FFFFFFFF" },
    };

    // "unknown" is on no preset, yet it still gets the colour pair the last case expects rather
    // than an empty colour.
    for (const auto& c : cases)
    {
        EXPECT_EQ (hex (gen().getTagColour (c.tag)), c.colour) << c.tag;
        EXPECT_EQ (hex (gen().getTagTextColour (c.tag)), c.text) << c.tag;
    }
}

TEST_F (GeneratorTags, AllTagsAreSortedIgnoringCaseAndOfferedAsAvailable)
{
    addPreset ("Keys", { "Piano", "Soft", "pad" });
    addPreset ("Pads", { "Soft", "Pad", "bass" });
    gen().prepareTags();

    EXPECT_EQ (hex (gen().getTagColour ("Piano")), "FFE9325F");
    EXPECT_EQ (hex (gen().getTagColour ("Soft")), "FFF58231");
    EXPECT_EQ (hex (gen().getTagColour ("pad")), "FFFFE119");
    // "favorite" enters right after the first preset's tags. It comes fourth here, just as it came
    // tenth when the first preset had nine tags.
    EXPECT_EQ (hex (gen().getTagColour ("favorite")), "FFBFEF45");
    // "Pad" and "pad" are two tags with two colours.
    EXPECT_EQ (hex (gen().getTagColour ("Pad")), "FF3CB44B");
    EXPECT_EQ (hex (gen().getTagColour ("bass")), "FF42D4F4");

    auto tags = gen().allTags;
    ASSERT_EQ (tags.size(), 6);
    // The order of "Pad" and "pad" is left open.
    EXPECT_EQ (tags.joinIntoString (",").toLowerCase(), "bass,favorite,pad,pad,piano,soft");
    // Right after prepareTags, the offered tags are the whole list.
    EXPECT_EQ (gen().availableTags, gen().allTags);
}

TEST_F (GeneratorTags, ClustersFromTheVariableAndTheGeneralCluster)
{
    struct Case
    {
        const char* name;
        const char* clusters;
        const char* generalName;
        juce::StringArray tags;
        juce::StringArray expected;
    };

    // In the second case "House" is found inside the configured "Deep House", so it joins Style
    // and not General, and Style still lists only its configured tag. In the fourth case the
    // general cluster is itself configured with "a", and the library's tags plus favorite are
    // added after that, so "a" appears twice. In the sixth case line feeds are removed before the
    // entries are split, so "Sty\nle" becomes "Style".
    const Case cases[] = {
        { "two tags of one cluster", "Style: House, Deep House", "General", { "House", "Deep House" },
          { "Style=House, Deep House, ", "General=favorite, " } },
        { "a tag found inside a longer one", "Style: Deep House", "General", { "House" },
          { "Style=Deep House, ", "General=favorite, " } },
        { "no clusters configured", "", "General", { "Piano", "Soft" }, { "General=Piano, Soft, favorite, " } },
        { "the general cluster configured with a tag", "Misc: a", "Misc", { "a" }, { "Misc=a, a, favorite, " } },
        { "a key given twice keeps its first spelling and place", "Style: House; Mood: Dark; style: Techno",
          "General", { "Techno" }, { "Style=Techno, ", "Mood=Dark, ", "General=favorite, " } },
        { "line feeds removed, entries without a colon skipped", "Sty\nle: A\n; nothing here; Inst: B", "General",
          { "B" }, { "Style=A, ", "Inst=B, ", "General=favorite, " } },
        { "an entry beginning with a colon", ": x", "General", { "x" }, { "=x, ", "General=favorite, " } },
    };

    for (const auto& c : cases)
    {
        // Each case starts empty so that presets and clusters from an earlier case cannot leak
        // into this one.
        resetTags();
        setVariables ({}, c.clusters);
        plugin->variables.setString ("generalTagName", c.generalName);
        addPreset ("Preset", c.tags);

        gen().prepareTags();

        EXPECT_EQ (clusters(), c.expected) << c.name;
    }
}

TEST_F (GeneratorTags, TheGeneralClusterIsCalledGeneralUnlessTheVariableSaysOtherwise)
{
    // The variable must be absent here, because the default name is what this test checks.
    ASSERT_FALSE (plugin->variables.hasString ("generalTagName"));
    addPreset ("Preset", { "Loose" });

    gen().prepareTags();

    EXPECT_EQ (clusters(), juce::StringArray ("General=Loose, favorite, "));
    EXPECT_EQ (gen().getTagClusterKeyForTag ("Loose"), "General");
}

TEST_F (GeneratorTags, EveryTagOfTheLibraryEndsInACluster)
{
    plugin->variables.setString ("generalTagName", "General");
    setVariables ({}, "Style: Deep House, Techno; Instrument: Piano");
    addPreset ("One", { "House", "Piano" });
    addPreset ("Two", { "Techno", "Odd" });

    gen().prepareTags();

    struct Case { const char* tag; const char* key; };
    // A tag that no preset carries belongs to no cluster and gets an empty key.
    const Case cases[] = { { "House", "Style" }, { "Techno", "Style" }, { "Piano", "Instrument" },
                           { "Odd", "General" }, { "favorite", "General" }, { "Never Seen", "" } };

    for (const auto& c : cases)
        EXPECT_EQ (gen().getTagClusterKeyForTag (c.tag), c.key) << c.tag;
}

TEST_F (GeneratorTags, AutomaticTagsFromNamesAndRemovedTags)
{
    struct Case
    {
        const char* name;
        const char* rules;
        const char* presetName;
        bool allowNewTags;
        juce::StringArray tags;
        const char* removeTags;
        juce::StringArray expected;
    };

    // An empty part after a trailing comma is contained in every name, so "Lead" gets "Bass".
    // Because the later "Piano = keys" replaces "Piano = piano", "piano 1" gets nothing. Removal
    // ignores case and runs after the name rules, so "soft, PIANO" removes both the preset's Soft
    // and the Piano just added, which leaves Dark.
    const Case cases[] = {
        { "a part matches ignoring case", "Piano = piano, keys; Strings = string", "Grand PIANO 2", true, {}, "",
          { "Piano" } },
        { "no part matches", "Piano = piano, keys; Strings = string", "Bass 1", true, {}, "", {} },
        { "an empty last part matches every name", "Bass = bass, sub,", "Lead", true, {}, "", { "Bass" } },
        { "a tag already there is not added again", "Piano = piano", "Piano", true, { "Piano" }, "", { "Piano" } },
        { "a later rule of the same tag replaces the earlier", "Piano = piano; Piano = keys", "piano 1", true, {}, "",
          {} },
        { "an entry without = is skipped", "Piano", "Piano", true, {}, "", {} },
        { "line feeds inside an entry are removed", "Pi\nano = pia\nno", "Piano", true, {}, "", { "Piano" } },
        { "removed tags go after the automatic ones came", "Piano = piano", "Piano", true, { "Soft", "Dark" },
          "soft, PIANO", { "Dark" } },
        { "without rules nothing is removed", "", "Piano", true, { "Soft" }, "Soft", { "Soft" } },
        { "a preset that takes no new tags keeps its own", "Piano = piano", "Piano", false, { "Soft" }, "Soft",
          { "Soft" } },
    };

    for (const auto& c : cases)
    {
        resetTags();
        setVariables (c.rules, {});
        auto* preset = addPreset (c.presetName, c.tags);
        preset->allowToAddNewTags = c.allowNewTags;
        // Read per preset from its script variables, next to the shared name rules.
        preset->variablesFromScript.set ("Remove tags", c.removeTags);

        gen().prepareTags();

        EXPECT_EQ (preset->tags, c.expected) << c.name;
    }
}

TEST_F (GeneratorTags, TheFavouriteMarkAddsItsTagOnlyToPresetsThatTakeNewTags)
{
    auto* open = addPreset ("Open", { "Soft" });
    auto* fixed = addPreset ("Fixed", { "Dark" });
    fixed->allowToAddNewTags = false;

    for (auto* preset : { open, fixed })
    {
        // The marker file's existence is what marks a favourite; its directory may not exist yet
        // in the test data directory, so it is created first.
        const auto marker = preset->getFavoriteFile();
        ASSERT_TRUE (marker.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (marker.create().wasOk());
    }

    gen().prepareTags();

    EXPECT_EQ (open->tags, juce::StringArray ("Soft", "favorite"));
    EXPECT_EQ (fixed->tags, juce::StringArray ("Dark"));
    // Both presets count as favourites, even though only the one that takes new tags gets the tag.
    EXPECT_EQ (open->isFavorite, 1);
    EXPECT_EQ (fixed->isFavorite, 1);
    // The fixed preset's own tags still get colours.
    EXPECT_EQ (hex (gen().getTagColour ("Dark")), "FFFFE119");
}

TEST_F (GeneratorTags, TheTagsFileListsEveryPresetInCrLfLinesOfUtf8)
{
    addPreset ("Bass", { "b", "A", "c" });
    addPreset (juce::String::fromUTF8 ("Caf\xc3\xa9 002"), {});
    // A longer stale listing shows the file is replaced whole, so no old bytes remain after the
    // new, shorter text.
    ASSERT_TRUE (tagsFile().replaceWithText ("an older and much longer listing that must go away entirely\n"));
    plugin->variables.setInt ("generateTagsAndWriteThemToFile", 1);

    gen().prepareTags();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (tagsFile().loadFileAsData (bytes));
    // Within a line the tags are sorted ignoring case (b, A, c becomes A, b, c), a preset without
    // tags ends in "= ", the name's UTF-8 bytes are written unchanged, and a blank CRLF line
    // closes the file.
    const std::string expected = "// ------ start of Tags for name -------\r\n"
                                 "Tags for name: Bass = A, b, c\r\n"
                                 "Tags for name: Caf\xc3\xa9 002 = \r\n"
                                 "// ------ end of Tags for name -------\r\n"
                                 "\r\n";
    EXPECT_EQ (std::string ((const char*) bytes.getData(), bytes.getSize()), expected);
}

TEST_F (GeneratorTags, OnlyTheValueOneWritesTheTagsFile)
{
    addPreset ("Bass", { "b" });

    for (int value : { 0, 2, -1 })
    {
        plugin->variables.setInt ("generateTagsAndWriteThemToFile", value);
        gen().prepareTags();
        EXPECT_FALSE (tagsFile().exists()) << value;
    }
}

//==============================================================================
// Words from the pages of a preset

class PatternTags : public GeneratorTags
{
protected:
    juce::String pageData (const char* steps, int octaveShift = 0)
    {
        // Slot 0 holds the pattern; every other slot of a new page is inactive.
        return pagescripttest::makePageDataString (*plugin, { { 0, steps, true, 24 } }, octaveShift);
    }

    PatchPageModel* addPage (PatchModel& preset, const juce::String& dataString, int pitch = 0)
    {
        // The record's index is the current page count, so pages are numbered in the order they
        // are added.
        auto* record = preset.pages.add (new PatchPageModel (&preset, preset.pages.size(), {}));
        record->setDataString (dataString);
        record->pitch = pitch;
        return record;
    }
};

TEST_F (PatternTags, EachPageAddsItsWordsOnce)
{
    auto* preset = addPreset ("Keys", { "keys", "staccato" });
    addPage (*preset, pageData ("0|-|-|#"));
    addPage (*preset, pageData ("1|2|3|#", 1), 2);
    // Set to 5 so the test can show that addAutomaticPatternTags leaves page 0 current after
    // loading the pages.
    plugin->setCurrentPageNumber (5, false);

    gen().addAutomaticPatternTags (*preset);

    // The preset's own tags stay first, and "staccato", which the preset already has, is not
    // appended again.
    EXPECT_EQ (preset->tags.joinIntoString (", "),
               "keys, staccato, monophonic, beatFocused, monotonic, syncopated, melodic, stabs, upwardMelody");
    EXPECT_EQ (plugin->currentPageNumber, 0);
    // The pages stay loaded as a render loads them: the record's pitch on top of the data's.
    EXPECT_EQ (plugin->pages[1]->octaveShift, 3);
    EXPECT_EQ (plugin->pages[0]->octaveShift, 0);
    EXPECT_FALSE (plugin->pages[0]->muted);
    EXPECT_FALSE (plugin->pages[1]->muted);
}

TEST_F (PatternTags, ARecordNotYetGeneratedIsGeneratedFirst)
{
    auto* preset = addPreset ("Pad", {});
    // The record starts with no data string. Its script holds a "Page 1" line followed by the page
    // data, and the data is generated from that script before words are taken from it.
    auto* record = addPage (*preset, {});
    record->originalScript = "Page 1\n" + pageData ("-|0|-|#") + "\n";

    gen().addAutomaticPatternTags (*preset);

    EXPECT_TRUE (record->getDataString().isNotEmpty());
    EXPECT_EQ (preset->tags.joinIntoString (", "), "monophonic, irregular, staccato, monotonic");
}

TEST_F (PatternTags, APresetThatTakesNoNewTagsKeepsItsTags)
{
    auto* preset = addPreset ("Keys", { "keys" });
    preset->allowToAddNewTags = false;
    addPage (*preset, pageData ("1|2|3|#"));

    gen().addAutomaticPatternTags (*preset);

    EXPECT_EQ (preset->tags, juce::StringArray ("keys"));
}

TEST_F (PatternTags, APresetWithoutPagesIsLeftAlone)
{
    auto* preset = addPreset ("Keys", { "keys" });
    plugin->setCurrentPageNumber (4, false);

    gen().addAutomaticPatternTags (*preset);

    EXPECT_EQ (preset->tags, juce::StringArray ("keys"));
    // With no pages there is nothing to load, so the current page stays where the test put it.
    EXPECT_EQ (plugin->currentPageNumber, 4);
}
}
