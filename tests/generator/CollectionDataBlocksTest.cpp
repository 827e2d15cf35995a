/*
 * Checks how the generator's library loader turns a collection-data text into named pattern
 * collections and presets. Each test builds a text with blockText, hands it to the fixture's load,
 * and inspects gen() and the fixture's names and pageTexts helpers. The header fills the
 * collections. Every block after it that holds a field becomes one preset, in text order, with
 * pages cut from its lines. The last test feeds the loader what CollectionDataText::write
 * produces, so the writer and the loader are checked against each other.
 */
#include "generator/CollectionDataText.h"
#include "generator/LibraryFixture.h"

class CollectionBlocks : public LibraryFixture
{
protected:
    // A block-list text: the header, then the blocks separated by the separator line.
    static juce::String blockText (const juce::String& header, std::initializer_list<juce::String> blocks)
    {
        juce::StringArray parts;

        for (const auto& block : blocks)
            parts.add (block);

        // The header is appended as given, so it must end with its own line break, and the
        // separator goes only between blocks: header "" and blocks {"a", "b"} give
        // "StartOfCollectionData\nEndOfCollectionData\na\n-:-:-:-\nb".
        return "StartOfCollectionData\n" + header + "EndOfCollectionData\n" + parts.joinIntoString ("\n-:-:-:-\n");
    }
};

TEST_F (CollectionBlocks, TheHeaderFillsTheCollectionsAsWritten)
{
    // Traced: "values=X, Y,Z" splits at each comma without trimming the items, so " Y" keeps its
    // blank, and the later "values=lost" is ignored. The indented Lead lines are trimmed around
    // the "=", giving "a" and "b". Twice ends up with only "2".
    load (blockText ("key=Bass\nvalues=X, Y,Z\nvalues=lost\n  key= Lead \n  values=  a,b  \nkey=Twice\nvalues=1\nkey=Twice\nvalues=2\n",
                     { "name=P" }));

    EXPECT_EQ (gen().collections["Bass"], juce::StringArray ({ "X", " Y", "Z" }));
    EXPECT_EQ (gen().collections["Lead"], juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (gen().collections["Twice"], juce::StringArray ({ "2" }));
    EXPECT_EQ (gen().collections.size(), 3);
    // Page scripts see them too.
    ASSERT_NE (gen().patternCollections->find ("Bass"), nullptr);
    EXPECT_EQ (*gen().patternCollections->find ("Bass"), juce::StringArray ({ "X", " Y", "Z" }));
}

TEST_F (CollectionBlocks, EachBlockIsOnePresetInTextOrderWithItsPages)
{
    load (blockText ("", { "name=Zeta\nPage 1\nAction a: 1\nPage 2\nAction b: 2",
                           "name=Alpha\nPage 1\nx\nPage 2\ny\n" }));

    ASSERT_EQ (names(), juce::StringArray ({ "Zeta", "Alpha" }));   // not sorted
    // A page's text runs from its "Page " line up to and including the next page's line, so page 1
    // ends with "Page 2\n"; the last page runs to the block's end.
    EXPECT_EQ (pageTexts (*gen().patchModels[0]),
               juce::StringArray ({ "Page 1\nAction a: 1\nPage 2\n", "Page 2\nAction b: 2\n" }));
    // The text's last line break leaves an empty last line in the last block.
    EXPECT_EQ (pageTexts (*gen().patchModels[1]), juce::StringArray ({ "Page 1\nx\nPage 2\n", "Page 2\ny\n\n" }));

    // Each page record gets its index from its position, fixed defaults for pitch, velocity,
    // input, data and isFixed, and a pointer back to its preset.
    for (const auto* patch : gen().patchModels)
        for (int i = 0; i < patch->pages.size(); ++i)
        {
            const auto& page = *patch->pages[i];
            EXPECT_EQ (page.pageIndex, i);
            EXPECT_EQ (page.pitch, 0);
            EXPECT_EQ (page.velocity, "fixed 100");
            EXPECT_EQ (page.input, "chords");
            EXPECT_TRUE (page.getDataString().isEmpty());
            EXPECT_FALSE (page.isFixed);
            EXPECT_EQ (page.patchModel, patch);
        }
}

TEST_F (CollectionBlocks, PagesAreCutFromEveryLineOfTheBlock)
{
    struct Case { const char* name; juce::String block; juce::StringArray pages; };
    // Only a line starting with "Page " at its first column and followed by another line opens a
    // page; otherwise it stays in the page before. The ">>>" line stays in the last page because
    // pages are cut from the raw block lines.
    const Case cases[] = {
        { "an indented page line opens no page", "name=A\nPage 1\nx\n   Page 2:\ny", { "Page 1\nx\n   Page 2:\ny\n" } },
        { "a last page line opens no page", "name=A\nPage 1\nx\nPage 2", { "Page 1\nx\nPage 2\n" } },
        { "no page line", "name=A\nscript=Page 1", {} },
        { "the script's closing line stays in the last page",
          "name=A\nscript=<<<\nPage 1\nx\n>>>", { "Page 1\nx\n>>>\n" } },
    };

    for (const auto& c : cases)
    {
        load (blockText ("", { c.block }));
        ASSERT_EQ (gen().patchModels.size(), 1) << c.name;
        EXPECT_EQ (pageTexts (*gen().patchModels[0]), c.pages) << c.name;
    }
}

TEST_F (CollectionBlocks, FieldsAreReadByTheirKeys)
{
    // Traced: the name is trimmed around key, "=" and value. Tags split at commas keeping inner
    // blanks. Both flags read false from "0" and "yes". Of four variable pieces, "odd" has no "="
    // and is dropped, and "=empty name" keeps an empty key. Unknown keys and the line without "="
    // are skipped.
    load (blockText ("", { "  name = Strings 12  \n"
                           "tags=soft, warm\n"
                           "soundName=Choir\n"
                           "afterFX=a,b\n"
                           "gainModificator=0.8\n"
                           "isAllowedToCalculateNumberOfBeatsRequiredByPatch=0\n"
                           "allowToAddNewTags=yes\n"
                           "variablesFromScript=Package=Pads, Info=Warm pads, odd, =empty name\n"
                           "colour=red\n"
                           "no separator here" }));

    ASSERT_EQ (gen().patchModels.size(), 1);
    const auto& patch = *gen().patchModels[0];
    EXPECT_EQ (patch.name, "Strings 12");
    // Set directly: no name base derived, no unique name counted.
    EXPECT_EQ (patch.nameBase, "");
    EXPECT_EQ (gen().makeUniqueName ("Strings 12"), "Strings 12");
    EXPECT_EQ (patch.tags, juce::StringArray ({ "soft", " warm" }));
    EXPECT_EQ (patch.soundName, "Choir");
    EXPECT_EQ (patch.afterFX, juce::StringArray ({ "a", "b" }));
    EXPECT_FLOAT_EQ (patch.gainModificator, 0.8f);
    EXPECT_FALSE (patch.isAllowedToCalculateNumberOfBeatsRequiredByPatch);
    EXPECT_FALSE (patch.allowToAddNewTags);
    EXPECT_EQ (patch.variablesFromScript.size(), 3);
    EXPECT_EQ (patch.getVariableFromScript ("Package"), "Pads");
    EXPECT_EQ (patch.getVariableFromScript ("Info"), "Warm pads");
    EXPECT_EQ (patch.getVariableFromScript ("", "missing"), "empty name");
    EXPECT_EQ (patch.getVariableFromScript ("Name", "missing"), "missing");   // the map was emptied first
}

TEST_F (CollectionBlocks, TheGainIsTheLeadingNumberOfItsText)
{
    struct Case { const char* text; float gain; };
    // The gain is the number the text starts with: "1.5x" reads 1.5, and text starting with no
    // number, "loud" or empty, reads 0.
    const Case cases[] = { { "0.8", 0.8f }, { "loud", 0.0f }, { "1.5x", 1.5f }, { "-2", -2.0f }, { "", 0.0f } };

    for (const auto& c : cases)
    {
        load (blockText ("", { juce::String ("name=G\ngainModificator=") + c.text }));
        ASSERT_EQ (gen().patchModels.size(), 1) << c.text;
        EXPECT_FLOAT_EQ (gen().patchModels[0]->gainModificator, c.gain) << c.text;
    }
}

TEST_F (CollectionBlocks, ScriptsAreStoredAsTheyStandWithoutBeingRead)
{
    struct Case { const char* name; juce::String block; const char* script; const char* nameAfter; };
    // A one-line "script=" value is stored as is. "<<<" takes every following line, leading blanks
    // kept, until one that trims to ">>>", so a later name=After applies. Without that line the
    // rest of the block is script, and "name=Inside" never sets the name.
    const Case cases[] = {
        { "one line", "name=A\nscript=Name: B = c", "Name: B = c", "A" },
        { "several lines", "name=A\nscript=<<<\n  Name: B\nTags: t\n >>> \nname=After", "  Name: B\nTags: t", "After" },
        { "no closing line", "name=A\nscript=<<<\nName: B\nname=Inside", "Name: B\nname=Inside", "A" },
    };

    for (const auto& c : cases)
    {
        load (blockText ("", { c.block }));
        ASSERT_EQ (gen().patchModels.size(), 1) << c.name;
        const auto& patch = *gen().patchModels[0];
        EXPECT_EQ (patch.script, c.script) << c.name;
        EXPECT_EQ (patch.name, c.nameAfter) << c.name;
        EXPECT_TRUE (patch.tags.isEmpty()) << c.name;   // the script is not parsed
    }
}

TEST_F (CollectionBlocks, WithoutTheHeaderEndTheHeaderLinesBelongToTheFirstBlock)
{
    // Without EndOfCollectionData, the key and values lines still fill the collections, and the
    // fields after them make the first preset.
    load ("StartOfCollectionData\nkey=Bass\nvalues=X,Y\nname=First\nPage 1\nx\n-:-:-:-\nname=Second");

    EXPECT_EQ (gen().collections["Bass"], juce::StringArray ({ "X", "Y" }));
    ASSERT_EQ (names(), juce::StringArray ({ "First", "Second" }));
    EXPECT_EQ (pageTexts (*gen().patchModels[0]), juce::StringArray ({ "Page 1\nx\n" }));
}

TEST_F (CollectionBlocks, ABlockWithoutFieldsGivesNoPreset)
{
    // The marker lines of an exported empty library, and empty blocks between separators.
    load (blockText ("", { "StartOfCalculatedStateStrings\n\n\nEndOfCalculatedStateStrings" }));
    EXPECT_EQ (gen().patchModels.size(), 0);

    // Traced: two separators enclose an empty block, "name=Only" makes the one preset, and the
    // blank line after the last separator makes none.
    load ("StartOfCollectionData\nEndOfCollectionData\n-:-:-:-\n-:-:-:-\nname=Only\n-:-:-:-\n\n");
    EXPECT_EQ (names(), juce::StringArray ({ "Only" }));
}

TEST_F (CollectionBlocks, TheTestPresetIsListedOnlyInDeveloperMode)
{
    // A name trimming to "aaaa_test" is listed only in devMode; each load replaces the earlier
    // presets, so the second pass sees exactly its own two.
    for (const bool developer : { false, true })
    {
        plugin->devMode = developer;
        load (blockText ("", { "name= aaaa_test ", "name=Real" }));
        EXPECT_EQ (names(), developer ? juce::StringArray ({ "aaaa_test", "Real" }) : juce::StringArray ({ "Real" }));
    }
}

// The generator's own export reads back through the loader with every value whole.
TEST_F (CollectionBlocks, TheExportReadsBackWhole)
{
    PatternCollections collections;
    collections.set ("Grooves", { "1,0", "x" });
    juce::OwnedArray<PatchModel> presets;
    auto* preset = presets.add (new PatchModel (&plugin->getRenderModel(), &gen()));
    preset->init();
    preset->name = "Comma, Pad";
    preset->nameBase = "Comma, Pad";
    preset->tags = { "soft", "warm, dark" };
    preset->afterFX = { "Action a: 1, 2" };
    preset->script = "Name: Comma, Pad\nPage 1\n>>>\nx";
    preset->variablesFromScript.set ("Info", "a, b");

    // Every value here holds a comma, and the script holds a ">>>" line before its end; all come
    // back whole through write and the loader, and the page is still cut from the script's lines.
    load (CollectionDataText::write (collections, presets));

    EXPECT_EQ (gen().collections["Grooves"], juce::StringArray ({ "1,0", "x" }));
    ASSERT_EQ (names(), juce::StringArray ({ "Comma, Pad" }));
    const auto& patch = *gen().patchModels[0];
    EXPECT_EQ (patch.tags, preset->tags);
    EXPECT_EQ (patch.afterFX, preset->afterFX);
    EXPECT_EQ (patch.script, preset->script);
    EXPECT_EQ (patch.getVariableFromScript ("Info"), "a, b");
    EXPECT_EQ (pageTexts (patch), juce::StringArray ({ "Page 1\n>>>\nx\n" }));
}
