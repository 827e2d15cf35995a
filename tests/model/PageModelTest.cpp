/*
 * Tests PageModel inside a PluginModel whose clock is fixed and whose quiet period is over. The
 * fixture looks patterns up through the page's ids in the model's registry, and place() makes a
 * slot an active top-level pattern (input source 0) or an active child (-1). Throughout, the
 * model's own pages notify listeners, release held notes and bump internalChangeNumber, while
 * scratch pages with other indexes, muted pages and offline rendering stay silent. Other tests
 * cover id allocation, group queries and copying, init, scale need, chord-change lookup, the
 * deterministic choice, registry cleanup, and a reader thread racing the editing thread.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "core/Sequencer.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "support/BlockDriver.h"
#include "support/MessageRecorder.h"

#include <atomic>
#include <thread>

using testenv::BlockDriver;
using testenv::MessageRecorder;

namespace
{
const BuildConfig plainPlayer { "Tonalyx", "0" };

// A model whose host-notification quiet period is over.
struct ModelFixture
{
    // The clock stands at 1,000,000 ms, construction lies at 0 and the last input note 2000 ms
    // before now, so nothing counts as recent.
    ModelFixture()
    {
        model.clock = [] { return 1.0e6; };
        model.constructionTimeMs = 0.0;
        model.lastInputNoteEventMs = 1.0e6 - 2000.0;
    }

    // Returns null if the slot's id has no pattern in the registry.
    PatternModel* pattern (PageModel& page, int slot) { return model.getPatternModelForId (page.patternIds[slot]); }

    // Active pattern in a slot: inputSource 0 top-level, -1 child.
    void place (PageModel& page, int slot, int inputSource, const juce::String& text = "0|-")
    {
        auto* p = pattern (page, slot);
        p->setFromPatternString (text);
        p->setInputSource (inputSource);
        p->setActive (1, true);
    }

    PluginModel model { plainPlayer };
};

// Reads the pattern's full text over its own length, for comparing slot contents.
juce::String slotText (ModelFixture& f, PageModel& page, int slot)
{
    auto* p = f.pattern (page, slot);
    return p->getPatternStringForArea (0, p->length);
}
}

TEST (PageModel, NewPageHasItsDefaultsAndThirtyPatterns)
{
    ModelFixture f;
    // A page built directly with index 3 is a second page beside the model's own page 3.
    PageModel page (&f.model, 3);

    EXPECT_EQ (page.owner, &f.model);
    EXPECT_EQ (page.index, 3);
    EXPECT_FALSE (page.muted);
    EXPECT_FALSE (page.subProjectGeneratedDataBefore);
    EXPECT_EQ (page.patternTriggerType, 1);
    EXPECT_EQ (page.arpType, 0);
    EXPECT_DOUBLE_EQ (page.swing, 0.5);
    EXPECT_EQ (page.swingType, 16);
    EXPECT_EQ (page.octaveShift, 0);
    EXPECT_EQ (page.presetName, "");
    EXPECT_EQ (page.deterministicFactor, -1);
    EXPECT_EQ (page.tags, "");
    EXPECT_DOUBLE_EQ (page.speedModificator, 1.0);

    ASSERT_EQ (page.patternIds.size(), 30);
    const auto patterns = page.getPatternModels();
    ASSERT_EQ (patterns.size(), 30);

    for (int slot = 0; slot < 30; ++slot)
    {
        auto* p = patterns[slot];
        EXPECT_EQ (p->id, page.patternIds[slot]);
        EXPECT_EQ (p->pageModel, &page);
        EXPECT_EQ (p->owner, &f.model);
        EXPECT_EQ (p->active, 0);
        // Each fresh pattern starts inactive with the text "0|-|-|-".
        EXPECT_EQ (p->getPatternStringForArea (0, p->length), "0|-|-|-");
    }
}

TEST (PageModel, PatternIdsAreConsecutiveAndSkipUsedOnes)
{
    ModelFixture f;
    PageModel a (&f.model, 50);
    PageModel b (&f.model, 51);

    for (int slot = 1; slot < 30; ++slot)
        EXPECT_EQ (a.patternIds[slot], a.patternIds[0] + slot);

    // The next page continues straight after the last id of the previous one.
    EXPECT_EQ (b.patternIds[0], a.patternIds[29] + 1);

    // An id that the registry already holds is passed over.
    const int taken = b.patternIds[29] + 3;
    // Occupying an id by hand makes the next page step over it.
    f.model.patternRegistry[taken].reset (new PatternModel ("0", &f.model));

    PageModel c (&f.model, 52);
    EXPECT_EQ (c.patternIds[0], b.patternIds[29] + 1);
    // With b's last id at 100, taken is 103, so c gets 101, 102 and then 104.
    EXPECT_EQ (c.patternIds[1], taken - 1);
    EXPECT_EQ (c.patternIds[2], taken + 1);
    EXPECT_FALSE (c.patternIds.contains (taken));
}

TEST (PageModel, SettersStoreAndNotifyUnderTheRule)
{
    struct Setter
    {
        const char* message;
        std::function<void (PageModel&)> set;
    };

    const Setter setters[] = {
        { "swingChange",               [] (PageModel& p) { p.setSwing (0.6); } },
        { "swingTypeChange",           [] (PageModel& p) { p.setSwingType (8); } },
        { "speedModificatorChange",    [] (PageModel& p) { p.setSpeedModificator (2.0); } },
        { "octShiftChange",            [] (PageModel& p) { p.setOctaveShift (-2); } },
        { "presetNameChange",          [] (PageModel& p) { p.setPresetName ("Pack/Preset"); } },
        { "deterministicFactorChange", [] (PageModel& p) { p.setDeterministicFactor (1234); } },
        { "tagsChange",                [] (PageModel& p) { p.setTags ("a b"); } },
        { "arpTypeChange",             [] (PageModel& p) { p.setArpType (1); } },
        { "patternTriggerTypeChange",  [] (PageModel& p) { p.setPatternTriggerType (0); } },
    };

    enum Where { page2, scratch42, scratch1234, scratch424242, mutedPage, offline };

    for (auto where : { page2, scratch42, scratch1234, scratch424242, mutedPage, offline })
    {
        for (const auto& s : setters)
        {
            ModelFixture f;
            // Page 2 is one of the model's own pages; 42, 1234 and 424242 are scratch pages.
            const int index = where == scratch42 ? 42 : where == scratch1234 ? 1234 : where == scratch424242 ? 424242 : 2;
            auto& page = index == 2 ? *f.model.pages[2] : *new PageModel (&f.model, index);
            // The scratch page is owned here; for page 2 the pointer is null, so the model's page
            // is not deleted.
            std::unique_ptr<PageModel> owned (index == 2 ? nullptr : &page);

            page.muted = where == mutedPage;
            f.model.offlineRenderActive = where == offline ? 1 : 0;

            MessageRecorder rec (page);
            // Taken before the setter so that exactly one increment can be checked.
            const int counter = f.model.internalChangeNumber;

            s.set (page);
            s.set (page);   // the same value again changes nothing
            // Notifications are posted, so they must be delivered before counting.
            EXPECT_TRUE (testenv::deliverPostedMessages());

            // Only the model's own unmuted page with offline rendering off notifies, once per
            // change and with one counter step.
            const bool notifies = where == page2;
            SCOPED_TRACE (juce::String (s.message) + " on case " + juce::String ((int) where));
            EXPECT_EQ (rec.count (s.message), notifies ? 1 : 0);
            EXPECT_EQ (rec.messages.size(), notifies ? 1 : 0);
            EXPECT_EQ (f.model.internalChangeNumber, counter + (notifies ? 1 : 0));
        }
    }

    // On an own page every setter also stores its value.
    ModelFixture f;
    auto& page = *f.model.pages[1];
    page.setSwing (0.7);
    page.setSwingType (8);
    page.setSpeedModificator (0.5);
    page.setOctaveShift (3);
    page.setPresetName ("x");
    page.setDeterministicFactor (7);
    page.setTags ("t");
    page.setArpType (1);
    page.setPatternTriggerType (0);
    EXPECT_DOUBLE_EQ (page.swing, 0.7);
    EXPECT_EQ (page.swingType, 8);
    EXPECT_DOUBLE_EQ (page.speedModificator, 0.5);
    EXPECT_EQ (page.octaveShift, 3);
    EXPECT_EQ (page.presetName, "x");
    EXPECT_EQ (page.deterministicFactor, 7);
    EXPECT_EQ (page.tags, "t");
    EXPECT_EQ (page.arpType, 1);
    EXPECT_EQ (page.patternTriggerType, 0);
}

TEST (PageModel, SpeedMustBeAPositiveNumber)
{
    ModelFixture f;
    auto& page = *f.model.pages[0];

    // Zero, negatives, NaN and infinity are all rejected, leaving the default 1.0.
    for (double speed : { 0.0, -1.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        page.setSpeedModificator (speed);
        EXPECT_DOUBLE_EQ (page.speedModificator, 1.0) << speed;
    }
}

TEST (PageModel, PlayingSettersReleaseInputNotesOfTheModelsOwnPagesOnly)
{
    const std::pair<const char*, std::function<void (PageModel&)>> setters[] = {
        { "swingType",   [] (PageModel& p) { p.setSwingType (8); } },
        { "arpType",     [] (PageModel& p) { p.setArpType (1); } },
        { "triggerType", [] (PageModel& p) { p.setPatternTriggerType (0); } },
    };

    for (int index : { 1, 1234 })
    {
        for (const auto& s : setters)
        {
            ModelFixture f;
            std::unique_ptr<PageModel> scratch (index == 1 ? nullptr : new PageModel (&f.model, index));
            auto& page = index == 1 ? *f.model.pages[1] : *scratch;
            MessageRecorder rec (page);

            // Two held notes, like a chord the user holds.
            f.model.heldNotes.hold (60, 100);
            f.model.heldNotes.hold (64, 90);
            s.second (page);
            // a scratch page (tagging, imports) must not cut off the chord the user holds
            EXPECT_EQ (f.model.heldNotes.count(), index == 1 ? 0 : 2) << s.first << " on page " << index;

            EXPECT_TRUE (testenv::deliverPostedMessages());
            // Only the model's own page sends its single change message.
            EXPECT_EQ (rec.messages.size(), index == 1 ? 1 : 0) << s.first;
        }
    }

    // The other setters leave the held notes alone.
    ModelFixture f;
    auto& page = *f.model.pages[1];
    f.model.heldNotes.hold (60, 100);
    page.setSwing (0.6);
    page.setSpeedModificator (2.0);
    page.setOctaveShift (1);
    page.setDeterministicFactor (3);
    page.setPresetName ("p");
    page.setTags ("t");
    // One held note stays after the setters that do not affect playing.
    EXPECT_EQ (f.model.heldNotes.count(), 1);
}

TEST (PageModel, ArpTypeStopsTheContinuousSequencer)
{
    ModelFixture f;
    auto& page = *f.model.pages[0];
    // Trigger type 2 puts a sequencer into continuous mode once a block has run.
    page.setPatternTriggerType (2);

    BlockDriver driver (f.model);
    driver.run (BlockDriver::stopped());

    Sequencer* continuous = nullptr;
    // The continuous sequencer is the one carrying trigger type 2.
    for (auto* s : f.model.sequencers)
        if (s->patternTriggerType == 2)
            continuous = s;

    ASSERT_NE (continuous, nullptr);
    EXPECT_FALSE (continuous->stopped);

    page.setSwingType (8);           // releases input notes only
    EXPECT_FALSE (continuous->stopped);

    page.setArpType (1);
    // Changing the arp type stops the running continuous sequencer.
    EXPECT_TRUE (continuous->stopped);
}

TEST (PageModel, TriggerTypeTwoRestartsTheClock)
{
    ModelFixture f;
    auto& page = *f.model.pages[0];

    // The sample clock of a host that stands has ticked for a while.
    BlockDriver driver (f.model);
    // Twenty stopped blocks let the tick clock run well past 20.
    for (int b = 0; b < 20; ++b)
        driver.run (BlockDriver::stopped());
    ASSERT_GT (f.model.tickClock.transport.currentTick(), 20);
    f.model.tickClock.ticksSinceNoteOn = 2;
    f.model.heldNotes.hold (60, 100);

    // Switching to type 2 resets the tick to noTick, clears ticksSinceNoteOn to -1 and releases
    // held notes.
    page.setPatternTriggerType (2);

    EXPECT_EQ (page.patternTriggerType, 2);
    EXPECT_EQ (f.model.tickClock.transport.currentTick(), TransportReader::noTick);
    EXPECT_EQ (f.model.tickClock.ticksSinceNoteOn, -1);
    EXPECT_EQ (f.model.heldNotes.count(), 0);

    // The clock starts again from the next block's first sample.
    driver.run (BlockDriver::stopped());
    EXPECT_EQ (f.model.tickClock.transport.currentTick(), 2);   // at 0, 229 and 459

    // Setting the current value again does nothing.
    page.setPatternTriggerType (2);
    // Setting the same type again must not reset the clock a second time.
    EXPECT_EQ (f.model.tickClock.transport.currentTick(), 2);

    // Other trigger types leave the clock alone.
    page.setPatternTriggerType (1);
    EXPECT_EQ (f.model.tickClock.transport.currentTick(), 2);
}

TEST (PageModel, InitKeepsOrResetsTheSettings)
{
    ModelFixture f;
    auto& page = *f.model.pages[4];

    auto prepare = [&]
    {
        page.setSwing (0.7);
        page.setSwingType (8);
        page.setSpeedModificator (2.0);
        page.setOctaveShift (2);
        page.setPresetName ("name");
        page.setDeterministicFactor (1234);
        page.setTags ("tags");
        page.setArpType (1);
        page.setPatternTriggerType (0);
        page.scaleModel.setRootNote (5);
        page.inputTransformer.setChordChangeValue (1000);
        auto* p = f.pattern (page, 3);
        p->setFromPatternString ("1|2|3");
        p->setActive (1, true);
        p->setChannel (5);
        p->setWeight (2);
    };

    prepare();
    // With both flags false the page settings survive, but the arp type, the chord change value
    // and the patterns' text, active state and weight are reset while their channel stays.
    page.init (false, false);

    EXPECT_DOUBLE_EQ (page.swing, 0.7);
    EXPECT_EQ (page.swingType, 8);
    EXPECT_DOUBLE_EQ (page.speedModificator, 2.0);
    EXPECT_EQ (page.octaveShift, 2);
    EXPECT_EQ (page.presetName, "name");
    EXPECT_EQ (page.tags, "tags");
    EXPECT_EQ (page.deterministicFactor, 1234);
    EXPECT_EQ (page.scaleModel.rootNote, 5);
    EXPECT_EQ (page.patternTriggerType, 0);
    EXPECT_EQ (page.arpType, 0);
    EXPECT_EQ (page.inputTransformer.chordChangeValue, 0);
    EXPECT_EQ (slotText (f, page, 3), "0|-|-|-");
    EXPECT_EQ (f.pattern (page, 3)->active, 0);
    EXPECT_EQ (f.pattern (page, 3)->weight, 10);
    EXPECT_EQ (f.pattern (page, 3)->channel, 5);

    prepare();
    // With both flags true the settings and the pattern channel return to their defaults too.
    page.init (true, true);

    EXPECT_DOUBLE_EQ (page.swing, 0.5);
    EXPECT_EQ (page.swingType, 16);
    EXPECT_DOUBLE_EQ (page.speedModificator, 1.0);
    EXPECT_EQ (page.octaveShift, 0);
    EXPECT_EQ (page.presetName, "");
    EXPECT_EQ (page.tags, "");
    EXPECT_EQ (page.deterministicFactor, -1);
    EXPECT_EQ (page.scaleModel.rootNote, 0);
    EXPECT_EQ (page.patternTriggerType, 0);   // init never changes the trigger type
    EXPECT_EQ (f.pattern (page, 3)->channel, 1);
}

TEST (PageModel, GroupsAndTopLevelPatterns)
{
    ModelFixture f;
    auto& page = *f.model.pages[5];

    // Slots 0 and 3 start groups; 1 and 2 are children of group 0, 4 a child of group 1.
    f.place (page, 0, 0);
    f.place (page, 1, -1);
    f.place (page, 2, -1);
    f.place (page, 3, 0);
    f.place (page, 4, -1);
    f.pattern (page, 3)->setStartHere (1);

    EXPECT_EQ (page.getLastPositionOfToplevelPattern (0), 2);
    EXPECT_EQ (page.getLastPositionOfToplevelPattern (1), 4);
    EXPECT_EQ (page.getLastPositionOfToplevelPattern (2), -1);
    // A group number past the last group or below zero gives -1.
    EXPECT_EQ (page.getLastPositionOfToplevelPattern (-1), -1);

    EXPECT_EQ (page.getActiveToplevelPatternIDs (false), juce::Array<int> ({ page.patternIds[0], page.patternIds[3] }));
    // Passing true keeps only top-level patterns flagged to start here, so slot 3 alone.
    EXPECT_EQ (page.getActiveToplevelPatternIDs (true), juce::Array<int> ({ page.patternIds[3] }));

    // Inactive patterns neither belong to a group nor end it.
    f.place (page, 6, -1);
    // The child in slot 6 still joins group 1 across the inactive slot 5.
    EXPECT_EQ (page.getLastPositionOfToplevelPattern (1), 6);

    juce::Array<int> reused;
    reused.ensureStorageAllocated (30);
    // This overload fills a caller's array, which lets the reader thread below reuse storage.
    page.getActiveToplevelPatternIDs (false, reused);
    EXPECT_EQ (reused.size(), 2);

    PageModel empty (&f.model, 42);
    EXPECT_EQ (empty.getLastPositionOfToplevelPattern (0), -1);
    EXPECT_TRUE (empty.getActiveToplevelPatternIDs (false).isEmpty());
}

TEST (PageModel, CopiesActivePatternsFromASecondPage)
{
    ModelFixture f;
    PageModel source (&f.model, 42);

    for (int slot : { 0, 2, 5, 7, 9, 11 })
        f.place (source, slot, 0, juce::String (slot) + "|-");

    auto& page = *f.model.pages[6];

    // Starting at slot 25 with false writes nothing and leaves the slot untouched.
    EXPECT_TRUE (page.addActivePatternsFromSecondPage (&source, 25, false).isEmpty());
    EXPECT_EQ (slotText (f, page, 25), "0|-|-|-");
    EXPECT_EQ (f.pattern (page, 25)->active, 0);

    EXPECT_TRUE (page.addActivePatternsFromSecondPage (&source, -1, false).isEmpty());

    // Six copies from slot 24 fill slots 24 to 29 exactly, in source order, active and as
    // children.
    const auto written = page.addActivePatternsFromSecondPage (&source, 24, true);
    ASSERT_EQ (written.size(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (written[i], f.pattern (page, 24 + i));
        EXPECT_EQ (written[i]->active, 1);
        EXPECT_EQ (written[i]->inputSource, -1);
    }

    EXPECT_EQ (slotText (f, page, 24), "0|-");
    EXPECT_EQ (slotText (f, page, 29), "11|-");

    auto& front = *f.model.pages[7];
    const auto atFront = front.addActivePatternsFromSecondPage (&source, 0, true);
    ASSERT_EQ (atFront.size(), 6);
    EXPECT_EQ (atFront[0]->inputSource, 0);      // the copy in slot 0 keeps its input source
    EXPECT_EQ (atFront[1]->inputSource, -1);
    // Source slot 5 is the third active pattern, so it lands in slot 2.
    EXPECT_EQ (slotText (f, front, 2), "5|-");
}

TEST (PageModel, InsertsAGroupFromASecondPage)
{
    ModelFixture f;
    PageModel source (&f.model, 42);
    // In the source, group 1 spans slots 1 to 4: top-level "2", child "3", an inactive slot and
    // child "4".
    f.place (source, 0, 0, "1");
    f.place (source, 1, 0, "2");
    f.place (source, 2, -1, "3");
    f.place (source, 4, -1, "4");   // the inactive slot 3 lies inside the group
    f.place (source, 5, 0, "5");

    {
        // No group 0 on this page: the copies go to the front as top-level patterns.
        auto& page = *f.model.pages[8];
        f.place (page, 0, 0, "9");
        const auto before = page.patternIds;

        // Four copies go to the front, so the page's last four pattern objects move to slots 0 to
        // 3 and the old slot 0 moves to slot 4.
        const auto written = page.addToplevelGroupFromSecondPage (3, &source, 1);
        ASSERT_EQ (written.size(), 4);   // slots 1 to 4 of the source, the inactive one included

        EXPECT_EQ (page.patternIds[0], before[29]);
        EXPECT_EQ (page.patternIds[3], before[26]);
        EXPECT_EQ (page.patternIds[4], before[0]);
        EXPECT_EQ (slotText (f, page, 0), "2");
        EXPECT_EQ (slotText (f, page, 1), "3");
        EXPECT_EQ (slotText (f, page, 3), "4");
        EXPECT_EQ (slotText (f, page, 4), "9");

        for (auto* p : written)
            EXPECT_EQ (p->inputSource, 0);

        EXPECT_EQ (written[2]->active, 0);   // the copy of the inactive slot
    }

    {
        // Behind group 0: the copies join it as children; the slots behind move down.
        auto& page = *f.model.pages[9];
        f.place (page, 0, 0, "7");
        f.place (page, 1, -1, "8");
        f.place (page, 2, 0, "9");

        // The source's group 0 is slot 0 alone; this page's group 0 ends at slot 1, so the copy
        // lands at slot 2.
        const auto written = page.addToplevelGroupFromSecondPage (0, &source, 0);
        ASSERT_EQ (written.size(), 1);
        EXPECT_EQ (written[0], f.pattern (page, 2));
        EXPECT_EQ (slotText (f, page, 2), "1");
        EXPECT_EQ (written[0]->inputSource, -1);
        EXPECT_EQ (slotText (f, page, 3), "9");
        EXPECT_EQ (page.getLastPositionOfToplevelPattern (0), 2);
    }

    {
        // The last slot held a child: the page's last group is switched off.
        auto& page = *f.model.pages[11];
        f.place (page, 0, 0, "7");
        f.place (page, 1, -1, "8");
        f.place (page, 27, 0, "27");
        f.place (page, 28, -1, "28");
        f.place (page, 29, -1, "29");

        // One inserted slot pushes everything from slot 2 down by one, so "27" moves to 28 and the
        // group starting there is switched off.
        const auto written = page.addToplevelGroupFromSecondPage (0, &source, 0);
        ASSERT_EQ (written.size(), 1);
        EXPECT_EQ (slotText (f, page, 2), "1");
        EXPECT_EQ (written[0]->inputSource, -1);
        EXPECT_EQ (slotText (f, page, 28), "27");
        EXPECT_EQ (f.pattern (page, 28)->active, 0);
        EXPECT_EQ (f.pattern (page, 29)->active, 0);
        EXPECT_EQ (f.pattern (page, 1)->active, 1);
        EXPECT_EQ (page.getActiveToplevelPatternIDs (false), juce::Array<int> ({ page.patternIds[0] }));
    }

    {
        auto& page = *f.model.pages[10];
        // A group the source lacks, a negative group and a null source all give nothing.
        EXPECT_TRUE (page.addToplevelGroupFromSecondPage (0, &source, 7).isEmpty());
        EXPECT_TRUE (page.addToplevelGroupFromSecondPage (0, &source, -1).isEmpty());
        EXPECT_TRUE (page.addToplevelGroupFromSecondPage (0, nullptr, 0).isEmpty());
    }
}

TEST (PageModel, NeedsAScale)
{
    ModelFixture f;
    auto& page = *f.model.pages[1];

    page.setPatternTriggerType (0);
    page.inputTransformer.needsAScale = true;
    // Under trigger type 0 the page's transformer flag alone does not ask for a scale.
    EXPECT_FALSE (page.needsAScale());

    page.setPatternTriggerType (1);
    EXPECT_TRUE (page.needsAScale());

    page.inputTransformer.needsAScale = false;
    EXPECT_FALSE (page.needsAScale());

    f.model.inputTransformer->needsAScale = true;
    // The model's own transformer also asks for a scale.
    EXPECT_TRUE (page.needsAScale());
    f.model.inputTransformer->needsAScale = false;

    f.pattern (page, 7)->setMode (3);
    page.setPatternTriggerType (0);
    // A pattern in mode 3 asks for a scale even under trigger type 0.
    EXPECT_TRUE (page.needsAScale());
}

TEST (PageModel, PatternSettersFollowThePageRule)
{
    for (int index : { 2, 42, 1234, 424242, -1 })
    {
        for (bool muted : { false, true })
        {
            ModelFixture f;
            std::unique_ptr<PageModel> scratch (index == 2 ? nullptr : new PageModel (&f.model, index));
            auto& page = index == 2 ? *f.model.pages[2] : *scratch;
            page.muted = muted;

            auto* p = f.pattern (page, 0);
            MessageRecorder rec (*p);
            MessageRecorder stepRec (*p->steps[0]);

            f.model.heldNotes.hold (60, 100);
            p->setActive (1, true);
            p->setFromPatternString ("3|4");

            const bool notifies = index <= 30 && ! muted;
            EXPECT_TRUE (testenv::deliverPostedMessages());
            SCOPED_TRACE (juce::String (index) + (muted ? " muted" : ""));
            EXPECT_EQ (rec.count ("activeChange"), notifies ? 1 : 0);
            EXPECT_EQ (rec.count ("lengthChange"), notifies ? 1 : 0);
            EXPECT_EQ (stepRec.count ("completeChange"), notifies ? 1 : 0);
            EXPECT_EQ (f.model.heldNotes.count(), notifies ? 0 : 1);
            EXPECT_EQ (p->active, 1);
        }
    }
}

TEST (PageModel, ChordChangeActionComesFromPatternPageOrModel)
{
    ModelFixture f;
    auto& page = *f.model.pages[0];
    auto* p = f.pattern (page, 0);
    p->setFromPatternString ("3V(50)");
    p->getStepDataForStep (0, true);

    page.inputTransformer.setChordChangeValue (1000);
    p->inputTransformer.setChordChangeValue (1001);
    // The pattern's own nonzero value wins over the page's.
    EXPECT_EQ (p->getStepDataForSpecialChordChanges()->getString(), "0");

    p->inputTransformer.setChordChangeValue (0);
    // With the pattern's value at 0, the page's value is used.
    EXPECT_EQ (p->getStepDataForSpecialChordChanges()->getString(), "#");

    page.inputTransformer.setChordChangeValue (0);
    f.model.inputTransformer->setChordChangeValue (1001);
    // With both at 0, the model's value decides.
    EXPECT_EQ (p->getStepDataForSpecialChordChanges()->getString(), "0");
    f.model.inputTransformer->setChordChangeValue (0);
}

TEST (PageModel, DeterministicChoiceStaysInRange)
{
    ModelFixture f;
    auto& page = *f.model.pages[0];

    page.setDeterministicFactor (1234);
    EXPECT_EQ (page.getDeterministicChoice (60, 20), 0);      // (1234 x 60 x 9337) mod 20

    page.setDeterministicFactor (-5);
    EXPECT_EQ (page.getDeterministicChoice (61, 4), 3);       // -2847785 mod 4, made non-negative

    page.setDeterministicFactor (100000);
    EXPECT_EQ (page.getDeterministicChoice (127, 10), 2);     // the 32-bit product is -1679184288

    // A range of zero returns 0 rather than dividing by it.
    EXPECT_EQ (page.getDeterministicChoice (60, 0), 0);

    // Extreme factors, INT_MIN included, must still give a choice in 0 to n-1.
    for (int factor : { -2147483647 - 1, -1000, -2, 0, 1, 77, 2147483647 })
    {
        page.setDeterministicFactor (factor);

        for (int note = 12; note < 128; note += 7)
            for (int n : { 1, 2, 3, 30, 1000 })
            {
                const int choice = page.getDeterministicChoice (note, n);
                EXPECT_TRUE (choice >= 0 && choice < n) << factor << " " << note << " " << n;
            }
    }
}

TEST (PageModel, ScratchPagesTakeTheirPatternsAlongWhenTheyGo)
{
    ModelFixture f;
    const auto registered = f.model.patternRegistry.size();
    // The model's own twelve pages register numPatterns patterns each.
    ASSERT_EQ (registered, 12u * PageModel::numPatterns);

    juce::Array<int> firstIds;
    int lastId = 0;

    for (int i = 0; i < 200; ++i)
    {
        PageModel scratch (&f.model, i % 2 == 0 ? 42 : 424242);
        // Each scratch page adds its patterns while it lives and removes them when it goes.
        ASSERT_EQ (f.model.patternRegistry.size(), registered + PageModel::numPatterns);
        if (i == 0)
            firstIds = scratch.patternIds;
        lastId = scratch.patternIds.getLast();
    }

    EXPECT_EQ (f.model.patternRegistry.size(), registered);
    for (int id : firstIds)
        EXPECT_EQ (f.model.getPatternModelForId (id), nullptr) << id;

    // The model's own pages keep theirs.
    for (auto* page : f.model.pages)
        for (int id : page->patternIds)
            ASSERT_NE (f.model.getPatternModelForId (id), nullptr) << id;

    // The ids of patterns that went are not handed out again.
    PageModel next (&f.model, 42);
    // Ids are not reused: the next page starts right after the last id ever given.
    EXPECT_EQ (next.patternIds[0], lastId + 1);
}

TEST (PageModel, SequencerReadsWhileTheMessageThreadEdits)
{
    ModelFixture f;
    auto& page = *f.model.pages[0];
    auto* p = f.pattern (page, 0);
    std::atomic<bool> done { false };
    std::atomic<int> problems { 0 };

    std::thread audio ([&]
    {
        juce::Array<int> ids;
        ids.ensureStorageAllocated (30);

        while (! done)
        {
            // The reader holds the callback lock as the audio thread would.
            const juce::ScopedLock sl (f.model.getCallbackLock());
            page.getActiveToplevelPatternIDs (false, ids);

            for (int i = 0; i < 600; ++i)
            {
                auto* step = p->getStepDataForStep (i, true);

                // Each step asked for must exist, its index must be i wrapped by the length, and
                // it must lie inside the steps array.
                if (step == nullptr || step->index != i % p->length || step->index >= p->steps.size())
                    ++problems;
                else
                    problems += step->extraData.getValue ('n', 0) > 100 ? 1 : 0;
            }

            p->getStepDataForSpecialChordChanges();
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        juce::StringArray t;
        // Between 1 and 513 steps per round, so the step array grows and shrinks.
        for (int i = 0; i < 1 + (round * 37) % 513; ++i)
            t.add (juce::String (i % 5) + "{n(" + juce::String (1 + i % 100) + ",1)}");

        p->setFromPatternString (t.joinIntoString ("|"));
        p->setLength ((round * 13) % 40);
        p->setActive (round % 2, true);
        // The first step's extra data is rewritten every round while the reader reads it.
        p->steps[0]->setExtraDataValuesFromString ("{n(50,1)r(20)}");
    }

    done = true;
    audio.join();
    EXPECT_EQ (problems.load(), 0);
}
