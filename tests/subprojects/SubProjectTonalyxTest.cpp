// The chord-row sub-project: its parameters, effects, concept rows and page generation,
// on the small concept files of tests/data/concepts.
#include "subprojects/SubProjectTestSupport.h"

#include <set>

#include "subprojects/ConceptFiles.h"

using subtest::activePatterns;
using subtest::notesIn;
using subtest::stepsOf;
using subtest::velocitiesOf;
using testenv::MessageRecorder;

namespace
{
// Each test gets its own model built for the "Tonalyx" config. Members are built in declaration
// order and destroyed in reverse, so the guard points the concept lookup at the test data before
// the model exists and restores the old root only after the model is gone.
struct SubProjectTonalyxPage : ::testing::Test
{
    // Must stay declared before the model, because the model's sub-project fills its concept lists
    // and generates its pages while the model is built.
    subtest::ConceptRootGuard guard;
    PluginModel model { BuildConfig { "Tonalyx", "1" } };
    // Taken from the model's own sub-project, so the tests drive the instance that generates into
    // the model's pages.
    SubProjectTonalyx& sub = *dynamic_cast<SubProjectTonalyx*> (model.subProject.get());
    PageModel& page = *model.pages[0];

    // Both overloads pass false as the last argument, unlike the regeneration tests that pass true
    // and then wait for the timer's verdict. Tests using these helpers call generate() themselves
    // to see the effect.
    static void set (SubProjectParameterString& p, const juce::String& value) { p.setValue (value, -1, false); }
    static void set (SubProjectParameterDouble& p, double value) { p.setValue (value, -1, false); }

    // Active patterns as "inputSource:steps".
    juce::StringArray describe() const
    {
        juce::StringArray result;
        // Input source 0 marks a pattern that starts a group (a chord pattern, or the first melody
        // row when there are no chords), and -1 marks a melody pattern that follows it.
        for (auto* p : activePatterns (page))
            result.add (juce::String (p->inputSource) + ":" + stepsOf (*p));
        return result;
    }

    // The seed takes the same path as one stored in a saved page: the page's element is read, its
    // rndSeed is replaced, and the whole element is applied back to page 0.
    void useSeed (int seed)
    {
        auto xml = sub.getXmlForPage (0);
        xml->setAttribute ("rndSeed", seed);
        ASSERT_TRUE (sub.setFromXml (*xml, 0));
    }
};
}

//==============================================================================
TEST_F (SubProjectTonalyxPage, DefaultParametersGeneratePageZeroFromTheConcept)
{
    // "04s beat": 0 (0.5) | - | 1 (0.25) | - | # | # | 2 (0.5) | -  -> the loudest note goes to
    // full velocity, the second stop of the run is left out, Repeat "On" gives 0.
    for (auto* p : model.pages)
    {
        // The model generated every page with the default concept while it was built, so each page
        // is marked and holds the same single pattern.
        ASSERT_TRUE (p->subProjectGeneratedDataBefore);
        const auto patterns = activePatterns (*p);
        ASSERT_EQ (patterns.size(), 1) << p->index;
        EXPECT_EQ (stepsOf (*patterns[0]), "0|-|1|-|#|-|2|-");
        // The concept's velocities 0.5, 0.25 and 0.5 are scaled by 1 / 0.5 = 2, giving 1.0, 0.5
        // and 1.0.
        EXPECT_EQ (velocitiesOf (*patterns[0]), juce::Array<double> ({ 1.0, 0.5, 1.0 }));
        EXPECT_EQ (patterns[0]->repeat, 0);
        // These are the values at the row's default channel and speed 1x; the speed cases below
        // show 2x halving the length to 12 and 0.5x doubling it to 48.
        EXPECT_EQ (patterns[0]->channel, 1);
        EXPECT_EQ (patterns[0]->noteLength, 24);
        EXPECT_EQ (patterns[0]->inputSource, 0);
        // 1 comes from the default mode "Restart on chord change"; "Keep on running" gives 2.
        EXPECT_EQ (p->patternTriggerType, 1);
        EXPECT_EQ (p->arpType, 0);
        // This is the same value getChecksumForParameters gives for the fresh parameters, so each
        // page counts as generated from exactly its current parameters.
        EXPECT_EQ (sub.getLastGenerateChecksum (p->index), "f2ae2678af61106beb7daaac35dc37b9");
    }

    EXPECT_EQ (subtest::patternInSlot (page, 0), activePatterns (page)[0]);
    // Edit states read "concept|editable" or "concept|noneditable", and an input-transform button
    // without a transformation reads "clickable".
    EXPECT_EQ (sub.chords.edit.getValue (-1), "04s beat|editable");
    EXPECT_EQ (sub.top.edit.getValue (-1), "Nothing|noneditable");
    EXPECT_EQ (sub.chords.inputTransform.getValue (-1), "clickable");
}

TEST_F (SubProjectTonalyxPage, ParametersOfAFreshPage)
{
    EXPECT_EQ (sub.getProjectName(), "Tonalyx");
    EXPECT_EQ (sub.preferredEditorWidth, 900);
    EXPECT_EQ (sub.preferredEditorHeight, 510);
    // 63 = 4 rows × 14 row parameters + 7 page-wide ones, checked key by key below.
    ASSERT_EQ (sub.parameters.size(), 63);

    const char* rowSuffixes[] = { "Pattern", "Velocity", "Octave", "Repeat", "Speed", "Solo", "Mute", "Channel",
                                  "Fx1", "Fx2", "OwnPattern", "Edit", "InputTransformData", "InputTransform" };
    // One running index is shared by both loops, so the page-wide keys must follow directly after
    // the 56 row keys.
    int i = 0;
    for (const char* row : { "top", "chords", "bottom", "extra" })
        for (const char* suffix : rowSuffixes)
            EXPECT_EQ (sub.parameters[i++]->key, juce::String (row) + suffix);
    for (const char* key : { "operationMode", "arpMode", "tripletize", "globalInputTransformData",
                             "globalInputTransform", "fx1", "fx2" })
        EXPECT_EQ (sub.parameters[i++]->key, juce::String (key));

    // At defaults each row contributes five entries and the page contributes two. Solo, Mute,
    // Channel, the effects and arpMode are not listed while at their defaults, and entries keep
    // the parameter order.
    EXPECT_EQ (sub.getChecksumText (-1),
               "topPattern: Nothing; topVelocity: 1; topOctave: 0; topRepeat: On; topSpeed: 1x; "
               "chordsPattern: 04s beat; chordsVelocity: 1; chordsOctave: 0; chordsRepeat: On; chordsSpeed: 1x; "
               "bottomPattern: Nothing; bottomVelocity: 1; bottomOctave: 0; bottomRepeat: On; bottomSpeed: 1x; "
               "extraPattern: Nothing; extraVelocity: 1; extraOctave: 0; extraRepeat: On; extraSpeed: 1x; "
               "operationMode: Restart on chord change; tripletize: Off; ");
    EXPECT_EQ (sub.getChecksumForParameters (-1), "f2ae2678af61106beb7daaac35dc37b9");

    // Solo enters the checksum while it differs from its default.
    set (sub.top.solo, "On");
    // The inserted entry sits right after topSpeed, in parameter order, not at the end.
    EXPECT_TRUE (sub.getChecksumText (-1).contains ("topSpeed: 1x; topSolo: On; chordsPattern"));
    set (sub.top.solo, "Off");
    // Back at its default the entry drops out and the checksum returns to the fresh value, so
    // switching a value there and back counts as no change.
    EXPECT_EQ (sub.getChecksumForParameters (-1), "f2ae2678af61106beb7daaac35dc37b9");

    for (auto* p : sub.parameters)
    {
        // OwnPattern also ends in "Pattern", hence the second test; only the four concept choices
        // qualify.
        const bool isPattern = p->key.endsWith ("Pattern") && ! p->key.endsWith ("OwnPattern");
        // Only a concept choice draws a new seed when changed. Every other parameter resets on a
        // caption click, and exactly the stateComponent parameters stay out of the checksum.
        EXPECT_EQ (p->newSeedOnValueChange, isPattern) << p->key;
        EXPECT_EQ (p->resetOnCaptionClick, ! isPattern) << p->key;
        EXPECT_EQ (p->excludeFromChecksum, p->getValueType() == "stateComponent") << p->key;
    }

    // Concept lists: "Nothing", then the names of the row's folder.
    EXPECT_EQ (sub.chords.pattern.entries,
               juce::StringArray ({ "Nothing", "04s beat", "Broken", "Empty", "Fast", "Foreign", "Four ticks",
                                    "Newer", "Random groove", "Slow", "Stops", "Two chords" }));
    // Top, bottom and extra offer the same names, read from one shared folder that is also read
    // directly further down. Chords has a folder of its own.
    const juce::StringArray merged { "Nothing", "Bass line", "Extra line", "Top line", "Two groups" };
    EXPECT_EQ (sub.top.pattern.entries, merged);
    EXPECT_EQ (sub.bottom.pattern.entries, merged);
    EXPECT_EQ (sub.extra.pattern.entries, merged);
}

TEST_F (SubProjectTonalyxPage, EmptyConceptFoldersOfferOnlyNothing)
{
    // This folder is never created, so no concept file is found under it.
    const auto emptyRoot = testenv::homeFolder().getChildFile ("no concepts here");
    // Restores the fixture guard's root when it goes out of scope, before the fixture's own guard
    // restores the original root.
    subtest::ConceptRootGuard other (emptyRoot);
    // A separate model is built under the new root so that its lists and its first generation come
    // from the empty folder.
    PluginModel second (BuildConfig { "Tonalyx", "1" });
    auto& s = *dynamic_cast<SubProjectTonalyx*> (second.subProject.get());

    EXPECT_EQ (s.chords.pattern.entries, juce::StringArray ({ "Nothing" }));
    EXPECT_EQ (s.top.pattern.entries, juce::StringArray ({ "Nothing" }));
    // "04s beat" is not there: the page is generated empty.
    EXPECT_TRUE (activePatterns (*second.pages[0]).isEmpty());
    // Page settings such as the trigger type are still written when no pattern is.
    EXPECT_EQ (second.pages[0]->patternTriggerType, 1);
}

TEST (SubProjectTonalyxFx, Lists)
{
    const auto chords = SubProjectTonalyx::getFxList ("chords");
    const auto nonchords = SubProjectTonalyx::getFxList ("nonchords");
    const auto fx = SubProjectTonalyx::getFxList ("fx");

    // chords has three more entries than nonchords, namely the MultiPlay effects. 69 fits this
    // layout: 2 leading entries, "Pick only one melody row", a separator, the 32 remaining effects
    // (37 − 2 − 3), another separator, and the same 32 prefixed with "Non-chords: ".
    EXPECT_EQ (chords.size(), 37);
    EXPECT_EQ (nonchords.size(), 34);
    EXPECT_EQ (fx.size(), 69);
    EXPECT_EQ (SubProjectTonalyx::getFxList ("other"), juce::StringArray ({ "Nothing", "--------" }));

    EXPECT_EQ (chords[2], "Add notes (S)");
    // The three MultiPlay entries take indices 7 to 9 of the chords list.
    EXPECT_EQ (chords[7], "Make it MultiPlay (play once)");
    EXPECT_EQ (chords[9], "Make it MultiPlay (repeat forever)");
    EXPECT_EQ (chords[10], "Pattern length * 2");
    EXPECT_EQ (chords[36], "Remove notes (XXL)");
    EXPECT_FALSE (nonchords.joinIntoString ("/").contains ("MultiPlay"));
    // The same entry sits three places earlier in nonchords, where the three MultiPlay entries are
    // absent.
    EXPECT_EQ (nonchords[7], "Pattern length * 2");

    EXPECT_EQ (fx[2], "Pick only one melody row");
    EXPECT_EQ (fx[3], "--------");
    EXPECT_EQ (fx[4], "Add notes (S)");
    EXPECT_EQ (fx[36], "--------");
    EXPECT_EQ (fx[37], "Non-chords: Add notes (S)");
    EXPECT_EQ (fx[68], "Non-chords: Remove notes (XXL)");
}

TEST_F (SubProjectTonalyxPage, OctaveShiftForRows)
{
    // Only "+3" to "-3" are read. "+4" lies outside that list and "up" is not a number; both give
    // 0, not a clamped value.
    const std::pair<const char*, int> texts[] = { { "+3", 3 }, { "+2", 2 }, { "+1", 1 }, { "0", 0 },
                                                  { "-1", -1 }, { "-2", -2 }, { "-3", -3 }, { "+4", 0 }, { "up", 0 } };
    for (const auto& [text, shift] : texts)
    {
        set (sub.bottom.octave, text);
        EXPECT_EQ (sub.getOctaveShiftForRow ("bottom"), shift) << text;
    }

    set (sub.top.octave, "+2");
    EXPECT_EQ (sub.getOctaveShiftForRow ("top"), 2);
    // The row name is matched exactly, so "Top" finds no row. "chords" gives 0 because its octave
    // is still at its default.
    EXPECT_EQ (sub.getOctaveShiftForRow ("Top"), 0);
    EXPECT_EQ (sub.getOctaveShiftForRow ("chords"), 0);
}

//==============================================================================
// Rows and groups

TEST_F (SubProjectTonalyxPage, WithoutChordsTheFirstMelodyRowStartsTheOnlyGroup)
{
    set (sub.chords.pattern, "Nothing");
    set (sub.top.pattern, "Top line");
    set (sub.bottom.pattern, "Bass line");
    set (sub.extra.pattern, "Extra line");
    sub.generate();

    // With no chord pattern the top row's pattern leads the group with input source 0, and bottom
    // and extra follow in row order with -1.
    EXPECT_EQ (describe(), juce::StringArray ({ "0:0|1|2|3", "-1:0|-|0|-", "-1:2|-|-|-" }));
}

TEST_F (SubProjectTonalyxPage, EveryChordPatternGetsAGroupOfEachMelodyRow)
{
    set (sub.chords.pattern, "Two chords");
    set (sub.top.pattern, "Top line");
    set (sub.bottom.pattern, "Bass line");
    sub.generate();

    // "Two chords" holds two chord patterns. Each starts its own group and gets its own copy of
    // the top and bottom patterns, giving 2 × 3 = 6.
    EXPECT_EQ (describe(), juce::StringArray ({ "0:0|-|-|-", "-1:0|1|2|3", "-1:0|-|0|-",
                                                "0:1|-|-|-", "-1:0|1|2|3", "-1:0|-|0|-" }));
}

TEST_F (SubProjectTonalyxPage, AGroupIsCopiedWhole)
{
    set (sub.top.pattern, "Two groups");

    for (int seed : { 1, 2, 3, 4, 5, 6 })
    {
        useSeed (seed);
        sub.generate();
        const auto d = describe();
        // One chord pattern plus the two patterns of one top group.
        ASSERT_EQ (d.size(), 3) << d.joinIntoString (" ");
        // Whichever group the seed picks arrives whole and in order; a mix such as 0 with 3 fails.
        EXPECT_TRUE ((d[1] == "-1:0|-" && d[2] == "-1:1|-") || (d[1] == "-1:2|-" && d[2] == "-1:3|-")) << d.joinIntoString (" ");
    }
}

TEST_F (SubProjectTonalyxPage, RepeatValues)
{
    set (sub.top.pattern, "Top line");

    set (sub.chords.repeat, "Off");
    set (sub.top.repeat, "Off");
    sub.generate();
    // "Off" writes -1 and "On" writes 0. Index 0 is the chords pattern and index 1 the top
    // pattern.
    EXPECT_EQ (activePatterns (page)[0]->repeat, -1);
    EXPECT_EQ (activePatterns (page)[1]->repeat, -1);

    set (sub.chords.repeat, "On");
    sub.generate();
    EXPECT_EQ (activePatterns (page)[0]->repeat, 0);
    // Each row's repeat applies to its own patterns only.
    EXPECT_EQ (activePatterns (page)[1]->repeat, -1);
}

TEST_F (SubProjectTonalyxPage, VelocityOfARow)
{
    // The row velocity multiplies the normalised 1.0, 0.5, 1.0, and each product is clamped
    // afterwards. With 5.0 the middle note gives 2.5 and becomes 1.0.
    const std::pair<double, juce::Array<double>> cases[] = {
        { 0.5, { 0.5, 0.25, 0.5 } }, { 1.0, { 1.0, 0.5, 1.0 } }, { 0.0, { 0.0, 0.0, 0.0 } },
        { 5.0, { 1.0, 1.0, 1.0 } }, { -1.0, { 0.0, 0.0, 0.0 } } };   // out of range: clamped to 0 ... 1

    for (const auto& [velocity, expected] : cases)
    {
        set (sub.chords.velocity, velocity);
        sub.generate();
        EXPECT_EQ (velocitiesOf (*activePatterns (page)[0]), expected) << velocity;
    }
}

TEST_F (SubProjectTonalyxPage, OctaveAndSpeedOfARow)
{
    struct Case { const char* concept; const char* octave; const char* speed; int octShift; int noteLength; };
    // The octave shift is the concept's own shift plus the row's, kept within -4 to 4. The note
    // length is the concept's length scaled by the speed, rounded down and limited to 384.
    const Case cases[] = {
        { "Slow", "+2", "1x", 4, 240 },     // 3 + 2, clamped to 4
        { "Slow", "-1", "0.5x", 2, 384 },   // 240 x 2 = 480, limited to 384
        { "Fast", "-3", "2x", -4, 2 },      // -2 - 3 clamped; 5 x 0.5 = 2.5 -> 2
        { "Four ticks", "0", "2x", 0, 2 },
        { "04s beat", "+1", "2x", 1, 12 },
        { "04s beat", "0", "0.5x", 0, 48 },
        { "04s beat", "nonsense", "3x", 0, 24 } };

    // An unknown octave text gives 0, and an unknown speed such as "3x" leaves the 1x length.
    for (const auto& c : cases)
    {
        set (sub.chords.pattern, c.concept);
        set (sub.chords.octave, c.octave);
        set (sub.chords.speed, c.speed);
        sub.generate();
        ASSERT_EQ (activePatterns (page).size(), 1) << c.concept;
        EXPECT_EQ (activePatterns (page)[0]->octShift, c.octShift) << c.concept << " " << c.octave;
        EXPECT_EQ (activePatterns (page)[0]->noteLength, c.noteLength) << c.concept << " " << c.speed;
    }
}

TEST_F (SubProjectTonalyxPage, RepeatedStopsAreLeftOut)
{
    set (sub.chords.pattern, "Stops");
    sub.generate();
    // The concept's runs of stops are cut down in the same way as the default concept's two stops
    // in a row.
    EXPECT_EQ (stepsOf (*activePatterns (page)[0]), "#|-|-|0|#|-");
}

TEST_F (SubProjectTonalyxPage, TripletizeTurnsFourStepsIntoThree)
{
    // Step count and note length change by 3/4 and 4/3: 8 steps of 24 become 6 steps of 32, still
    // 192 in all.
    set (sub.tripletize, "On");
    sub.generate();
    const auto* p = activePatterns (page)[0];
    // Each block of four steps keeps its first three here: 0|-|1|- gives 0|-|1 and #|-|2|- gives
    // #|-|2.
    EXPECT_EQ (stepsOf (*p), "0|-|1|#|-|2");
    EXPECT_EQ (p->noteLength, 32);
}

TEST_F (SubProjectTonalyxPage, ModeArpChannelAndInputTransformations)
{
    set (sub.operationMode, "Keep on running");
    set (sub.arpMode, "Octave cycle");
    set (sub.chords.channel, "5");
    set (sub.top.pattern, "Top line");
    set (sub.top.channel, "12");
    sub.generate();

    // Trigger type 2 comes from "Keep on running" and arp type 1 from "Octave cycle"; channels are
    // set per row.
    EXPECT_EQ (page.patternTriggerType, 2);
    EXPECT_EQ (page.arpType, 1);
    EXPECT_EQ (activePatterns (page)[0]->channel, 5);
    EXPECT_EQ (activePatterns (page)[1]->channel, 12);

    // A channel that is not a number (from a page file) gives 0.
    auto xml = sub.getXmlForPage (0);
    // The page element takes the text as it is, and generation then reads "abc" as channel 0.
    xml->setAttribute ("chordsChannel", "abc");
    ASSERT_TRUE (sub.setFromXml (*xml, 0));
    sub.generate();
    EXPECT_EQ (activePatterns (page)[0]->channel, 0);
}

TEST_F (SubProjectTonalyxPage, SoloAndMuteSilenceRows)
{
    set (sub.top.pattern, "Top line");
    set (sub.bottom.pattern, "Bass line");

    set (sub.top.solo, "On");
    sub.generate();
    // Soloing top silences the other rows by turning them into stops. The chords pattern keeps its
    // eight steps, each a stop, while the bottom pattern shrinks to a single stop.
    EXPECT_EQ (describe(), juce::StringArray ({ "0:#|#|#|#|#|#|#|#", "-1:0|1|2|3", "-1:#" }));

    set (sub.top.solo, "Off");
    set (sub.chords.mute, "On");
    sub.generate();
    // Mute silences only its own row.
    EXPECT_EQ (describe(), juce::StringArray ({ "0:#|#|#|#|#|#|#|#", "-1:0|1|2|3", "-1:0|-|0|-" }));
}

TEST_F (SubProjectTonalyxPage, MultiPlayFillsTwelveChordSlots)
{
    // The MultiPlay effect sets the repeat of the copies whatever the row's Repeat says: "repeat
    // forever" gives -2, "no repeat" -1 and "play once" 0.
    struct Case { const char* fx; const char* repeat; int expectedRepeat; };
    const Case cases[] = {
        { "Make it MultiPlay (repeat forever)", "On", -2 }, { "Make it MultiPlay (repeat forever)", "Off", -2 },
        { "Make it MultiPlay (no repeat)", "On", -1 }, { "Make it MultiPlay (play once)", "Off", 0 } };

    for (const auto& c : cases)
    {
        set (sub.chords.fx2, c.fx);
        set (sub.chords.repeat, c.repeat);
        sub.generate();

        const auto patterns = activePatterns (page);
        // The single chord pattern of "04s beat" is copied into 12 slots.
        ASSERT_EQ (patterns.size(), 12) << c.fx;
        for (auto* p : patterns)
        {
            EXPECT_EQ (p->repeat, c.expectedRepeat) << c.fx;
            EXPECT_EQ (p->inputSource, 0);
            EXPECT_EQ (stepsOf (*p), "0|-|1|-|#|-|2|-");
        }
    }

    // Each chord pattern gets its own melody group; the own pattern goes to every copy.
    set (sub.top.pattern, "Top line");
    set (sub.chords.ownPattern, "0|0|0|0");
    sub.chords.edit.setValue ("04s beat|editable", -1, false);   // keeps the own pattern
    sub.generate();
    const auto d = describe();
    // There are 12 chord copies, each followed by its own copy of the top pattern: 12 × 2 = 24.
    ASSERT_EQ (d.size(), 24);
    for (int i = 0; i < 24; i += 2)
    {
        EXPECT_EQ (d[i], "0:0|0|0|0");
        EXPECT_EQ (d[i + 1], "-1:0|1|2|3");
    }

    // Two chord patterns fill 24 slots, three would fill 30 (two-pattern concept here).
    set (sub.top.pattern, "Nothing");
    set (sub.chords.pattern, "Two chords");
    // The top row is cleared, so only chord patterns count: 2 × 12 = 24.
    sub.generate();
    EXPECT_EQ (activePatterns (page).size(), 24);
}

TEST_F (SubProjectTonalyxPage, PickOnlyOneMelodyRow)
{
    set (sub.chords.pattern, "Two chords");
    set (sub.top.pattern, "Top line");
    set (sub.bottom.pattern, "Bass line");
    set (sub.extra.pattern, "Extra line");
    // Page-wide effect: in each group only one melody row keeps sounding, and the others become a
    // single stop.
    set (sub.fx1, "Pick only one melody row");

    std::set<juce::String> soundingInFirstGroup;

    for (int seed : { 123456, 987654321, -42424242, 55555555, 1 << 30, -(1 << 29), 77777777, 31415926 })
    {
        useSeed (seed);
        sub.generate();
        const auto d = describe();
        // Two chord patterns, each followed by top, bottom and extra: 2 × 4 = 8.
        ASSERT_EQ (d.size(), 8) << d.joinIntoString (" ");

        // Group 0 (behind the first chord): exactly one melody row sounds.
        int sounding = 0;
        // Entries 1 to 3 are the top, bottom and extra patterns behind the first chord.
        for (int i = 1; i <= 3; ++i)
            if (d[i] != "-1:#")
            {
                ++sounding;
                soundingInFirstGroup.insert (d[i]);
            }
        EXPECT_EQ (sounding, 1) << d.joinIntoString (" ");

        // Group 1: the bottom row only.
        EXPECT_EQ (d[5], "-1:#");
        EXPECT_EQ (d[6], "-1:0|-|0|-");
        EXPECT_EQ (d[7], "-1:#");
    }

    // Across the eight seeds at least two different rows sounded in the first group, so the pick
    // follows the seed.
    EXPECT_GE (soundingInFirstGroup.size(), 2u);

    // With only the bottom row set every group keeps it.
    set (sub.top.pattern, "Nothing");
    set (sub.extra.pattern, "Nothing");
    sub.generate();
    // With only bottom set there is nothing to choose between, and no row is silenced.
    EXPECT_EQ (describe(), juce::StringArray ({ "0:0|-|-|-", "-1:0|-|0|-", "0:1|-|-|-", "-1:0|-|0|-" }));
}

//==============================================================================
// Effects

TEST_F (SubProjectTonalyxPage, RowAndPageEffects)
{
    set (sub.top.pattern, "Top line");

    // One note of each pattern goes; page-wide "Non-chords: " spares the chords row.
    set (sub.fx2, "Non-chords: Remove notes (S)");
    sub.generate();
    // The chords pattern keeps its 3 notes, while the top pattern loses one of its 4.
    EXPECT_EQ (notesIn (*activePatterns (page)[0]), 3);
    EXPECT_EQ (notesIn (*activePatterns (page)[1]), 3);
    EXPECT_TRUE (activePatterns (page)[1]->steps[0]->isNote);   // bar starts stay

    set (sub.fx2, "Remove notes (S)");
    sub.generate();
    // Without the prefix the effect reaches the chords row too (3 → 2), and the top row again goes
    // from 4 to 3.
    EXPECT_EQ (notesIn (*activePatterns (page)[0]), 2);
    EXPECT_EQ (notesIn (*activePatterns (page)[1]), 3);

    set (sub.fx2, "Nothing");
    set (sub.chords.fx1, "Pattern length * 2");
    set (sub.top.fx2, "Remove note stops");
    sub.generate();
    // Doubling the length repeats the 8 steps once; the top row's effect leaves the chords pattern
    // as it was.
    EXPECT_EQ (stepsOf (*activePatterns (page)[0]), "0|-|1|-|#|-|2|-|0|-|1|-|#|-|2|-");

    // A row effect of the chords list that is not meant for the row does nothing there.
    set (sub.chords.fx1, "Nothing");
    set (sub.top.fx1, "Make it MultiPlay (repeat forever)");
    sub.generate();
    // On the top row the MultiPlay effect makes no copies; the page keeps its two patterns.
    EXPECT_EQ (describe(), juce::StringArray ({ "0:0|-|1|-|#|-|2|-", "-1:0|1|2|3" }));
}

TEST_F (SubProjectTonalyxPage, AddNotesOnEvenSteps)
{
    // Chords are cleared, so the top pattern is the first active one.
    set (sub.chords.pattern, "Nothing");
    set (sub.top.pattern, "Top line");
    sub.top.edit.setValue ("Top line|editable", -1, false);   // keeps the own pattern below
    set (sub.top.ownPattern, "0|-|-|-|1|-|-|-|2|-|-|-|3|-|-|-");

    // No note on an odd step: free = 4 (steps 2, 6, 10, 14), (M) adds max(1, 1.4) = 1.
    set (sub.top.fx1, "Add notes (M)");
    for (int seed : { 3, 4, 5 })
    {
        useSeed (seed);
        sub.generate();
        const auto* p = activePatterns (page)[0];
        // The 4 notes of the own pattern plus the 1 added.
        ASSERT_EQ (notesIn (*p), 5);
        // Whichever free step took the new note, its value stays within the 0 to 3 of the row's
        // notes.
        for (int i : { 2, 6, 10, 14 })
            if (p->steps[i]->isNote)
            {
                EXPECT_GE (p->steps[i]->noteValue, 0);
                EXPECT_LE (p->steps[i]->noteValue, 3);
            }
        for (int i = 1; i < 16; i += 2)
            EXPECT_FALSE (p->steps[i]->isNote) << i;
    }

    // (XXL) adds free = 4 notes, odd steps allowed.
    set (sub.top.fx1, "Add notes (XXL)");
    // This generation uses the last seed set above, 5; the result is 4 + 4 = 8 notes.
    sub.generate();
    EXPECT_EQ (notesIn (*activePatterns (page)[0]), 8);
}

TEST_F (SubProjectTonalyxPage, RandomizeNotesSmallMovesOneNoteUpByOne)
{
    set (sub.chords.fx1, "Randomize notes (S)");
    sub.generate();

    const auto* p = activePatterns (page)[0];
    juce::Array<int> values;
    for (int i = 0; i < p->length; ++i)
        if (p->steps[i]->isNote)
            values.add (p->steps[i]->noteValue);

    ASSERT_EQ (values.size(), 3);
    // Counts the notes whose value differs from 0, 1 and 2 in step order.
    const int moved = (values[0] != 0) + (values[1] != 1) + (values[2] != 2);
    EXPECT_EQ (moved, 1);
    // The sum 0 + 1 + 2 = 3 grows by exactly 1, so the single changed note went up by one.
    EXPECT_EQ (values[0] + values[1] + values[2], 0 + 1 + 2 + 1);
}

//==============================================================================
// Determinism and golden pages

namespace
{
// The page XML as the plug-in saves it, with the sub-project's element for that page.
// writtenIndex: the index written into the page and sub-project elements.
juce::String pageText (PluginModel& model, SubProject& sub, int index, int writtenIndex)
{
    // The page as saved, written with writtenIndex in place of its own index.
    auto xml = model.loadSave->getXmlForPageModel (model.pages[index], writtenIndex, true);
    // getChildByName returns the first match or null, so the loop removes every sub-project
    // element already present.
    while (auto* child = xml->getChildByName ("subProject"))
        xml->removeChildElement (child, true);
    auto element = sub.getXmlForPage (index);
    // The sub-project element carries the same written index, so a page generated in another slot
    // can be compared text for text with page 0.
    element->setAttribute ("index", writtenIndex);
    // The page element takes ownership of the released child.
    xml->addChildElement (element.release());
    return xml->toString();
}

juce::String pageText (PluginModel& model, SubProject& sub, int index)
{
    return pageText (model, sub, index, index);
}

// A case's name doubles as its golden file name; its values are attribute key/value pairs written
// over the defaults.
struct GoldenCase
{
    const char* name;
    int seed;
    std::vector<std::pair<const char*, const char*>> values;
};

const GoldenCase goldenCases[] = {
    { "defaults", 42, {} },
    { "rows-and-effects", 12345,
      { { "chordsPattern", "Two chords" }, { "topPattern", "Top line" }, { "bottomPattern", "Two groups" },
        { "topFx1", "Add notes (L)" }, { "bottomFx2", "Randomize note length: 1 to 4 steps" },
        { "fx1", "Randomize velocity (M)" }, { "bottomOctave", "-2" }, { "topVelocity", "0.7" } } },
    { "multiplay-tripletized", -987654,
      { { "chordsFx1", "Make it MultiPlay (no repeat)" }, { "extraPattern", "Extra line" },
        { "extraFx1", "Randomize notes (XXL)" }, { "tripletize", "On" }, { "chordsSpeed", "2x" },
        { "operationMode", "Keep on running" }, { "extraChannel", "3" } } },
    { "random-variants-pick-one", 2024,
      { { "chordsPattern", "Random groove" }, { "topPattern", "Two groups" }, { "bottomPattern", "Bass line" },
        { "fx2", "Pick only one melody row" }, { "fx1", "Non-chords: Add notes (XXL)" }, { "bottomSolo", "On" },
        { "topSolo", "On" } } } };

// The sub-project's element of page 0 with every parameter at its default, then the
// case's seed and values.
std::unique_ptr<juce::XmlElement> goldenCaseXml (SubProject& sub, const GoldenCase& c)
{
    // Resets page 0 so a case does not inherit the values the previous case in the loop left
    // behind.
    for (auto* p : sub.parameters)
        p->init (0);

    auto xml = sub.getXmlForPage (0);
    xml->setAttribute ("rndSeed", c.seed);
    for (const auto& [key, value] : c.values)
        xml->setAttribute (key, value);
    return xml;
}
}

TEST_F (SubProjectTonalyxPage, SameParametersAndSeedGiveTheSamePage)
{
    for (const auto& c : goldenCases)
    {
        auto xml = goldenCaseXml (sub, c);
        ASSERT_TRUE (sub.setFromXml (*xml, 0));

        // Two generations from one seed must give identical text.
        sub.generate();
        const auto first = pageText (model, sub, 0);
        sub.generate();
        EXPECT_EQ (pageText (model, sub, 0), first) << c.name;

        // Another page with the same values and seed gets the same content.
        ASSERT_TRUE (sub.setFromXml (*xml, 7));
        // With the flag cleared, making page 7 current is what fills it; no generate() call comes
        // before the comparison.
        model.pages[7]->subProjectGeneratedDataBefore = false;
        model.setCurrentPageNumber (7, false);
        // Written with index 0, so only the content is compared with page 0's text.
        EXPECT_EQ (pageText (model, sub, 7, 0), first) << c.name;
        // Back to page 0, where the next case's element is applied.
        model.setCurrentPageNumber (0, false);
    }
}

TEST_F (SubProjectTonalyxPage, GoldenPages)
{
    // Each golden page was recorded once from this generation and checked in; a missing
    // file is written anew (and the test fails so that it gets looked at).
    const auto folder = testenv::dataFolder().getChildFile ("subprojects/golden");

    for (const auto& c : goldenCases)
    {
        auto xml = goldenCaseXml (sub, c);
        ASSERT_TRUE (sub.setFromXml (*xml, 0));
        sub.generate();

        const auto text = pageText (model, sub, 0);
        const auto file = folder.getChildFile (juce::String (c.name) + ".xml");

        // A missing file is written from this run's text and reported as a failure.
        if (! file.existsAsFile())
        {
            folder.createDirectory();
            file.replaceWithText (text);
            ADD_FAILURE() << "recorded " << file.getFullPathName();
            continue;
        }

        // The whole text is compared, so a change in the saved page's attribute order or
        // formatting fails as well.
        EXPECT_EQ (text, file.loadFileAsString()) << c.name;
    }
}

TEST_F (SubProjectTonalyxPage, ANewVariationDrawsAnotherSeed)
{
    // This concept has several variants, so a new seed can change the chords pattern.
    set (sub.chords.pattern, "Random groove");
    std::set<juce::String> variants;
    std::set<int> seeds;

    for (int i = 0; i < 12; ++i)
    {
        sub.generateNewVariation();
        seeds.insert (sub.getSeedForPage (0));
        variants.insert (stepsOf (*activePatterns (page)[0]));
    }

    // At least 11 distinct seeds in 12 draws; one repeat is tolerated.
    EXPECT_GE (seeds.size(), 11u);
    EXPECT_GE (variants.size(), 2u);
    // Each variant is a single note, 1, 2 or 3, on the first of four steps.
    for (const auto& v : variants)
        EXPECT_TRUE (v == "1|-|-|-" || v == "2|-|-|-" || v == "3|-|-|-") << v;

    // A concept of one file always gives that file.
    set (sub.chords.pattern, "04s beat");
    // A concept with one file shows the same steps under every new seed.
    for (int i = 0; i < 3; ++i)
    {
        sub.generateNewVariation();
        EXPECT_EQ (stepsOf (*activePatterns (page)[0]), "0|-|1|-|#|-|2|-");
    }
}

//==============================================================================
// Regeneration

TEST_F (SubProjectTonalyxPage, ABurstOfChangesLeadsToOneGeneration)
{
    // Lets the checks started while the model was built finish, so the recorder created next sees
    // only this test's verdicts.
    subtest::settle (sub);
    MessageRecorder messages (sub);
    const int seed = sub.getSeedForPage (0);

    for (double v : { 0.9, 0.8, 0.7, 0.6, 0.5 })
    {
        // Passing true posts the change, and regeneration waits for the timer instead of running
        // at once.
        sub.chords.velocity.setValue (v, -1, true);
        EXPECT_TRUE (testenv::deliverPostedMessages());   // the whole burst stays far inside the 400 ms
    }
    // Right after the burst the page still shows the first generation.
    EXPECT_EQ (velocitiesOf (*activePatterns (page)[0]), juce::Array<double> ({ 1.0, 0.5, 1.0 }));

    subtest::waitForRegenerationVerdict (messages);
    // Five changes lead to one verdict.
    EXPECT_EQ (messages.count (SubProject::changedParametersMessage), 1);
    // The last value, 0.5, scales 1.0, 0.5, 1.0 to 0.5, 0.25, 0.5.
    EXPECT_EQ (velocitiesOf (*activePatterns (page)[0]), juce::Array<double> ({ 0.5, 0.25, 0.5 }));
    EXPECT_EQ (sub.getSeedForPage (0), seed);   // a velocity keeps the seed
}

TEST_F (SubProjectTonalyxPage, OnlyAChangedChecksumRegenerates)
{
    subtest::settle (sub);
    MessageRecorder messages (sub);

    // Changed and changed back: the checksum is that of the last generation.
    sub.chords.octave.setValue ("+1", -1, true);
    // Reverting before the timer fires brings the checksum back to that of the last generation.
    sub.chords.octave.setValue ("0", -1, true);
    EXPECT_TRUE (subtest::pumpUntil ([&] { return messages.count (SubProject::noChangedParametersMessage) > 0; }));
    subtest::settle (sub);
    EXPECT_EQ (messages.count (SubProject::changedParametersMessage), 0);
    // No generation ran; the only verdict was that nothing changed.
    EXPECT_GE (messages.count (SubProject::noChangedParametersMessage), 1);

    sub.chords.octave.setValue ("+1", -1, true);
    EXPECT_TRUE (messages.waitFor (SubProject::changedParametersMessage));
    subtest::settle (sub);
    EXPECT_EQ (messages.count (SubProject::changedParametersMessage), 1);
    EXPECT_EQ (activePatterns (page)[0]->octShift, 1);

    // A new concept draws a new seed.
    const int seed = sub.getSeedForPage (0);
    // A concept change draws a new seed as well as regenerating.
    sub.chords.pattern.setValue ("Two chords", -1, true);
    EXPECT_TRUE (messages.waitFor (SubProject::changedParametersMessage, 2));
    subtest::settle (sub);
    EXPECT_NE (sub.getSeedForPage (0), seed);
    // "Two chords" with no melody row set gives two chord patterns.
    EXPECT_EQ (activePatterns (page).size(), 2);
}

//==============================================================================
// Bad content

TEST_F (SubProjectTonalyxPage, UnusableConceptFilesWriteNothingForTheirRow)
{
    set (sub.top.pattern, "Top line");

    // The cases are a name with no file, files that cannot be used, and an empty name.
    for (const char* concept : { "Ghost", "Empty", "Broken", "Foreign", "Newer", "" })
    {
        set (sub.chords.pattern, concept);
        sub.generate();
        // The chords row writes nothing, so the top pattern leads its group with input source 0.
        EXPECT_EQ (describe(), juce::StringArray ({ "0:0|1|2|3" })) << concept;
        // Generation is recorded for these parameters even though the chords row wrote nothing.
        EXPECT_EQ (sub.getLastGenerateChecksum (0), sub.getChecksumForParameters (0)) << concept;
    }

    set (sub.top.pattern, "Ghost");
    set (sub.chords.pattern, "Broken");
    sub.generate();
    // With both rows unusable no pattern is written, but the default mode's trigger type still is.
    EXPECT_TRUE (activePatterns (page).isEmpty());
    EXPECT_EQ (page.patternTriggerType, 1);
}

// A concept name in a page or a state that leads out of the concept folders reads
// nothing there: the sentinel page outside would give two chord patterns.
TEST_F (SubProjectTonalyxPage, ConceptNamesLeadingOutOfTheFoldersReadNothing)
{
    const auto outside = testenv::homeFolder().getChildFile ("outside-concepts");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (testenv::dataFolder().getChildFile ("concepts/chords/Two chords.pge").copyFileTo (outside.getChildFile ("evil.pge")));
    ASSERT_TRUE (testenv::dataFolder().getChildFile ("concepts/chords/Two chords.pge").copyFileTo (outside.getChildFile ("evil 01.pge")));

    // The outside file's path relative to the chords folder, leading up and out through "../".
    const auto outsideName = outside.getChildFile ("evil").getRelativePathFrom (sub.chordsFolder);
    ASSERT_TRUE (outsideName.startsWith ("../"));

    set (sub.top.pattern, "Top line");

    // Four spellings of one outside location: absolute, relative, with a detour through "x/..",
    // and with backslashes.
    for (const auto& concept : { outside.getChildFile ("evil").getFullPathName(), outsideName,
                                 "x/../" + outsideName, outsideName.replace ("/", "\\") })
    {
        auto xml = sub.getXmlForPage (0);
        xml->setAttribute ("chordsPattern", concept);
        ASSERT_TRUE (sub.setFromXml (*xml, 0));
        // The name is stored as given; only reading through it yields nothing.
        ASSERT_EQ (sub.chords.pattern.getValue (0), concept);

        sub.generate();
        // Only the top pattern appears; two chord patterns here would mean the outside file was
        // read.
        EXPECT_EQ (describe(), juce::StringArray ({ "0:0|1|2|3" })) << concept;

        sub.chords.edit.calculateDataString (-1);
        // The edit state keeps the name as given and marks it noneditable.
        EXPECT_EQ (sub.chords.edit.getValue (-1), concept + "|noneditable");
    }

    outside.deleteRecursively();
}

TEST_F (SubProjectTonalyxPage, ValuesOutsideTheirListsFromAPageFile)
{
    auto xml = sub.getXmlForPage (0);
    xml->setAttribute ("chordsVelocity", "7.5");
    xml->setAttribute ("chordsOctave", "+9");
    xml->setAttribute ("chordsSpeed", "9x");
    xml->setAttribute ("chordsRepeat", "sometimes");
    xml->setAttribute ("chordsFx1", "Explode");
    xml->setAttribute ("operationMode", "???");
    ASSERT_TRUE (sub.setFromXml (*xml, 0));

    // Stored as they are, and generation falls back where a value is not in its list.
    EXPECT_DOUBLE_EQ (sub.chords.velocity.getValue (0), 7.5);
    sub.generate();
    const auto* p = activePatterns (page)[0];
    // Under 7.5 every note clamps to 1.0.
    EXPECT_EQ (velocitiesOf (*p), juce::Array<double> ({ 1.0, 1.0, 1.0 }));
    // "+9" is not an offered octave and gives 0, not a clamp to 4.
    EXPECT_EQ (p->octShift, 0);
    // "9x" leaves the 1x length of 24.
    EXPECT_EQ (p->noteLength, 24);
    // An unknown repeat text gives -1, as "Off" does.
    EXPECT_EQ (p->repeat, -1);
    EXPECT_EQ (stepsOf (*p), "0|-|1|-|#|-|2|-");
    // An unknown mode gives 2, the value of "Keep on running", not the default's 1.
    EXPECT_EQ (page.patternTriggerType, 2);
}

TEST_F (SubProjectTonalyxPage, ASubProjectElementInAConceptFileIsIgnored)
{
    // A concept file made from the shared folder's "Top line", with an added sub-project element
    // naming its own seed and chord concept.
    const auto file = testenv::homeFolder().getChildFile ("concept with sub-project.pge");
    auto xml = juce::XmlDocument::parse (testenv::dataFolder().getChildFile ("concepts/merged/Top line.pge"));
    ASSERT_NE (xml, nullptr);
    auto element = sub.getXmlForPage (0);
    element->setAttribute ("rndSeed", 5);
    element->setAttribute ("chordsPattern", "Two chords");
    xml->addChildElement (element.release());
    ASSERT_TRUE (file.replaceWithText (xml->toString()));

    // A page on the stack, outside the model's page list, to read the file into.
    PageModel scratch (&model, 42);
    ASSERT_TRUE (ConceptFiles::readIntoPage (*model.loadSave, scratch, file));
    EXPECT_EQ (stepsOf (*activePatterns (scratch)[0]), "0|1|2|3");
    // The file's sub-project element is not applied: page 0's seed is 42, not 5, and its chords
    // concept stays at the default.
    EXPECT_EQ (sub.getSeedForPage (0), 42);
    EXPECT_EQ (sub.chords.pattern.getValue (0), "04s beat");
    EXPECT_EQ (sub.chords.pattern.values.size(), 12);
}

//==============================================================================
// Presets, row buttons and the variation button

TEST_F (SubProjectTonalyxPage, PresetLoadKeepsTheChannelsOfAllOnePresets)
{
    struct Case { const char* loaded[4]; const char* expected[4]; };
    const Case cases[] = {
        { { "1", "1", "1", "1" }, { "2", "3", "4", "5" } },
        { { "1", "1", "1", "2" }, { "1", "1", "1", "2" } } };

    for (const auto& c : cases)
    {
        SubProjectTonalyxRow* rows[] = { &sub.top, &sub.chords, &sub.bottom, &sub.extra };
        // Rows get channels 2, 3, 4 and 5 in the order top, chords, bottom, extra.
        for (int i = 0; i < 4; ++i)
            set (rows[i]->channel, juce::String (i + 2));

        // Marks a preset load in progress, which setFromXml below completes.
        sub.callBeforePresetLoad();
        auto preset = sub.getXmlForPage (0);
        for (int i = 0; i < 4; ++i)
            preset->setAttribute (rows[i]->prefix + "Channel", c.loaded[i]);
        ASSERT_TRUE (sub.setFromXml (*preset, 0));   // calls callAfterLoadButBeforeGenerate

        // A preset with channel 1 on all four rows keeps the channels set before it (2 to 5). The
        // second case, with extra on 2, is taken as loaded.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (rows[i]->channel.getValue (-1), juce::String (c.expected[i])) << i;
        EXPECT_FALSE (sub.presetLoadInProgress);
    }

    // Without a preset load in progress a page of channel 1 stays as it is.
    auto page = sub.getXmlForPage (0);
    for (auto* row : { &sub.top, &sub.chords, &sub.bottom, &sub.extra })
        page->setAttribute (row->prefix + "Channel", "1");
    ASSERT_TRUE (sub.setFromXml (*page, 0));
    // Without callBeforePresetLoad the loaded ones stay.
    EXPECT_EQ (sub.extra.channel.getValue (-1), "1");
}

TEST_F (SubProjectTonalyxPage, EditButtonStatesAndOwnPatterns)
{
    // One-file, single-pattern concepts are editable; "Two chords", "Random groove", "Nothing" and
    // the unusable "Broken" are not. " Slow " shows the name trimmed in the state.
    const std::pair<const char*, const char*> states[] = {
        { "04s beat", "04s beat|editable" }, { "Two chords", "Two chords|noneditable" },
        { "Random groove", "Random groove|noneditable" }, { "Nothing", "Nothing|noneditable" },
        { "Broken", "Broken|noneditable" }, { " Slow ", "Slow|editable" } };

    for (const auto& [concept, state] : states)
    {
        set (sub.chords.pattern, concept);
        sub.chords.edit.calculateDataString (-1);
        EXPECT_EQ (sub.chords.edit.getValue (-1), juce::String (state));
    }

    // The editor's result becomes the own pattern, which generation puts in place.
    set (sub.chords.pattern, "04s beat");
    // Brings the button states up to date for the current concept before the editor's result
    // arrives.
    sub.checkTheEditAndInputTransformButtons();
    MessageRecorder messages (sub.chords.edit);
    sub.chords.edit.callback ("0|0|-|-");
    sub.chords.edit.finalize ("OK");
    // Accepting the editor sends one change that does not draw a new seed.
    EXPECT_TRUE (messages.waitFor ("valueChangeWithoutNewRndGenerate"));
    EXPECT_EQ (messages.count ("valueChangeWithoutNewRndGenerate"), 1);
    EXPECT_TRUE (sub.chords.edit.hasOwnPattern());
    sub.generate();
    EXPECT_EQ (stepsOf (*activePatterns (page)[0]), "0|0|-|-");

    // Another concept discards it, and coming back does not bring it back.
    set (sub.chords.pattern, "Slow");
    sub.generate();
    EXPECT_FALSE (sub.chords.edit.hasOwnPattern());
    set (sub.chords.pattern, "04s beat");
    sub.generate();
    EXPECT_EQ (stepsOf (*activePatterns (page)[0]), "0|-|1|-|#|-|2|-");

    // An own pattern is used only for a concept of one active pattern.
    set (sub.chords.pattern, "Two chords");
    sub.chords.edit.calculateDataString (-1);
    // Generation ignores this own pattern because "Two chords" has two active patterns.
    sub.chords.edit.callback ("3|3");
    sub.generate();
    EXPECT_EQ (describe(), juce::StringArray ({ "0:0|-|-|-", "0:1|-|-|-" }));
}

TEST_F (SubProjectTonalyxPage, InputTransformButtonsStoreTheirText)
{
    // Stores the transformation text in the page-wide data parameter.
    sub.globalInputTransform.callback ("1,0,0,0,0,0,0_0");
    EXPECT_TRUE (sub.globalInputTransform.hasTransformation());
    EXPECT_EQ (sub.globalInputTransformData.getValue (-1), "1,0,0,0,0,0,0_0");

    // With no data for the top row, its button reads "clickable".
    sub.top.inputTransform.calculateDataString (-1);
    EXPECT_EQ (sub.top.inputTransform.getValue (-1), "clickable");
    EXPECT_FALSE (sub.top.inputTransform.hasTransformation());

    sub.chords.inputTransform.callback ("2,0,0,0,0,0,0_0");
    sub.generate();
    // Together with the next check, this holds only if page 1's transformer is still empty, so the
    // transformation reaches page 0 alone.
    EXPECT_EQ (page.inputTransformer.dataString, model.pages[1]->inputTransformer.dataString.isEmpty()
                                                     ? page.inputTransformer.dataString : juce::String());
    EXPECT_TRUE (page.inputTransformer.dataString.isNotEmpty());
    EXPECT_TRUE (activePatterns (page)[0]->inputTransformer.dataString.isNotEmpty());
    // The chords row's transformation sits on its pattern, apart from the page-wide one.
    EXPECT_NE (activePatterns (page)[0]->inputTransformer.dataString, page.inputTransformer.dataString);
}

TEST_F (SubProjectTonalyxPage, GenerateVariationConditions)
{
    // A bare component whose enabled state records what the callback last reported.
    juce::Component button;
    sub.onGenerateButtonStateChange = [&button] (bool enabled) { button.setEnabled (enabled); };

    struct Case { const char* key; const char* value; bool enabled; };
    // The results fit a case-sensitive test for "Random" in a concept name: "random groove" does
    // not enable, while "My Random line", a name with no file, does. Both effect cases other than
    // "Nothing" enable as well.
    const Case cases[] = {
        { nullptr, nullptr, false },
        { "chordsPattern", "Random groove", true }, { "chordsPattern", "random groove", false },
        { "extraPattern", "My Random line", true },
        { "topFx2", "Remove note stops", true }, { "fx1", "Pick only one melody row", true },
        { "bottomFx1", "Nothing", false } };

    for (const auto& c : cases)
    {
        // Resets page 0 so only the case's value differs from the defaults.
        for (auto* p : sub.parameters)
            p->init (0);
        if (c.key != nullptr)
            for (auto* p : sub.parameters)
                if (p->key == c.key)
                    dynamic_cast<SubProjectParameterString*> (p)->setValue (c.value, -1, false);

        // Recomputes the state and reports it through the callback.
        sub.calculateGenerateButtonActiveState();
        EXPECT_EQ (button.isEnabled(), c.enabled) << (c.key != nullptr ? c.key : "fresh page");
    }
}
