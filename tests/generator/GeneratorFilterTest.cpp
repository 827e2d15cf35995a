/*
 * Tests the generator's preset filter, covering free search text with its pkg( ) and pf( ) parts,
 * tag selection kept by cluster, and the messages each setter sends. It also covers the identity
 * that shows one package at a time, the callers that run the filter, and a filter run while worker
 * threads render. The GeneratorFilter fixture empties presets, selection and search and sets two
 * tag clusters, "Style" and "Instrument". addPresets then builds presets in order, and available()
 * lists the names returned by getAvailablePatchModels, joined by " | ". useAlverineIdentity
 * switches the plugin's identity and installs a fresh package browser tied to the generator's
 * messagesEnabled flag. Tests call settle() before a MessageRecorder listens and again before its
 * exact message list is compared.
 */
#include <gtest/gtest.h>

#include "generator/GeneratorFixture.h"
#include "generator/PackageBrowserModel.h"
#include "generator/RenderRunFixture.h"

using testenv::MessageRecorder;

namespace
{
// One preset to build: its name, the value stored as its Package variable, and its tags.
struct PresetSpec
{
    const char* name;
    const char* package;
    juce::StringArray tags;
};

// The generator's filter over a library of the test's own.
class GeneratorFilter : public GeneratorFixture
{
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        auto& g = gen();
        g.patchModels.clear();
        g.activePatchModel = nullptr;
        g.searchString.clear();
        g.selectedTags.clear();
        g.selectedTagsPerCluster.clear();
        g.tagClusters.clear();
        // Each cluster value is a comma list with a trailing ", "; a selected tag found in no
        // cluster is filed under the empty key, as the tag tests show.
        g.tagClusters.set ("Style", "House, Techno, ");
        g.tagClusters.set ("Instrument", "Piano, Pad, ");
    }

    void addPresets (std::initializer_list<PresetSpec> specs)
    {
        for (const auto& spec : specs)
        {
            auto* patch = addPatch ({});
            patch->init();
            patch->setName (spec.name);
            patch->variablesFromScript.set ("Package", spec.package);
            patch->tags = spec.tags;
        }
    }

    // The names of the available presets, in list order.
    juce::String available()
    {
        juce::StringArray names;
        // The order follows patchModels, so each expected string lists presets in the order the
        // test added them.
        for (auto* patch : gen().getAvailablePatchModels())
            names.add (patch->name);
        return names.joinIntoString (" | ");
    }

    void useAlverineIdentity (std::initializer_list<const char*> packageNames)
    {
        plugin->isAlverineIdentity = true;
        // The browser gets an empty folder; its packages are added by name only.
        gen().packageBrowserModel = std::make_unique<PackageBrowserModel> (juce::File());
        // The browser reads the generator's own flag through this pointer, so turning messages off
        // on the generator silences the package messages too.
        gen().packageBrowserModel->messagesEnabled = &gen().messagesEnabled;
        for (auto* name : packageNames)
            gen().packageBrowserModel->addPackage (name);
    }

    PackageModel* package (const char* name) { return gen().packageBrowserModel->findPackage (name); }
};

TEST_F (GeneratorFilter, TheSearchTextNarrowsByPackageFamilyAndName)
{
    addPresets ({ { "Grand piano 1", "Deep House", {} },
                  { "Grand piano 2", "deep strings", {} },
                  { "Warm Pad 2", "Pads", {} },
                  { "Warm Pad 10", "Pads", {} },
                  { "warm pad 3", "Pads", {} },
                  { "Grand piano", "Keys", {} },
                  { "Xpkg(b)", "abc", {} } });

    struct Case { const char* search; const char* expected; };
    // In these cases pkg( ) matches package names ignoring case ("pkg(pads)" finds "Pads"), while
    // pf( ) is case-sensitive ("Warm Pad" against "warm pad 3"). Free text matches names ignoring
    // case ("PIANO"). For example "pkg(e) piano " keeps the packages containing "e" ("Deep House",
    // "deep strings", "Keys"), then the trimmed "piano" keeps all three pianos.
    const Case cases[] = {
        { "", "Grand piano 1 | Grand piano 2 | Warm Pad 2 | Warm Pad 10 | warm pad 3 | Grand piano | Xpkg(b)" },
        { "pkg(Deep) piano", "Grand piano 1 | Grand piano 2" },
        { "pf(Warm Pad)", "Warm Pad 2 | Warm Pad 10" },
        { "pf(warm pad)", "warm pad 3" },
        { "pkg(pads) pf(Warm Pad) 10", "Warm Pad 10" },
        { ") pkg(abc", "" },                         // no ")" after "pkg(": all of it is free text
        { "pkg(Deep", "" },
        { "pkg()", "Grand piano 1 | Grand piano 2 | Warm Pad 2 | Warm Pad 10 | warm pad 3 | Grand piano | Xpkg(b)" },
        { "pkg(a) pkg(b)", "Xpkg(b)" },              // the second part stays in the free text
        { "PKG(Deep)", "" },                         // upper case is free text
        { "PIANO", "Grand piano 1 | Grand piano 2 | Grand piano" },
        { "piano ", "Grand piano 1 | Grand piano 2" },   // used as it is, trailing blank and all
        { "pkg(e) piano ", "Grand piano 1 | Grand piano 2 | Grand piano" },   // trimmed after the part
        { "strings", "" },                           // a package name is no name
    };

    for (const auto& c : cases)
    {
        // Each search replaces the previous one; setSearchString runs the filter itself.
        gen().setSearchString (c.search);
        EXPECT_EQ (available(), c.expected) << c.search;
    }
}

TEST_F (GeneratorFilter, SelectedTagsMustAllBeCarried)
{
    addPresets ({ { "One", "P", { "House", "Piano" } },
                  { "Two", "P", { "Piano", "Soft" } },
                  { "Three", "P", { "Techno", "House", "Pad" } },
                  { "Four", "P", { "House", "Piano", "Techno", "Dark" } },
                  { "Bare", "P", {} } });

    struct Step { const char* tag; bool select; const char* expected; const char* availableTags; };
    // The offered tags are those of the passing presets, each at its first appearance in list
    // order. After "Piano" is deselected, Three and Four pass, which gives Techno, House, Pad from
    // Three and then Piano, Dark from Four.
    const Step steps[] = {
        { "House", true, "One | Three | Four", "House, Piano, Techno, Pad, Dark" },
        { "Piano", true, "One | Four", "House, Piano, Techno, Dark" },
        { "Techno", true, "Four", "House, Piano, Techno, Dark" },   // a second tag of one cluster narrows too
        { "Dark", true, "Four", "House, Piano, Techno, Dark" },     // in no cluster: under the empty key
        { "Dark", false, "Four", "House, Piano, Techno, Dark" },
        { "Piano", false, "Three | Four", "Techno, House, Pad, Piano, Dark" },
        { "House", false, "Three | Four", "Techno, House, Pad, Piano, Dark" },
        { "Nobody", true, "", "" },
    };

    for (const auto& s : steps)
    {
        gen().selectTag (s.tag, s.select);
        EXPECT_EQ (available(), s.expected) << s.tag;
        EXPECT_EQ (gen().availableTags.joinIntoString (", "), s.availableTags) << s.tag;
    }

    // selectedTags keeps selection order; Dark was deselected, so it is gone from the empty key;
    // the Instrument entry is removed once Piano is deselected, not left empty.
    EXPECT_EQ (gen().selectedTags, juce::StringArray ("Techno", "Nobody"));
    EXPECT_EQ (gen().selectedTagsPerCluster["Style"], juce::StringArray ("Techno"));
    EXPECT_EQ (gen().selectedTagsPerCluster[""], juce::StringArray ("Nobody"));
    EXPECT_FALSE (gen().selectedTagsPerCluster.contains ("Instrument"));

    gen().clearSelectedTags();
    EXPECT_EQ (available(), "One | Two | Three | Four | Bare");
    EXPECT_TRUE (gen().selectedTags.isEmpty());
    EXPECT_EQ (gen().selectedTagsPerCluster.size(), 0);
}

TEST_F (GeneratorFilter, DeselectingDropsEveryCaseFromTheSelectionButOnlyTheExactTagFromItsCluster)
{
    addPresets ({ { "One", "P", { "House" } } });
    gen().selectTag ("House", true);
    // "house" matches no cluster entry, since the clusters are compared by exact case, so it goes
    // under the empty key; One carries only "House", so requiring both leaves nothing.
    gen().selectTag ("house", true);

    EXPECT_EQ (gen().selectedTags, juce::StringArray ("House", "house"));
    EXPECT_EQ (gen().selectedTagsPerCluster["Style"], juce::StringArray ("House"));
    EXPECT_EQ (gen().selectedTagsPerCluster[""], juce::StringArray ("house"));
    EXPECT_EQ (available(), "");

    // This drops "House" and "house" from selectedTags but removes only "House" from its cluster,
    // so "house" stays under the empty key.
    gen().selectTag ("House", false);

    EXPECT_TRUE (gen().selectedTags.isEmpty());
    EXPECT_FALSE (gen().selectedTagsPerCluster.contains ("Style"));
    EXPECT_EQ (gen().selectedTagsPerCluster[""], juce::StringArray ("house"));
    // With nothing selected the tags no longer filter.
    EXPECT_EQ (available(), "One");
}

TEST_F (GeneratorFilter, EachSetterFiltersFirstAndThenSaysWhatChanged)
{
    addPresets ({ { "One", "P", { "House" } }, { "Two", "P", {} } });
    settle();
    MessageRecorder recorder (gen());

    struct Step
    {
        const char* name;
        std::function<void (GeneratorModel&)> action;
        juce::StringArray messages;
    };
    // A setter that changes something sends gmFilterPatches first and then its own message; a call
    // that changes nothing sends neither.
    const Step steps[] = {
        { "search", [] (GeneratorModel& g) { g.setSearchString ("o"); }, { "gmFilterPatches", "gmSetSearchString" } },
        { "same search", [] (GeneratorModel& g) { g.setSearchString ("o"); }, {} },
        { "select", [] (GeneratorModel& g) { g.selectTag ("House", true); }, { "gmFilterPatches", "gmSelectTag" } },
        { "select again", [] (GeneratorModel& g) { g.selectTag ("House", true); }, {} },
        { "deselect an unselected tag", [] (GeneratorModel& g) { g.selectTag ("Techno", false); }, {} },
        { "clear", [] (GeneratorModel& g) { g.clearSelectedTags(); }, { "gmFilterPatches", "gmClearSelectedTags" } },
        { "clear nothing", [] (GeneratorModel& g) { g.clearSelectedTags(); }, {} },
        { "filter", [] (GeneratorModel& g) { g.filterPatches(); }, { "gmFilterPatches" } },
    };

    for (const auto& s : steps)
    {
        recorder.messages.clear();
        s.action (gen());
        settle();
        EXPECT_EQ (recorder.messages, s.messages) << s.name;
    }
}

TEST_F (GeneratorFilter, TheSameSearchTextDoesNotFilterAgain)
{
    addPresets ({ { "One", "P", {} } });
    gen().setSearchString ("One");
    // The flag is cleared by hand; because the same text does not filter again, nothing sets it
    // back.
    gen().patchModels[0]->setIsCurrentlyAvailable (false);

    gen().setSearchString ("One");

    EXPECT_EQ (available(), "");
}

TEST_F (GeneratorFilter, PresetsSayWhenTheirAvailabilityChanges)
{
    addPresets ({ { "One", "P", {} }, { "Two", "P", {} } });
    auto* one = gen().patchModels[0];
    auto* two = gen().patchModels[1];
    settle();
    MessageRecorder oneRecorder (*one), twoRecorder (*two);

    // "Two" drops One, and "Tw" keeps the same result, so One sends a single availability message
    // and Two, available throughout, sends none.
    gen().setSearchString ("Two");
    gen().setSearchString ("Tw");
    settle();

    EXPECT_EQ (oneRecorder.messages, juce::StringArray (PatchModel::availabilityChangedMessage));
    EXPECT_TRUE (twoRecorder.messages.isEmpty());
}

TEST_F (GeneratorFilter, NothingIsSentWhileMessagesAreOffButTheFlagsAreSet)
{
    addPresets ({ { "One", "P", { "House" } }, { "Two", "P", {} } });
    settle();
    // The second preset, "Two", has no "n", so the search drops it; its flag changes without a
    // message.
    MessageRecorder recorder (gen()), presetRecorder (*gen().patchModels[1]);
    gen().messagesEnabled = false;

    gen().setSearchString ("n");
    gen().selectTag ("House", true);
    gen().clearSelectedTags();
    settle();

    EXPECT_TRUE (recorder.messages.isEmpty()) << recorder.messages.joinIntoString (", ");
    EXPECT_TRUE (presetRecorder.messages.isEmpty());
    EXPECT_EQ (available(), "One");
}

// With the identity flag left unset, the browser's package visibility and the list of packages
// without presets are left as they were.
TEST_F (GeneratorFilter, OtherIdentitiesLeaveThePackagesAlone)
{
    addPresets ({ { "One", "A", {} }, { "Two", "B", {} } });
    gen().packageBrowserModel = std::make_unique<PackageBrowserModel> (juce::File());
    gen().packageBrowserModel->addPackage ("A");
    gen().packageBrowserModel->addPackage ("Empty");
    gen().packagesWithoutAvailablePresets = { "kept" };

    gen().setSearchString ("One");

    EXPECT_EQ (available(), "One");
    EXPECT_TRUE (gen().packageBrowserModel->findPackage ("Empty")->isVisible);
    EXPECT_EQ (gen().packagesWithoutAvailablePresets, juce::StringArray ("kept"));
}

//==============================================================================
// The identity that shows one package at a time

TEST_F (GeneratorFilter, OnePackageIsShownAndThePackagesWithoutPresetsAreHidden)
{
    addPresets ({ { "Low 1", "cello", {} }, { "Air 1", "Atmos", {} }, { "Air 2", "Atmos", {} } });
    useAlverineIdentity ({ "B", "cello", "Atmos", "Empty" });
    // The focused package "B" has no presets, so another package must be chosen.
    gen().packageBrowserModel->focusedPackage = package ("B");
    gen().packageBrowserModel->focusedPackageName = "B";
    settle();
    MessageRecorder browser (*gen().packageBrowserModel), b (*package ("B")), empty (*package ("Empty")),
        cello (*package ("cello"));

    gen().filterPatches();
    settle();

    // "B" has nothing: the packages in use sorted ignoring case give "Atmos" before "cello".
    EXPECT_EQ (available(), "Air 1 | Air 2");
    // The browser's packages with no passing preset, listed in the browser's order.
    EXPECT_EQ (gen().packagesWithoutAvailablePresets, juce::StringArray ("B", "Empty"));
    EXPECT_FALSE (package ("B")->isVisible);
    EXPECT_FALSE (package ("Empty")->isVisible);
    EXPECT_TRUE (package ("cello")->isVisible);
    EXPECT_TRUE (package ("Atmos")->isVisible);
    // Only packages whose visibility changes send a message: B and Empty do, cello was visible and
    // stays so; the browser sends one message for the whole batch.
    EXPECT_EQ (b.messages, juce::StringArray (PackageModel::setIsVisibleMessage));
    EXPECT_EQ (empty.messages, juce::StringArray (PackageModel::setIsVisibleMessage));
    EXPECT_TRUE (cello.messages.isEmpty());
    EXPECT_EQ (browser.messages, juce::StringArray (PackageBrowserModel::setPackagesInvisibleMessage));
}

TEST_F (GeneratorFilter, ThePackageToShow)
{
    addPresets ({ { "Low 1", "cello", { "Dark" } }, { "Air 1", "Atmos", { "Soft" } }, { "Low 2", "cello", {} } });
    useAlverineIdentity ({ "cello", "Atmos" });

    struct Case { const char* name; const char* focused; int active; const char* search; const char* expected; };
    // The choice goes to the focused package if any of its presets pass, else to the active
    // preset's package, else to the first package in use ignoring case ("Atmos" before "cello").
    // When "Low" leaves focused Atmos empty, the pick falls to cello.
    const Case cases[] = {
        { "the focused package", "cello", -1, "", "Low 1 | Low 2" },
        { "the active preset's package without a focus", nullptr, 1, "", "Air 1" },
        { "the focus before the active preset", "cello", 1, "", "Low 1 | Low 2" },
        { "the first package in use, ignoring case", nullptr, -1, "", "Air 1" },
        { "the focused package has nothing that passes", "Atmos", -1, "Low", "Low 1 | Low 2" },
        // Free text also finds the presets of a package of that name.
        { "free text matching a package", nullptr, -1, "CEL", "Low 1 | Low 2" },
        { "nothing passes", "cello", -1, "zzz", "" },
    };

    for (const auto& c : cases)
    {
        auto& browser = *gen().packageBrowserModel;
        browser.focusedPackage = c.focused != nullptr ? package (c.focused) : nullptr;
        browser.focusedPackageName = c.focused != nullptr ? c.focused : "";
        gen().activePatchModel = c.active >= 0 ? gen().patchModels[c.active] : nullptr;
        // Set directly and not through the setter, so only the explicit filterPatches below
        // filters.
        gen().searchString = c.search;

        gen().filterPatches();

        EXPECT_EQ (available(), c.expected) << c.name;
    }

    // The tags offered are those of every preset that passed before one package was chosen.
    gen().packageBrowserModel->focusedPackage = package ("cello");
    gen().searchString.clear();
    gen().filterPatches();
    EXPECT_EQ (gen().availableTags.joinIntoString (", "), "Dark, Soft");
}

TEST_F (GeneratorFilter, APresetOfAnotherPackageNeverPassesForAMoment)
{
    addPresets ({ { "Low 1", "cello", {} }, { "Air 1", "Atmos", {} } });
    useAlverineIdentity ({ "cello", "Atmos" });
    // With no focus and no active preset, the first run picks "Atmos", the first package in use
    // ignoring case.
    gen().filterPatches();
    ASSERT_EQ (available(), "Air 1");
    settle();
    MessageRecorder low (*gen().patchModels[0]);

    // Low 1 passes the search on each run and then fails the package; an empty recorder shows its
    // flag did not go up and back down.
    gen().filterPatches();
    settle();

    // It passed the search but not the package: its flag was never raised in between.
    EXPECT_TRUE (low.messages.isEmpty()) << low.messages.joinIntoString (", ");
}

TEST_F (GeneratorFilter, WhileMessagesAreOffPackagesChangeSilently)
{
    addPresets ({ { "Air 1", "Atmos", {} } });
    useAlverineIdentity ({ "Atmos", "Empty" });
    settle();
    MessageRecorder browser (*gen().packageBrowserModel), empty (*package ("Empty"));
    // The browser's copy of this flag points here, so its package messages stop as well.
    gen().messagesEnabled = false;

    gen().filterPatches();
    settle();

    EXPECT_FALSE (package ("Empty")->isVisible);
    EXPECT_TRUE (empty.messages.isEmpty());
    EXPECT_TRUE (browser.messages.isEmpty());
}

TEST_F (GeneratorFilter, WithoutAPackageListTheActivePresetsPackageIsShown)
{
    addPresets ({ { "Low 1", "cello", {} }, { "Air 1", "Atmos", {} } });
    plugin->isAlverineIdentity = true;
    gen().packageBrowserModel.reset();
    // With no browser, the active preset's package alone decides what is shown, and no package
    // list is built.
    gen().activePatchModel = gen().patchModels[0];

    gen().filterPatches();

    EXPECT_EQ (available(), "Low 1");
    EXPECT_TRUE (gen().packagesWithoutAvailablePresets.isEmpty());
}

//==============================================================================
// Who runs the filter

TEST_F (GeneratorFilter, TheReadyTransformedProgressionFiltersBeforeThePageSwitch)
{
    addPresets ({ { "One", "P", {} }, { "Two", "P", {} } });
    gen().searchString = "Two";
    settle();
    MessageRecorder recorder (gen());

    // The transformed-is-ok message makes the generator filter first and then switch the page.
    gen().chordProgressionModel.sendActionMessage (ChordProgressionModel::transformedIsOkMessage);
    settle();

    EXPECT_EQ (available(), "Two");
    EXPECT_EQ (recorder.messages.joinIntoString (", "), "gmFilterPatches, gmPageIndex");
}

TEST_F (GeneratorFilter, TheAlverinePresetPageFiltersBeforeItRenders)
{
    addPresets ({ { "One", "P", {} }, { "Two", "P", {} } });
    plugin->isAlverineIdentity = true;
    gen().packageBrowserModel.reset();
    gen().searchString = "One";
    auto* two = gen().patchModels[1];
    gen().activePatchModel = two;
    two->setIsDataGenerated (false, true);
    settle();
    MessageRecorder recorder (gen());

    // On this identity, page 2 runs the filter before anything renders, and the active preset
    // "Two" fails the search "One".
    gen().setCurrentPageIndex (2);
    settle();

    EXPECT_EQ (available(), "One");
    EXPECT_EQ (recorder.messages[0], "gmFilterPatches");
    EXPECT_TRUE (recorder.messages.contains ("gmPageIndex"));
    // The active preset no longer passes the filter, so the page does not render it.
    EXPECT_FALSE (two->isDataGenerated);
}

TEST_F (GeneratorFilter, ARestoredTagSelectionFilters)
{
    addPresets ({ { "One", "P", { "House" } }, { "Two", "P", { "Soft" } } });
    gen().allTags = { "House", "Soft" };
    auto xml = std::make_unique<juce::XmlElement> ("Generator");
    // The restored state holds only the selected tags; the filter runs from setModelFromXml
    // itself.
    xml->createNewChildElement ("general")->setAttribute ("selectedTags", "House");

    gen().setModelFromXml (*xml);

    EXPECT_EQ (available(), "One");
    // The restored tag is also filed under its cluster, just as selectTag would file it.
    EXPECT_EQ (gen().selectedTagsPerCluster["Style"], juce::StringArray ("House"));
}

//==============================================================================
// A filter run while presets render

using FilterDuringRenders = renderruns::RenderRunFixture;

// The workers read each preset's flag when they take it, while the message thread
// rewrites the flags: presets filtered out are not rendered from then on.
TEST_F (FilterDuringRenders, PresetsFilteredOutMidRunAreNotRendered)
{
    // Sixty presets; the search "Keep" below passes the first thirty and none of the rest.
    const auto kept = addPresets (30, true, "Keep ");
    const auto dropped = addPresets (30, true, "Drop ");
    std::atomic<bool> filtered { false };
    // With one worker, holding the first preset keeps every other preset waiting until the filter
    // has run.
    executor().setNumThreads (1);
    // The first preset stays in hand until the filter has run.
    useRender ([&] (PatchModel& patch, const CancellationToken&)
               {
                   // The giveUpMs deadline stops a filter that never arrives from hanging the
                   // test.
                   const auto end = renderruns::nowMs() + renderruns::giveUpMs;
                   while (&patch == kept[0] && ! filtered.load() && renderruns::nowMs() < end)
                       std::this_thread::sleep_for (std::chrono::milliseconds (1));
                   return true;
               });

    executor().startRun (false, {}, false);
    // Waits for the log's first entry, which shows that the run has begun.
    ASSERT_TRUE (pumpUntil ([&] { return log.total() >= 1; }));
    gen().setSearchString ("Keep");
    // The flag is raised only after setSearchString returns, so the dropped presets' flags are
    // already cleared when the worker takes its next preset.
    filtered = true;
    ASSERT_TRUE (pumpUntil ([&] { return ! executor().isRunning(); }));

    // Every dropped preset was never rendered, and every kept preset was rendered exactly once.
    for (auto* patch : dropped)
        EXPECT_EQ (log.count (patch), 0) << patch->name;

    for (auto* patch : kept)
        EXPECT_EQ (log.count (patch), 1) << patch->name;
}
}
