/*
 * Tests the collection script reader through the LibraryFixture helpers: each test builds script
 * text, calls load, then checks the presets, collections and maps that gen() exposes. The helpers
 * ruleIndex and ruleDraws compute the expected random draws on their own, so a test can compare
 * the reader's picks against a separate copy of the draw rule. drawnIn pulls the resolved strings
 * back out of a preset's script, and collectionLines builds collection definitions. Tests that
 * load more than once reset plugin flags, and sometimes gen() maps, before each load.
 */
#include <limits>
#include <set>

#include "generator/CollectionScriptReader.h"
#include "generator/LibraryFixture.h"

namespace
{
// The draw rule: the first integer of a generator seeded with seed + copy as a wrapping
// 32-bit sum, made positive, and its remainder by the pool's size.
int ruleIndex (int seed, int copy, int poolSize)
{
    // The seed and copy number are added as unsigned 32-bit values and cast back, so the sum wraps
    // instead of widening. For example, seed 2147483647 plus copy 3 gives -2147483646 rather than
    // 2147483650.
    const auto wrapped = (juce::int64) (juce::int32) ((juce::uint32) seed + (juce::uint32) copy);
    juce::Random random (wrapped);
    const int x = random.nextInt();
    // INT_MIN is left as it is because std::abs cannot represent its magnitude. Any other value is
    // made non-negative first, so -7 with a pool of 3 gives 7 % 3 = 1.
    return (x == std::numeric_limits<int>::min() ? x : std::abs (x)) % poolSize;
}

// What one action of seed draws in copies 0 .. copies - 1 of a template, by the pool rule:
// a drawn string leaves the pool, an empty pool is filled again.
juce::StringArray ruleDraws (int seed, int copies, const juce::StringArray& collection)
{
    // The pool is a copy of the collection. Drawn strings are removed from it, so copies of one
    // template never repeat a string until the pool runs out.
    auto pool = collection;
    juce::StringArray drawn;

    for (int j = 0; j < copies; ++j)
    {
        // The pool is refilled from the full collection once it runs out. With three strings and
        // four copies, copy 3 draws from all three strings again.
        if (pool.isEmpty())
            pool = collection;

        // The copy number j is what changes the seed between copies. The pool size shrinks 3, 2, 1
        // across the first three copies of a three-string collection.
        const int index = ruleIndex (seed, j, pool.size());
        drawn.add (pool[index]);
        pool.remove (index);
    }

    return drawn;
}

// The strings that the resolved actions of the preset's script carry, in script order.
juce::StringArray drawnIn (const PatchModel& patch, const juce::String& action = "Action replaceWithPattern: ")
{
    juce::StringArray drawn;

    // Only lines that begin with the action prefix count. The text after the prefix is cut before
    // "THEN" and trimmed, so "Action replaceWithPattern: X THEN Action setOctave: 1" yields "X".
    for (const auto& line : juce::StringArray::fromLines (patch.script))
        if (line.startsWith (action))
            drawn.add (line.substring (action.length()).upToFirstOccurrenceOf ("THEN", false, false).trim());

    return drawn;
}

// Builds one "String for collection" line per string, joined by newlines, so a whole collection
// can be passed as a single element of lines().
juce::String collectionLines (const juce::String& name, const juce::StringArray& strings)
{
    juce::StringArray lines;

    for (const auto& s : strings)
        lines.add ("String for collection: " + name + ", " + s);

    return lines.joinIntoString ("\n");
}

// A three-string collection shared by the draw tests, small enough that four copies force a
// refill.
const juce::StringArray xyz { "X", "Y", "Z" };
}

class CollectionScript : public LibraryFixture
{
};

//==============================================================================
// Reading the lines

TEST_F (CollectionScript, TheLastLineClosesATemplateOnlyWhenItIsRead)
{
    // The expected counts show that a template without a separator is made only when its last line
    // has no line break after it. They also show that PAUSE_READING to the end drops the template,
    // that "Page 1:" is required, and that the page header is matched in any case.
    struct Case { const char* name; juce::String text; int presets; };
    const Case cases[] = {
        { "no line break at the end", "Name: A\nPage 1:\nx", 1 },
        { "a line break at the end", "Name: A\nPage 1:\nx\n", 0 },
        { "a separator after the break", "Name: A\nPage 1:\nx\n---", 1 },
        { "Windows line ends", "Name: A\r\nPage 1:\r\nx", 1 },
        { "paused to the end", "Name: A\nPage 1:\nx\nPAUSE_READING\n---", 0 },
        { "no page 1", "Name: A\nPage 2:\nx\n---", 0 },
        { "page 1 in any case", "Name: A\nPAGE 1:\nx\n---", 1 },
    };

    // Every case reloads into the same fixture, so each count covers only that case's text.
    for (const auto& c : cases)
    {
        load (c.text);
        EXPECT_EQ (gen().patchModels.size(), c.presets) << c.name;
    }
}

TEST_F (CollectionScript, ADroppedTemplateStillLeavesItsDefaultsMacrosCollectionsAndActions)
{
    load (lines ({ "Name: Dropped",
                   "Default Velocity: fixed 80",
                   "DEFINE Soft: fixed 60",
                   collectionLines ("G", { "X", "Y" }),
                   "Action replaceWithRandomPatternFrom: G, 1",
                   "---",
                   "Name: Kept",
                   "Page 1:",
                   "Velocity: Soft",
                   "Action replaceWithRandomPatternFrom: G, 2",
                   "---" }));

    ASSERT_EQ (names(), juce::StringArray ({ "Kept" }));
    // "Kept" has no Velocity line of its own. The default set inside the dropped template must
    // therefore still reach it, and the macro Soft must still expand to fixed 60.
    const auto& kept = *gen().patchModels[0];
    EXPECT_TRUE (kept.script.contains ("Page 1:\nVelocity: fixed 80\n")) << kept.script;
    EXPECT_TRUE (kept.script.contains ("\nVelocity: fixed 60\n")) << kept.script;
    EXPECT_EQ (gen().collections["G"], juce::StringArray ({ "X", "Y" }));
    // The dropped template's action draws first, so the kept one gets the other string.
    const auto first = ruleDraws (1, 1, { "X", "Y" })[0];
    EXPECT_EQ (drawnIn (kept), juce::StringArray ({ first == "X" ? "Y" : "X" }));
}

TEST_F (CollectionScript, MacrosApplyFromTheNextLineOnLongestNameFirst)
{
    // The longer name is defined first (a macro applies to later DEFINE lines as well).
    load (lines ({ "Name: M", "DEFINE VEL_SOFT: fixed 40", "DEFINE VEL: fixed 90", "Page 1:", "Velocity: VEL_SOFT", "Other: VEL" }));

    // VEL_SOFT is defined first, so the later line "DEFINE VEL: fixed 90" is not rewritten by it.
    // "Velocity: VEL_SOFT" must expand the longer name, not VEL followed by "_SOFT".
    ASSERT_EQ (gen().patchModels.size(), 1);
    const auto& script = gen().patchModels[0]->script;
    EXPECT_TRUE (script.contains ("\nVelocity: fixed 40\n")) << script;
    EXPECT_TRUE (script.contains ("\nOther: fixed 90\n")) << script;
    EXPECT_TRUE (script.contains ("\nDEFINE VEL_SOFT: fixed 40\n")) << script;   // the macro line stays template text
}

TEST_F (CollectionScript, DefaultsChangeTheLinesOfLaterPagesAndHeaders)
{
    // "Before" comes ahead of the Default lines, so it must keep the built-in values, fixed 100
    // and simple. The three templates after them pick up fixed 80 and loop unless they set Type
    // themselves.
    load (lines ({ "Name: Before",
                   "Page 1:",
                   "---",
                   "Default Velocity: fixed 80",
                   "Default Type: loop",
                   "---",
                   "Name: After",
                   "Page 1:",
                   "---",
                   "Name: Own",
                   "Type: arp",
                   "PresetType: x",
                   "Page 1:",
                   "---",
                   "Name: Preset type only",
                   "PresetType: y",
                   "Page 1:",
                   "---" }));

    struct Case { const char* name; const char* velocityLine; const char* type; int typeLines; };
    const Case cases[] = {
        { "Before", "Velocity: fixed 100", "simple", 1 },
        { "After", "Velocity: fixed 80", "loop", 1 },
        { "Own", "Velocity: fixed 80", "arp", 1 },
        // "PresetType:" holds "Type:": no default line is added, the variable keeps its default
        { "Preset type only", "Velocity: fixed 80", "simple", 0 },
    };

    for (const auto& c : cases)
    {
        const auto* patch = find (c.name);
        ASSERT_NE (patch, nullptr) << c.name;
        EXPECT_TRUE (patch->script.contains (juce::String ("\n") + c.velocityLine + "\n")) << c.name << "\n" << patch->script;
        EXPECT_EQ (patch->getVariableFromScript ("Type"), c.type) << c.name;
        int typeLines = 0;

        // Counts lines that start with "Type:". A "PresetType:" line does not count, so the last
        // case expects zero, which shows no default Type line was added.
        for (const auto& line : juce::StringArray::fromLines (patch->script))
            typeLines += line.startsWith ("Type:") ? 1 : 0;

        EXPECT_EQ (typeLines, c.typeLines) << c.name << "\n" << patch->script;
    }
}

TEST_F (CollectionScript, AMissingHeaderGetsItsDefaultLineInFront)
{
    // A script with no Name line still yields a preset. The expected result is the name "patch",
    // an empty Tags header put in front, and the package "General Collection".
    load (lines ({ "Page 1:", "x" }));

    ASSERT_EQ (names(), juce::StringArray ({ "patch" }));
    const auto& patch = *gen().patchModels[0];
    EXPECT_TRUE (patch.script.startsWith ("Name: patch\nTags: \n")) << patch.script;
    EXPECT_EQ (patch.getParentPackage(), "General Collection");
    EXPECT_EQ (patch.pages.size(), 1);
}

TEST_F (CollectionScript, SpawnLinesSetHowManyPresetsATemplateMakes)
{
    // Non-numeric, negative and zero counts make no preset. Very large counts are clamped to
    // maxSpawnCount. "Spawn collection" makes one preset per string (five for Bass), a missing
    // collection falls back to one preset, and it does not override an earlier "Spawn loop: 2".
    struct Case { const char* spawn; int presets; };
    const Case cases[] = {
        { "Spawn loop: 3", 3 },
        { "Spawn loop: x", 0 },
        { "Spawn loop: -2", 0 },
        { "Spawn loop: 0", 0 },
        { "Spawn loop: 5000", CollectionScriptReader::maxSpawnCount },
        { "Spawn loop: 99999999999", CollectionScriptReader::maxSpawnCount },
        { "Spawn collection: Bass", 5 },
        { "Spawn collection: Missing", 1 },
        { "Spawn loop: 2\nSpawn collection: Missing", 2 },
    };

    for (const auto& c : cases)
    {
        // Bass is defined in its own block before the separator in every load, so "Spawn
        // collection: Bass" can find it.
        load (lines ({ collectionLines ("Bass", { "a", "b", "c", "d", "e" }), "---", "Name: S", c.spawn, "Page 1:", "x", "---" }));
        EXPECT_EQ (gen().patchModels.size(), c.presets) << c.spawn;
    }
}

TEST_F (CollectionScript, CommentsEndTheLineText)
{
    // A whole-line comment leaves an empty line behind. A trailing comment is cut, but the space
    // before "//" stays, hence "Pitch: 2 \n".
    load (lines ({ "Name: C", "// a comment line", "Page 1:", "Pitch: 2 // raise" }));

    ASSERT_EQ (gen().patchModels.size(), 1);
    const auto& script = gen().patchModels[0]->script;
    EXPECT_TRUE (script.contains ("Name: C\n\nPage 1:")) << script;
    EXPECT_TRUE (script.endsWith ("\nPitch: 2 \n")) << script;
}

TEST_F (CollectionScript, LinesBetweenPauseAndRestartHaveNoEffect)
{
    // Everything from PAUSE_READING to RESTART_READING is ignored, including the separator, "Name:
    // B" and the collection line. As a result "kept line" ends up in template A.
    load (lines ({ "Name: A",
                   "Page 1:",
                   "PAUSE_READING",
                   "String for collection: G, hidden",
                   "---",
                   "Name: B",
                   "RESTART_READING",
                   "kept line",
                   "---" }));

    ASSERT_EQ (names(), juce::StringArray ({ "A" }));
    EXPECT_TRUE (gen().patchModels[0]->script.endsWith ("\nkept line\n"));
    EXPECT_FALSE (gen().patchModels[0]->script.contains ("Name: B"));
    EXPECT_FALSE (gen().collections.contains ("G"));
}

TEST_F (CollectionScript, CollectionLinesAddStringsAndWholeCollections)
{
    // Duplicate strings are kept. "Collection for collection" appends the strings the named
    // collection holds at that point, and a missing source adds nothing. An empty string after the
    // comma is stored as one empty entry.
    load (lines ({ "String for collection: Bass, A",
                   "String for collection: Bass, A",
                   "String for collection: Lead, L1",
                   "Collection for collection: All, Bass",
                   "Collection for collection: All, Lead",
                   "Collection for collection: All, Missing",
                   "String for collection: Empty, " }));

    EXPECT_EQ (gen().collections["Bass"], juce::StringArray ({ "A", "A" }));
    EXPECT_EQ (gen().collections["All"], juce::StringArray ({ "A", "A", "L1" }));
    EXPECT_EQ (gen().collections["Empty"], juce::StringArray ({ "" }));
    // Page scripts see the collections too.
    const auto* published = gen().patternCollections->find ("All");
    ASSERT_NE (published, nullptr);
    EXPECT_EQ (*published, juce::StringArray ({ "A", "A", "L1" }));
}

TEST_F (CollectionScript, DeveloperModeRecordsTheLinesOfEachCollectionString)
{
    const auto text = lines ({ "Name: D", "x", "String for collection: G, pat", "a", "b", "c", "d", "e",
                               "String for collection: H, pat", "String for collection: G, other" });

    for (const bool developer : { false, true })
    {
        plugin->devMode = developer;
        // The map is cleared before each run so the check sees only what that load recorded.
        gen().collectionStringLines.clear();
        load (text);

        EXPECT_EQ (gen().collectionStringLines["pat"], developer ? "3, 9" : "") << developer;
        EXPECT_EQ (gen().collectionStringLines["other"], developer ? "10" : "") << developer;
        EXPECT_EQ (gen().developerMap->getValue ("pat", {}), developer ? "3, 9" : "") << developer;
    }
}

TEST_F (CollectionScript, TagsForNameReplaceThePresetsTagsAndLockThem)
{
    // The expected stored list shows the text after "=" split on commas, with the items kept
    // untrimmed and the trailing empty item dropped. The preset's tags are the trimmed items.
    const auto text = lines ({ "Tags for name: Soft Keys = keys , soft, ",
                               "Name: Soft Keys",
                               "Tags: own",
                               "Page 1:",
                               "---",
                               "Name: Other",
                               "Tags: own",
                               "Page 1:",
                               "---" });
    load (text);

    EXPECT_EQ (gen().tagsForName["Soft Keys"], juce::StringArray ({ "keys ", " soft" }));
    const auto* keys = find ("Soft Keys");
    ASSERT_NE (keys, nullptr);
    EXPECT_EQ (keys->tags, juce::StringArray ({ "keys", "soft" }));
    EXPECT_FALSE (keys->allowToAddNewTags);
    EXPECT_EQ (find ("Other")->tags, juce::StringArray ({ "own" }));
    EXPECT_TRUE (find ("Other")->allowToAddNewTags);

    // The developer tag run does not store the lines.
    gen().tagsForName.clear();
    // With this variable set to 1, the Tags-for-name line is expected to be ignored, so "Soft
    // Keys" keeps its own tag.
    plugin->variables.setInt ("generateTagsAndWriteThemToFile", 1);
    load (text);
    EXPECT_FALSE (gen().tagsForName.contains ("Soft Keys"));
    EXPECT_EQ (find ("Soft Keys")->tags, juce::StringArray ({ "own" }));
}

//==============================================================================
// Random actions

TEST_F (CollectionScript, CopiesDrawEachStringOnceBeforeThePoolIsFilledAgain)
{
    // Copy counts 1 to 4 cover drawing without repeats and, at four copies, the refill of the
    // three-string pool.
    for (int copies = 1; copies <= 4; ++copies)
    {
        load (lines ({ collectionLines ("G", xyz), "Name: P", "Spawn loop: " + juce::String (copies), "Page 1:",
                       "Action replaceWithRandomPatternFrom: G, 5", "---" }));

        ASSERT_EQ (gen().patchModels.size(), copies);
        juce::StringArray drawn;

        for (const auto* patch : gen().patchModels)   // name order is copy order: P, P 002, ...
        {
            ASSERT_EQ (drawnIn (*patch).size(), 1) << patch->script;
            drawn.add (drawnIn (*patch)[0]);
            EXPECT_FALSE (patch->script.contains ("RandomPatternFrom")) << patch->script;
        }

        // The draws must match the rule copy by copy, seed 5 plus copy index.
        EXPECT_EQ (drawn, ruleDraws (5, copies, xyz)) << copies;

        // From three copies on, the first three picks must be the three distinct strings.
        if (copies >= 3)
        {
            const std::set<juce::String> firstThree { drawn[0], drawn[1], drawn[2] };
            EXPECT_EQ (firstThree.size(), 3u);
        }
    }
}

TEST_F (CollectionScript, TwoActionsOnOneCollectionDrawTwoStringsInOneCopy)
{
    // Both actions use the same seed in the same copy. With only two strings, the second action
    // must still get the other one, whatever the seed.
    for (int seed = 0; seed < 20; ++seed)
    {
        load (lines ({ collectionLines ("G", { "A", "B" }), "Name: T", "Page 1:",
                       "Action replaceWithRandomPatternFrom: G, " + juce::String (seed),
                       "Action replaceWithRandomPatternFrom: G, " + juce::String (seed), "---" }));

        ASSERT_EQ (gen().patchModels.size(), 1);
        const auto drawn = drawnIn (*gen().patchModels[0]);
        ASSERT_EQ (drawn.size(), 2);
        EXPECT_NE (drawn[0], drawn[1]) << seed;
    }
}

TEST_F (CollectionScript, SpawnCollectionGivesEachStringToOnePreset)
{
    // "Spawn collection: G" makes three copies. Drawing without repeats then hands each string of
    // G to exactly one of them, and each action is rewritten as replaceMultiStringSlotWithString.
    load (lines ({ collectionLines ("G", xyz), "Name: Each", "Spawn collection: G", "Page 1:",
                   "Action replaceMultiStringSlotWithRandomStringFrom: G, 11", "---" }));

    ASSERT_EQ (gen().patchModels.size(), 3);
    std::set<juce::String> drawn;

    for (const auto* patch : gen().patchModels)
    {
        const auto strings = drawnIn (*patch, "Action replaceMultiStringSlotWithString: ");
        ASSERT_EQ (strings.size(), 1) << patch->script;
        drawn.insert (strings[0]);
    }

    EXPECT_EQ (drawn, (std::set<juce::String> { "X", "Y", "Z" }));
}

TEST_F (CollectionScript, AnActionWithoutItsCollectionLeavesOnlyItsThenPart)
{
    // With the collection missing, an action without THEN disappears completely. An action with
    // THEN keeps only the text from THEN onward.
    load (lines ({ "Name: Missing", "Page 1:", "Action replaceWithRandomPatternFrom: Nowhere, 3",
                   "Action replaceWithRandomPatternFrom: Nowhere, 4 THEN Action setOctave: 1", "---" }));

    ASSERT_EQ (gen().patchModels.size(), 1);
    const auto& script = gen().patchModels[0]->script;
    EXPECT_FALSE (script.contains ("Nowhere")) << script;
    EXPECT_TRUE (script.contains ("\nTHEN Action setOctave: 1\n")) << script;
}

// The resolved action takes the place of the whole line, so the statements after "THEN"
// are there once.
TEST_F (CollectionScript, TheThenPartOfAResolvedActionIsKeptOnce)
{
    load (lines ({ collectionLines ("G", xyz), "Name: Then", "Page 1:",
                   "Action replaceWithRandomPatternFrom: G, 5 THEN Action setOctave: 1 // up", "---" }));

    ASSERT_EQ (gen().patchModels.size(), 1);
    const auto& script = gen().patchModels[0]->script;
    // The drawn string is followed directly by "THEN", and the trailing comment leaves a space
    // before the line break.
    const auto expected = "\nAction replaceWithPattern: " + ruleDraws (5, 1, xyz)[0] + "THEN Action setOctave: 1 \n";
    EXPECT_TRUE (script.contains (expected)) << script;
    // Equal first and last indices mean "THEN" appears exactly once in the script.
    EXPECT_EQ (script.indexOf ("THEN"), script.lastIndexOf ("THEN")) << script;
}

TEST_F (CollectionScript, ActionsOfEarlierTemplatesDrawFirstEvenFromSkippedOnes)
{
    // The first run puts an empty line where the second puts SkipPreset. The draws are expected to
    // be the same in both runs.
    for (const auto* skip : { "", "SkipPreset" })
    {
        load (lines ({ collectionLines ("G", xyz),
                       "Name: First", skip, "Page 1:",
                       "Action replaceWithRandomPatternFrom: G, 7",
                       "Action replaceWithRandomPatternFrom: G, 8",
                       "---",
                       "Name: Second", "Page 1:",
                       "Action replaceWithRandomPatternFrom: G, 9",
                       "---" }));

        // The first template's draws, by the rule: two strings of the same pool.
        auto pool = xyz;
        // First's two actions draw from one shared pool: seed 7 from three strings, then seed 8
        // from the two that remain. Second's seed-9 action gets the single leftover string whether
        // or not First is skipped.
        const auto first = pool[ruleIndex (7, 0, 3)];
        pool.removeString (first);
        const auto second = pool[ruleIndex (8, 0, 2)];
        pool.removeString (second);

        // The empty skip text is what marks the run in which "First" is kept.
        const bool skipped = juce::String (skip).isNotEmpty();
        EXPECT_EQ (names(), skipped ? juce::StringArray ({ "Second" }) : juce::StringArray ({ "First", "Second" }));

        if (! skipped)
            EXPECT_EQ (drawnIn (*find ("First")), juce::StringArray (first, second));

        ASSERT_NE (find ("Second"), nullptr);
        EXPECT_EQ (drawnIn (*find ("Second")), pool) << skip;
    }
}

// Each action is found at the start of its own line: the action of line 1 does not take
// the text of the same action on line 11.
TEST_F (CollectionScript, AnActionIsResolvedOnlyOnItsOwnLine)
{
    load (lines ({ "Name: One",                                   // 0
                   "Action replaceWithRandomPatternFrom: G, 5",   // 1
                   "Page 1:",                                     // 2
                   "---",                                         // 3
                   collectionLines ("G", xyz),                    // 4 - 6
                   "a", "b", "c",                                 // 7 - 9
                   "Page 1:",                                     // 10
                   "Action replaceWithRandomPatternFrom: G, 5",   // 11
                   "Name: Eleven",                                // 12
                   "---" }));

    const auto* eleven = find ("Eleven");
    ASSERT_NE (eleven, nullptr);
    EXPECT_FALSE (eleven->script.contains ("1Action")) << eleven->script;
    // Line 1's action draws first (it found G missing in its own template, but G exists now).
    auto pool = xyz;
    pool.remove (ruleIndex (5, 0, 3));
    EXPECT_EQ (drawnIn (*eleven), juce::StringArray ({ pool[ruleIndex (5, 0, 2)] })) << eleven->script;
}

TEST_F (CollectionScript, TheSeedAndTheCopyNumberAddAsWrappingIntegers)
{
    juce::StringArray strings;

    for (int i = 0; i < 16; ++i)
        strings.add ("S" + juce::String (i));

    const int maxSeed = std::numeric_limits<int>::max();
    // In copy 3 the wrapped seed draws otherwise than a widened sum would (checked here, or
    // the test could not tell them apart).
    juce::Random widened ((juce::int64) maxSeed + 3);
    // Seeding with the widened sum 2147483650 must pick a different index than the wrapped sum.
    // Otherwise the loop below could pass even if the reader did not wrap.
    ASSERT_NE (std::abs (widened.nextInt()) % 13, ruleIndex (maxSeed, 3, 13));

    // "99999999999" is expected to be limited to 2147483647, so both seed texts must give the same
    // draws.
    for (const auto* seedText : { "2147483647", "99999999999" })   // the second is limited to the int range
    {
        // Sixteen strings and four copies mean the pool never refills, so every copy's pick
        // depends only on the wrapped seed.
        load (lines ({ collectionLines ("G", strings), "Name: W", "Spawn loop: 4", "Page 1:",
                       juce::String ("Action replaceWithRandomPatternFrom: G, ") + seedText, "---" }));

        ASSERT_EQ (gen().patchModels.size(), 4);
        juce::StringArray drawn;

        for (const auto* patch : gen().patchModels)
            drawn.addArray (drawnIn (*patch));

        EXPECT_EQ (drawn, ruleDraws (maxSeed, 4, strings)) << seedText;
    }
}

//==============================================================================
// Making the presets

TEST_F (CollectionScript, GeneralNamesAreListedOnceInTheGeneralPackage)
{
    const auto text = lines ({ "Name: simple chords", "Package: Pads", "Page 1:", "---",
                               "Name: simple chords", "Package: Keys", "Page 1:", "---",
                               "Name: Warm", "Package: Pads", "Page 1:", "---" });

    // Without the Alverine identity, the repeated general name "simple chords" is listed once,
    // under "General Collection". With the identity, both copies stay in their own packages and
    // the second is numbered "002".
    struct Case { bool alverine; juce::StringArray names; juce::StringArray packages; };
    const Case cases[] = {
        { false, { "Warm", "simple chords" }, { "Pads", "General Collection" } },
        { true, { "Warm", "simple chords", "simple chords 002" }, { "Pads", "Pads", "Keys" } },
    };

    for (const auto& c : cases)
    {
        // The flag is set before each load so that the load sees the case's identity.
        plugin->isAlverineIdentity = c.alverine;
        load (text);

        EXPECT_EQ (names(), c.names) << c.alverine;
        juce::StringArray packages;

        for (const auto* patch : gen().patchModels)
            packages.add (patch->getParentPackage());

        EXPECT_EQ (packages, c.packages) << c.alverine;
    }
}

TEST_F (CollectionScript, TheTestPresetIsListedOnlyInDeveloperMode)
{
    for (const bool developer : { false, true })
    {
        plugin->devMode = developer;
        // "aaaa_test" must appear only in developer mode. The expected order puts it after "Real",
        // matching the case-sensitive sort.
        load (lines ({ "Name: aaaa_test", "Page 1:", "---", "Name: Real", "Page 1:", "---" }));
        EXPECT_EQ (names(), developer ? juce::StringArray ({ "Real", "aaaa_test" }) : juce::StringArray ({ "Real" }));
    }
}

TEST_F (CollectionScript, PresetsAreNamedUniquelyAndSortedByName)
{
    // The expected order puts uppercase names before "b", and the spawned copy becomes "Bass 002".
    // The final template has no separator and no trailing break, so it is still made.
    load (lines ({ "Name: b", "Page 1:", "---", "Name: Bass", "Spawn loop: 2", "Page 1:", "---", "Name: A", "Page 1:" }));

    EXPECT_EQ (names(), juce::StringArray ({ "A", "Bass", "Bass 002", "b" }));

    // A reload numbers from the start again.
    load (lines ({ "Name: Bass", "Spawn loop: 2", "Page 1:" }));
    // After the reload only the new presets exist, and numbering starts again at "Bass 002".
    EXPECT_EQ (names(), juce::StringArray ({ "Bass", "Bass 002" }));
}

//==============================================================================
// Bounds

TEST_F (CollectionScript, AMacroThatWouldMakeALineTooLongIsNotApplied)
{
    // big has 1000 characters. manyTimes holds maxLineLength / 1000 + 1 copies of "BIG ", so
    // expanding every copy would exceed maxLineLength.
    const auto big = juce::String::repeatedString ("x", 1000);
    const auto manyTimes = juce::String::repeatedString ("BIG ", CollectionScriptReader::maxLineLength / 1000 + 1);
    load (lines ({ "Name: Macro", "DEFINE BIG: " + big, "Page 1:", "Few: BIG BIG", "Many: " + manyTimes }));

    ASSERT_EQ (gen().patchModels.size(), 1);
    const auto& script = gen().patchModels[0]->script;
    EXPECT_TRUE (script.contains ("\nFew: " + big + " " + big + "\n"));
    // The "Many" line is expected unexpanded, apart from its trailing space.
    EXPECT_TRUE (script.contains ("\nMany: " + manyTimes.trimEnd() + "\n"));
}

TEST_F (CollectionScript, ATemplateBeyondItsLimitMakesNoPresetButItsLinesCount)
{
    // Each line is 1006 characters long, and maxTemplateLength / 1000 + 1 of them push "Huge" past
    // maxTemplateLength.
    const auto line = "Info: " + juce::String::repeatedString ("y", 1000);
    juce::StringArray text { "Name: Huge", "Page 1:" };

    for (int i = 0; i <= CollectionScriptReader::maxTemplateLength / 1000; ++i)
        text.add (line);

    // The collection line sits after the oversized lines but inside the same template. It must
    // still register, and "Small" after the separator must still be made.
    text.addArray ({ "String for collection: G, late", "---", "Name: Small", "Page 1:", "---" });
    load (text.joinIntoString ("\n"));

    EXPECT_EQ (names(), juce::StringArray ({ "Small" }));
    EXPECT_EQ (gen().collections["G"], juce::StringArray ({ "late" }));
}
