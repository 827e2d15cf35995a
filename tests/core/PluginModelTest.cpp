/*
 * Exercises PluginModel through its public fields and a block driver: construction of pages,
 * patterns, settings folders and product variables, then audio blocks that switch pages, hold
 * input notes and advance the tick clock. Host positions are given in quarter notes at 44100
 * samples per second, so one quarter at 120 bpm is 22050 samples and one tick is 22050 / 96 =
 * 229.6875 samples. ClockedModel swaps the model's millisecond clock for a field the test advances
 * by hand, so timer and quiet-period rules can be stepped exactly. MessageRecorder counts what the
 * model posts to the message thread, and many tests pump the message loop because the model
 * finishes work there rather than inside the audio call.
 */
#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "core/MidiFileRecorder.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "support/BlockDriver.h"
#include "support/BlockedSettingsWriteTest.h"
#include "support/MessageRecorder.h"
#include "storage/FreshDocumentsFolder.h"

using testenv::BlockDriver;
using testenv::MessageRecorder;

namespace
{
// Build configuration used by most tests; its flavour "0" adds no built-in variables, unlike the
// flavour "2" case below.
const BuildConfig plainPlayer { "Tonalyx", "0" };

// Builds a MidiBuffer from message and sample-position pairs; JUCE keeps events added at one
// position in insertion order, which the same-sample note cases depend on.
juce::MidiBuffer events (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
{
    juce::MidiBuffer b;
    for (auto& e : list)
        b.addEvent (e.first, e.second);
    return b;
}

// A model whose clock the test sets; the quiet period is over unless said otherwise.
struct ClockedModel
{
    // The clock lambda reads this object's now, so advancing now ages every time the model
    // compares. Setting constructionTimeMs 20000 ms back puts the model past its quiet period, and
    // the last input note is placed 2000 ms back.
    explicit ClockedModel (const BuildConfig& config = plainPlayer, bool quietPeriodOver = true)
        : model (config)
    {
        model.clock = [this] { return now; };
        model.constructionTimeMs = quietPeriodOver ? now - 20000.0 : now;
        model.lastInputNoteEventMs = now - 2000.0;
    }

    // Start time in ms, large enough that subtracting 20000 still leaves a positive value.
    double now = 1.0e6;
    PluginModel model;
};
}

// A fresh model opens on page 0 of 12, and only the first pattern slot of page 0 is active,
// holding its default pattern over the full length.
TEST (PluginModel, NewInstanceHasItsFirstPatternAndPages)
{
    PluginModel model (plainPlayer);

    ASSERT_EQ (model.pages.size(), 12);
    EXPECT_EQ (model.currentPageNumber, 0);
    EXPECT_EQ (model.mainScreenPage, 0);
    EXPECT_EQ (model.pages[0]->patternTriggerType, 1);

    auto* first = model.getPatternModelForId (model.pages[0]->patternIds[0]);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->active, 1);
    EXPECT_EQ (first->getPatternStringForArea (0, first->length), "0|-|1|-|2|-");

    for (int slot = 1; slot < PageModel::numPatterns; ++slot)
        EXPECT_EQ (model.getPatternModelForId (model.pages[0]->patternIds[slot])->active, 0) << slot;
}

TEST (PluginModel, PatternIdsAreUniqueAcrossPages)
{
    PluginModel model (plainPlayer);
    std::set<int> ids;

    for (auto* page : model.pages)
        for (int id : page->patternIds)
            EXPECT_TRUE (ids.insert (id).second) << id;

    // Twelve pages times numPatterns slots must give that many distinct ids; an unknown id such as
    // -5 yields nullptr rather than failing.
    EXPECT_EQ ((int) ids.size(), 12 * PageModel::numPatterns);
    EXPECT_EQ (model.getPatternModelForId (-5), nullptr);
}

TEST (PluginModel, CreatesFoldersAndPassesTheWriteTest)
{
    // Constructing a model is enough to create every storage folder and leave a testWrite file in
    // the settings folder; success leaves the error flag off and the text empty.
    PluginModel model (plainPlayer);

    for (auto& dir : { LoadSave::baseDirectory(), LoadSave::patternsDirectory(), LoadSave::presetsNewDirectory(),
                       LoadSave::presetsDirectory(), LoadSave::settingsDirectory(), LoadSave::dataDirectory(),
                       LoadSave::baseDirectoryShared(), LoadSave::lastChordProgressionsDirectoryShared(),
                       LoadSave::ownChordProgressionsDirectoryShared() })
        EXPECT_TRUE (dir.isDirectory()) << dir.getFullPathName();

    EXPECT_TRUE (LoadSave::settingsDirectory().getChildFile ("testWrite").existsAsFile());
    EXPECT_FALSE (model.settingsFolderNotWritable);
    EXPECT_TRUE (model.settingsFolderErrorText.isEmpty());
}

TEST (PluginModel, WriteTestFailureKeepsAnErrorText)
{
    // The blocker must be in place before the model is built, because the write test runs in the
    // constructor; the ASSERT stops the test if the environment could not block writing.
    testenv::BlockedSettingsWriteTest blockedWriteTest;
    ASSERT_TRUE (blockedWriteTest.blocked);

    PluginModel model (plainPlayer);
    EXPECT_TRUE (model.settingsFolderNotWritable);
    EXPECT_TRUE (model.settingsFolderErrorText.startsWith ("Error: It is not possible to write to the settings directory."));
    EXPECT_TRUE (model.settingsFolderErrorText.contains (LoadSave::settingsDirectory().getFullPathName()));
    EXPECT_TRUE (model.settingsFolderErrorText.contains ("You can contact the Tavernel support here:\n"));
}

TEST (PluginModel, ProductCodes)
{
    // Lookup is exact and case-sensitive: a lower-case name falls back to "tvl" just like an
    // unknown or empty name, and two different names can share one code.
    const std::pair<const char*, const char*> cases[] = {
        { "Tonalyx", "tx" }, { "Pexwood", "px" }, { "Sellavine", "px" }, { "Corrantel", "crl" },
        { "Ovidane", "ov" }, { "tonalyx", "tvl" }, { "Unknown", "tvl" }, { "", "tvl" }
    };
    for (auto& c : cases)
        EXPECT_EQ (PluginModel::productCodeFor (c.first), juce::String (c.second)) << c.first;
}

TEST (PluginModel, ProductVariablesComeFromTheEmbeddedText)
{
    PluginModel model (plainPlayer);
    EXPECT_EQ (model.getIntVariable ("enableDefaultCFX", 7), 0);
    // getStringVariable returns the stored text with its type word, while getIntVariable parses it
    // to 0 instead of returning the fallback 7; unknown names give their fallback.
    EXPECT_EQ (model.getStringVariable ("enableDefaultCFX", {}), "int 0");
    EXPECT_EQ (model.getIntVariable ("uiWidth", 0), 0);
    EXPECT_EQ (model.getStringVariable ("demoFileName", "none"), "none");
    EXPECT_EQ (model.getColourVariable ("missing", "#FF000000").getARGB(), 0xFF000000u);
}

TEST (PluginModel, GeneratorFlavourAddsItsBuiltInVariables)
{
    // Flavour "2" places built-in lines ahead of the embedded resource, so uiWidth and uiHeight
    // appear and the escaped newline in testString2 comes back as a real line break.
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    EXPECT_EQ (model.getIntVariable ("uiWidth", 0), 900);
    EXPECT_EQ (model.getIntVariable ("uiHeight", 0), 510);
    EXPECT_EQ (model.getStringVariable ("testString2", {}), "hello\nworld");
    EXPECT_EQ (model.getIntVariable ("enableDefaultCFX", 7), 0); // the resource comes after the built-in lines
}

//==============================================================================
// Block processing

TEST (PluginModel, NonNoteEventsPassThroughAtTheirPositionsAndInputNotesNever)
{
    PluginModel model (plainPlayer);
    BlockDriver driver (model);

    const juce::uint8 sysexData[] = { 0x7d, 0x01, 0x02 };
    auto in = events ({ { juce::MidiMessage::controllerEvent (3, 7, 100), 10 },
                        { juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100), 50 },
                        { juce::MidiMessage::pitchWheel (3, 9000), 100 },
                        { juce::MidiMessage::programChange (3, 12), 200 },
                        { juce::MidiMessage::createSysExMessage (sysexData, 3), 300 },
                        { juce::MidiMessage::channelPressureChange (3, 40), 400 },
                        { juce::MidiMessage::noteOff (5, 60), 450 } });

    // One block with the host transport stopped, so only the input filtering is under test, not
    // playback timing.
    auto out = driver.run (BlockDriver::stopped(), in);

    std::vector<std::pair<int, juce::MidiMessage>> passed;
    // The whole output is scanned: no note from input channel 5 may appear anywhere, while each
    // other event must keep its sample position and order.
    for (const auto meta : out)
    {
        const auto m = meta.getMessage();
        EXPECT_FALSE (m.isNoteOnOrOff() && m.getChannel() == 5) << "input note passed through";
        if (! m.isNoteOnOrOff())
            passed.emplace_back (meta.samplePosition, m);
    }

    // Five of the seven inputs are non-note events, and all five must survive: controller, pitch
    // wheel, program change, sysex and channel pressure.
    ASSERT_EQ (passed.size(), 5u);
    EXPECT_EQ (passed[0].first, 10);
    EXPECT_EQ (passed[1].first, 100);
    EXPECT_EQ (passed[2].first, 200);
    EXPECT_EQ (passed[3].first, 300);
    EXPECT_EQ (passed[4].first, 400);
    EXPECT_TRUE (passed[0].second.isController());
    EXPECT_TRUE (passed[1].second.isPitchWheel());
    EXPECT_TRUE (passed[2].second.isProgramChange());
    EXPECT_TRUE (passed[3].second.isSysEx());
    EXPECT_TRUE (passed[4].second.isChannelPressure());
}

TEST (PluginModel, LowNotesSwitchPagesAndAreNeverHeld)
{
    PluginModel model (plainPlayer);
    BlockDriver driver (model);
    MessageRecorder messages (model);

    // Notes 0 to 11 select the page of the same number and are consumed, so they never enter
    // heldNotes; note 12 is the first held like a normal note.
    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOn (1, 2, (juce::uint8) 100), 0 } }));
    EXPECT_EQ (model.currentPageNumber, 2);
    EXPECT_FALSE (model.heldNotes.isHeld (2));

    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOn (1, 11, (juce::uint8) 1), 5 } }));
    EXPECT_EQ (model.currentPageNumber, 11);   // any velocity above 0 switches
    EXPECT_FALSE (model.heldNotes.isHeld (11));

    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOn (1, 12, (juce::uint8) 100), 0 } }));
    EXPECT_EQ (model.currentPageNumber, 11);
    EXPECT_TRUE (model.heldNotes.isHeld (12));

    // Two switches post two pageChange messages; waitFor pumps until both arrive, and the count
    // shows that note 12 added none.
    EXPECT_TRUE (messages.waitFor ("pageChange", 2));
    EXPECT_EQ (messages.count ("pageChange"), 2);
}

TEST (PluginModel, PageSwitchingCanBeDisabled)
{
    PluginModel model (plainPlayer);
    BlockDriver driver (model);
    model.pageSwitchingEnabled = false;

    // With switching off, note 4 leaves the page at 0.
    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOn (1, 4, (juce::uint8) 100), 0 } }));
    EXPECT_EQ (model.currentPageNumber, 0);
}

TEST (PluginModel, InputNoteRulesTable)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::MidiMessage, int>> input;
        bool held64;
    };

    // Each case runs on a fresh model and only the final state of note 64 counts. A note-on
    // followed by a note-off at the same sample cancel each other, leaving the state from before:
    // a note struck at sample 1 stays held, while a note ended at sample 7 stays ended. Velocity 1
    // is below the hold threshold and 2 is not; controller 123 on channel 10 also releases the
    // note played on channel 1.
    const std::vector<Case> cases = {
        { "velocity 1 is ignored", { { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 1), 0 } }, false },
        { "velocity 2 is held", { { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 2), 0 } }, true },
        { "on then off at one sample cancels both",
          { { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 7 }, { juce::MidiMessage::noteOff (1, 64), 7 } }, false },
        { "off then on at one sample holds again",
          { { juce::MidiMessage::noteOff (1, 64), 7 }, { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 7 } }, true },
        { "a held note ended and struck again for no time at one sample ends",
          { { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 1 }, { juce::MidiMessage::noteOff (1, 64), 7 },
            { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 7 }, { juce::MidiMessage::noteOff (1, 64), 7 } }, false },
        { "a held note struck for no time at one sample stays held",
          { { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 1 }, { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 7 },
            { juce::MidiMessage::noteOff (1, 64), 7 } }, true },
        { "note-on with velocity 0 is a note-off",
          { { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 1 }, { juce::MidiMessage (0x90, 64, 0), 9 } }, false },
        { "controller 123 on any channel releases everything",
          { { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 1 }, { juce::MidiMessage::allNotesOff (10), 9 } }, false },
    };

    for (const auto& c : cases)
    {
        PluginModel model (plainPlayer);
        BlockDriver driver (model);
        juce::MidiBuffer in;
        for (auto& e : c.input)
            in.addEvent (e.first, e.second);

        driver.run (BlockDriver::stopped(), in);
        EXPECT_EQ (model.heldNotes.isHeld (64), c.held64) << c.what;
        // pending must be set only when note 64 is held and its slot has no sequencer attached;
        // when nothing is held it must be false.
        EXPECT_EQ (model.heldNotes.pending, c.held64 && model.heldNotes.slots[64].entry.sequencer == nullptr) << c.what;
    }
}

TEST (PluginModel, FirstVelocityOfAHeldNoteIsKept)
{
    PluginModel model (plainPlayer);
    BlockDriver driver (model);
    // A second note-on for the already held note, 100 samples later, must not replace the first
    // entry's velocity of 33.
    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOn (1, 70, (juce::uint8) 33), 0 },
                                                  { juce::MidiMessage::noteOn (1, 70, (juce::uint8) 99), 100 } }));
    ASSERT_TRUE (model.heldNotes.isHeld (70));
    EXPECT_EQ (model.heldNotes.slots[70].entry.velocity, 33);
}

TEST (PluginModel, HeldNotesAreVisitedInTheOrderOfTheMapSlots)
{
    PluginModel model (plainPlayer);
    // hold is called directly without a block, so only the slot order of the map is under test.
    for (int note : { 12, 113, 60, 101 })
        model.heldNotes.hold (note, 100);

    std::vector<int> order;
    model.heldNotes.forEachInSlotOrder ([&] (InputNote& n) { order.push_back (n.note); return true; });

    // slots: 101 -> 0, 12 and 113 -> 12 (113 newer, so first), 60 -> 60
    EXPECT_EQ (order, (std::vector<int> { 101, 113, 12, 60 }));
}

//==============================================================================
// Tick clock

TEST (PluginModel, TickClockFollowsTheHostAt96TicksPerQuarter)
{
    PluginModel model (plainPlayer);
    // Blocks of 512 samples starting exactly on quarter 4.0 at the default 120 bpm, so tick 0 lies
    // on a quarter.
    BlockDriver driver (model, 512);

    driver.run (BlockDriver::playing (4.0));
    EXPECT_FALSE (model.tickClock.transport.startsBetweenQuarters());
    EXPECT_DOUBLE_EQ (model.tickClock.samplesPerTick(), 229.6875);
    // last sample 511: 511 / 229.6875 = 2.22 ticks
    EXPECT_EQ (model.tickClock.transport.currentTick(), 2);

    // The second block's position follows exactly 512 samples on, so the run continues instead of
    // restarting.
    driver.run (BlockDriver::playing (4.0 + 512.0 / 22050.0));
    // last sample of the second block: 1023 / 229.6875 = 4.45 ticks
    EXPECT_EQ (model.tickClock.transport.currentTick(), 4);
    EXPECT_TRUE (model.tickClock.transport.runUnderway());
}

TEST (PluginModel, TickLengthFollowsTheHostTempo)
{
    PluginModel model (plainPlayer);
    BlockDriver driver (model, 512);

    // At 90 bpm a quarter lasts 44100 * 60 / 90 = 29400 samples, which is 306.25 samples per tick.
    driver.run (BlockDriver::playing (0.0, 90.0));
    EXPECT_DOUBLE_EQ (model.tickClock.samplesPerTick(), 306.25);
    EXPECT_EQ (model.tickClock.transport.currentTick(), 1); // 511 / 306.25

    // The position advances by 512 samples' worth at 90 bpm so the block follows on from the
    // first; the tempo passed here is 0.
    driver.run (BlockDriver::playing (512.0 * 90.0 / (60.0 * 44100.0), 0.0)); // tempo 0 counts as 120
    EXPECT_DOUBLE_EQ (model.tickClock.samplesPerTick(), 229.6875);
}

TEST (PluginModel, StartPointRulesTable)
{
    // Where tick 0 lies, told by the tick the first block ends in: the host's position at its
    // last sample (511 samples on) less tick 0's, in ticks.
    struct Case { double ppq; double tickZero; bool notOnQuarter; };
    const Case cases[] = {
        { 4.0, 4.0, false },
        { 3.5, 4.0 + 1.0 / 96.0, true },
        { 3.3, 4.0 + 1.0 / 96.0, true },
        { -2.0, 1.0 / 96.0, true },        // count-in
    };

    for (const auto& c : cases)
    {
        PluginModel model (plainPlayer);
        BlockDriver driver (model);
        driver.run (BlockDriver::playing (c.ppq));
        // For 3.5, tick 0 lies 1/96 after quarter 4: (3.5 + 0.02317 - 4.01042) * 96 = -46.8,
        // floored to -47, so ticks before tick 0 are negative. A start exactly on a quarter puts
        // tick 0 there.
        const auto expected = (juce::int64) std::floor ((c.ppq + 511.0 / 22050.0 - c.tickZero) * 96.0);
        EXPECT_EQ (model.tickClock.transport.currentTick(), expected) << c.ppq;
        EXPECT_EQ (model.tickClock.transport.startsBetweenQuarters(), c.notOnQuarter) << c.ppq;
        // Each case is the first block of a fresh model, so the transport plan reports the start
        // of a run.
        EXPECT_TRUE (model.tickClock.transport.plan().runStarts()) << c.ppq;
    }
}

TEST (PluginModel, JumpBackRestartsTheClockAndCountsLoopPasses)
{
    PluginModel model (plainPlayer);
    BlockDriver driver (model, 441); // 441 samples = 0.02 quarter notes at 120 bpm
    const auto& ticks = model.tickClock.transport; // driven by the host positions below

    for (int b = 0; b < 400; ++b) // from 16.0 to 24.0
        driver.run (BlockDriver::playing (16.0 + b * 0.02));
    // Eight quarters make 768 ticks; the looser bound allows for where the last block ends.
    ASSERT_GT (ticks.currentTick(), 760);

    // Moving back from about 24 to 8 is a jump: tick 0 is placed at 8.0, and 440 samples on give
    // 440 / 229.6875 = 1.9, tick 1.
    driver.run (BlockDriver::playing (8.0));
    EXPECT_TRUE (ticks.plan().jumps());
    EXPECT_EQ (ticks.currentTick(), 1);   // from 8.0, 440 samples

    // moving back by less than half a quarter note is not a jump, but the ticks follow the
    // position back at once; within a sample they do not
    for (int b = 1; b < 100; ++b)
        driver.run (BlockDriver::playing (8.0 + b * 0.02));
    const auto before = ticks.currentTick();
    // Half a sample behind the expected position is not a move, and the tick must not go backwards
    // for it.
    driver.run (BlockDriver::playing (8.0 + 100 * 0.02 - 0.5 / 22050.0));
    EXPECT_FALSE (ticks.plan().moves());
    EXPECT_GE (ticks.currentTick(), before);
    // Going back 0.4 quarter is a move but not a jump; tick 0 stays at 8.0, so the tick is (2.02 -
    // 0.4 + 440 / 22050) * 96 = 157.4, truncated to 157.
    driver.run (BlockDriver::playing (8.0 + 101 * 0.02 - 0.4));
    EXPECT_TRUE (ticks.plan().moves());
    EXPECT_FALSE (ticks.plan().jumps());
    EXPECT_LT (ticks.currentTick(), before);
    EXPECT_EQ (ticks.currentTick(), (juce::int64) ((101 * 0.02 - 0.4 + 440.0 / 22050.0) * 96));

    // a jump to between two quarter notes puts tick 0 where the host jumped to
    driver.run (BlockDriver::playing (7.5));
    EXPECT_TRUE (ticks.plan().jumps());
    // 440 samples from the new tick 0 at 7.5 give tick 1 again.
    EXPECT_EQ (ticks.currentTick(), 1);
}

TEST (PluginModel, HostStopEndsTheRunButTheSampleClockGoesOn)
{
    PluginModel model (plainPlayer);
    BlockDriver driver (model);

    driver.run (BlockDriver::playing (0.0));
    driver.run (BlockDriver::playing (512.0 / 22050.0));
    const auto tickAtStop = model.tickClock.transport.currentTick();
    ASSERT_TRUE (model.tickClock.transport.runUnderway());

    // The stopped block ends both the run and the recording, but leaves the file unfinished.
    driver.run (BlockDriver::stopped());
    EXPECT_FALSE (model.tickClock.transport.runUnderway());
    // The block ends the recording; the message thread builds its file.
    EXPECT_FALSE (model.midiFileRecorder->isRecording);
    EXPECT_FALSE (model.midiFileRecorder->isFinalized);
    // Called directly so the test does not depend on the message loop to finish the file.
    model.midiFileRecorder->finishClosedRun();
    EXPECT_TRUE (model.midiFileRecorder->isFinalized);
    // The tick keeps advancing through the stopped block even though no run is underway.
    EXPECT_GT (model.tickClock.transport.currentTick(), tickAtStop);
}

TEST (PluginModel, FreeRunningClockStartsWithANoteAndStops1500msAfterTheLast)
{
    ClockedModel m;
    auto& model = m.model;
    BlockDriver driver (model, 512);

    // With the host stopped, a note-on starts a free-running run, recorded with followsHost off.
    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    // the run's clock starts at the note: ticks at samples 0, 229 and 459
    EXPECT_EQ (model.tickClock.transport.currentTick(), 2);
    EXPECT_TRUE (model.midiFileRecorder->isRecording);
    EXPECT_FALSE (model.midiFileRecorder->followsHost);

    // the message pump's timer starts the model's timer on behalf of the audio thread
    EXPECT_TRUE (testenv::pumpUntil ([&] { return model.isTimerRunning(); }));

    driver.run (BlockDriver::stopped());
    EXPECT_EQ (model.tickClock.transport.currentTick(), 4); // 689 and 918

    // The note-off comes 300 ms later; the stop delay counts from it, not from the note-on.
    m.now += 300.0;
    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOff (1, 60), 0 } }));
    EXPECT_FALSE (model.heldNotes.isHeld (60));

    // 1400 ms after the note-off is inside the limit, so the timer keeps running and the recording
    // is not finalised.
    m.now += 1400.0;
    model.timerCallback();
    MessageRecorder::pump (40);   // a fixed time: the timer must not stop
    EXPECT_TRUE (model.isTimerRunning());
    EXPECT_FALSE (model.midiFileRecorder->isFinalized);

    m.now += 200.0; // 1600 ms after the note-off
    model.timerCallback();
    // Stopping the timer and finalising the file both complete on the message thread, so the test
    // pumps until both are seen.
    EXPECT_TRUE (testenv::pumpUntil ([&] { return ! model.isTimerRunning() && model.midiFileRecorder->isFinalized; }));
    EXPECT_FALSE (model.isTimerRunning());
    EXPECT_TRUE (model.midiFileRecorder->isFinalized);
}

TEST (PluginModel, HeldNoteKeepsTheFreeRunningClockAlive)
{
    ClockedModel m;
    auto& model = m.model;
    BlockDriver driver (model);

    driver.run (BlockDriver::stopped(), events ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    ASSERT_TRUE (testenv::pumpUntil ([&] { return model.isTimerRunning(); }));
    // 5000 ms is far past the stop delay, yet note 60 was never released, so the timer must keep
    // running.
    m.now += 5000.0;
    model.timerCallback();
    MessageRecorder::pump (40);   // a fixed time: the held note keeps the timer running
    EXPECT_TRUE (model.isTimerRunning());
    EXPECT_TRUE (model.heldNotes.isHeld (60));
}

//==============================================================================
// Pages and host notification

TEST (PluginModel, SetCurrentPageNumberRules)
{
    // ClockedModel puts the test past the quiet period, so each real page change reaches the host
    // counter.
    ClockedModel m;
    auto& model = m.model;
    MessageRecorder messages (model);

    model.setCurrentPageNumber (0, false); // same page: nothing
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (messages.count ("pageChange"), 0);
    EXPECT_EQ (model.internalChangeNumber, 0);

    model.setCurrentPageNumber (0, true); // forced: restart and "pageChange", host not told
    EXPECT_TRUE (messages.waitFor ("pageChange", 1));
    EXPECT_EQ (messages.count ("pageChange"), 1);
    EXPECT_EQ (model.internalChangeNumber, 0);

    // A real change moves to page 5, raises internalChangeNumber to 1 and posts the second
    // pageChange.
    model.setCurrentPageNumber (5, false);
    EXPECT_TRUE (messages.waitFor ("pageChange", 2));
    EXPECT_EQ (model.currentPageNumber, 5);
    EXPECT_EQ (messages.count ("pageChange"), 2);
    EXPECT_EQ (model.internalChangeNumber, 1);

    model.pageSwitchingEnabled = false;
    model.setCurrentPageNumber (6, false); // refused, but the host is still told
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (model.currentPageNumber, 5);
    EXPECT_EQ (messages.count ("pageChange"), 2);
    // The refused call still counts as a host notification, taking the counter to 2.
    EXPECT_EQ (model.internalChangeNumber, 2);
}

TEST (PluginModel, OutOfRangePageNumbersAreRefused)
{
    ClockedModel m;
    // Pages -1, 12 and 99 lie outside 0 to 11; even a forced call leaves the model on page 0.
    for (int page : { -1, 12, 99 })
    {
        m.model.setCurrentPageNumber (page, true);
        EXPECT_EQ (m.model.currentPageNumber, 0) << page;
    }
}

TEST (PluginModel, HostIsNotToldDuringTheQuietPeriod)
{
    // Construction time equals now, so the first call falls inside the quiet period and neither
    // arms notification nor counts.
    ClockedModel m (plainPlayer, false);
    auto& model = m.model;
    MessageRecorder messages (model);

    model.informHostAboutChanges();
    EXPECT_EQ (model.internalChangeNumber, 0);
    EXPECT_FALSE (model.hostNotificationArmed);

    // 10501 ms later the quiet period is over: the call arms notification, counts to 1 and posts
    // internalChangeNumberChange.
    m.now += 10501.0;
    model.informHostAboutChanges();
    EXPECT_TRUE (model.hostNotificationArmed);
    EXPECT_EQ (model.internalChangeNumber, 1);
    EXPECT_TRUE (messages.waitFor ("internalChangeNumberChange"));
    EXPECT_EQ (messages.count ("internalChangeNumberChange"), 1);
}

TEST (PluginModel, ChangeCounterWrapsAndMutedPagesStaySilent)
{
    ClockedModel m;
    auto& model = m.model;

    // From 997, a single notification wraps the counter back to 0.
    model.internalChangeNumber = 997;
    model.informHostAboutChanges();
    EXPECT_EQ (model.internalChangeNumber, 0);

    // A muted current page and an active offline render each suppress the count, so it stays at 0.
    model.getCurrentPage()->muted = true;
    model.informHostAboutChanges();
    EXPECT_EQ (model.internalChangeNumber, 0);
    model.getCurrentPage()->muted = false;

    model.offlineRenderActive = 1;
    model.informHostAboutChanges();
    EXPECT_EQ (model.internalChangeNumber, 0);
}

TEST (PluginModel, MessagesFromOtherThreadsArriveOnTheMessageThread)
{
    PluginModel model (plainPlayer);
    MessageRecorder messages (model);

    // Ten posts from another thread must all be delivered on the message thread, with none dropped
    // or merged.
    std::thread audio ([&] { for (int i = 0; i < 10; ++i) model.postMessage ("pageChange"); });
    audio.join();

    EXPECT_TRUE (messages.waitFor ("pageChange", 10));
    EXPECT_EQ (messages.count ("pageChange"), 10);
}

TEST (PluginModel, SettingsRelayReachesEveryInstanceAndIsRemovedWithTheLast)
{
    {
        // SettingsHelper is shared static state: the first model creates it, each model adds one
        // listener, and only the last one destroyed removes it and resets the pointer to nullptr.
        PluginModel a (plainPlayer);
        {
            PluginModel b (plainPlayer);
            EXPECT_EQ (SettingsHelper::listenerCounter, 2);
            ASSERT_NE (SettingsHelper::settingsHelper, nullptr);

            // Recording on the helper itself shows that one broadcast posts exactly one
            // updateSettingsInAllInstances message there, not one per instance.
            MessageRecorder relay (*SettingsHelper::settingsHelper);
            SettingsHelper::updateSettingsInAllInstances();
            EXPECT_TRUE (relay.waitFor ("updateSettingsInAllInstances"));
            EXPECT_EQ (relay.count ("updateSettingsInAllInstances"), 1);
        }
        EXPECT_EQ (SettingsHelper::listenerCounter, 1);
        EXPECT_NE (SettingsHelper::settingsHelper, nullptr);
    }
    EXPECT_EQ (SettingsHelper::settingsHelper, nullptr);
    EXPECT_EQ (SettingsHelper::listenerCounter, 0);
}

// Its own documents folder: the settings written here must not reach other tests.
class PluginModelSettings : public FreshDocumentsFolder {};

TEST_F (PluginModelSettings, SavedSettingsAreReloadedByEveryInstance)
{
    // Both instances share one fresh documents folder; b sees a's changes only through the save
    // and the relay, so the test pumps until both values arrive.
    PluginModel a (plainPlayer);
    PluginModel b (plainPlayer);
    // Precondition: the default string must differ from the one set below, otherwise the reload
    // would prove nothing.
    ASSERT_NE (a.inputTransformer->dataString, "3,0,0,0,0,0,0_0");

    a.inputTransformer->setValuesFromString ("3,0,0,0,0,0,0_0");
    a.variables.setDouble ("uiScaleFactor", 1.5);
    a.settings.save(); // tells every instance through the relay

    EXPECT_TRUE (testenv::pumpUntil ([&] { return b.inputTransformer->dataString == a.inputTransformer->dataString
                                                 && b.getDoubleVariable ("uiScaleFactor", 1.0) == 1.5; }));
    EXPECT_EQ (b.inputTransformer->dataString, a.inputTransformer->dataString);
    EXPECT_DOUBLE_EQ (b.getDoubleVariable ("uiScaleFactor", 1.0), 1.5);
}

TEST (PluginModel, TheHeldNoteCountFollowsHoldingReleasingAndClearing)
{
    PluginModel model (plainPlayer);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int expected;
    };

    // Steps run in order on one model; each is checked against count() and against a scan of all
    // 128 notes, so the counter and the slots must agree. Repeated holds and releases leave the
    // count unchanged, and notes 128 and -1 are ignored.
    const Step steps[] = {
        { "hold 60", [&] { model.heldNotes.hold (60, 100); }, 1 },
        { "hold 60 again", [&] { model.heldNotes.hold (60, 90); }, 1 },
        { "hold 64", [&] { model.heldNotes.hold (64, 90); }, 2 },
        { "out of range", [&] { model.heldNotes.hold (128, 90); model.heldNotes.release (-1); }, 2 },
        { "release 61 (not held)", [&] { model.heldNotes.release (61); }, 2 },
        { "release 60", [&] { model.heldNotes.release (60); }, 1 },
        { "release 60 again", [&] { model.heldNotes.release (60); }, 1 },
        { "hold 12, clear", [&] { model.heldNotes.hold (12, 1); model.heldNotes.clear(); }, 0 },
    };

    for (const auto& s : steps)
    {
        s.act();
        EXPECT_EQ (model.heldNotes.count(), s.expected) << s.what;

        int counted = 0;
        for (int note = 0; note < 128; ++note)
            counted += model.heldNotes.isHeld (note) ? 1 : 0;
        EXPECT_EQ (counted, s.expected) << s.what;
    }
}
