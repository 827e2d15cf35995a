/*
 * Checks ChordProgressionDisplayComponent on the fixture's four-chord lane. It covers the display
 * range, painted colours, footer notes, chord-edge dragging with 48-tick snapping, note dragging
 * and double-click editing, the playback cursor with its stop-check timer, and how a note-drag
 * render waits behind a render already running. Tests read internals such as lowestNote,
 * resizeEdge, noteDragActive and stopCheck, and they call the mouse and timer callbacks directly.
 * Tests that loop over cases reload the chords and call updateDisplayRange every time, so no case
 * inherits edits from the one before.
 */
#include "ChordLaneFixture.h"

#include <thread>

#include "generator/PatchModel.h"
#include "ui/shared/Palette.h"

namespace C = Palette::ChordLane;

class ChordProgressionDisplayComponentTest : public ChordLaneFixture {};

TEST_F (ChordProgressionDisplayComponentTest, TheDisplayRangeCoversTheNotesInWholeOctavesAndTheBarsOfTheSignature)
{
    struct Case { std::vector<std::vector<int>> chords; int numerator, denominator; int low, high, bars; };
    // The range rounds down and up to whole octaves, so 48..67 shows as 48..72. An empty
    // progression falls back to 36..60. A single 60 still spans at least one octave, giving
    // 60..72. In 3/4 a bar is 384 * 3 / 4 = 288 ticks, and notes ending at tick 1151 need 4 bars.
    // A zero numerator or denominator, or an absurd one, falls back to 1 bar.
    const Case cases[] = {
        { { { 48, 52, 55 }, { 50, 55, 67 } }, 4, 4, 48, 72, 2 },     // 48..67 shows 48..72
        { {}, 4, 4, 36, 60, 1 },                                       // empty
        { { { 48, 60 } }, 4, 4, 48, 60, 1 },                           // already on an octave
        { { { 50 }, { 50 }, { 50 } }, 3, 4, 48, 60, 4 },               // 1151 ticks of 288-tick bars
        { { { 60 } }, 0, 4, 60, 72, 1 },                               // no bar of zero ticks
        { { { 60 } }, 4, 0, 60, 72, 1 },
        { { { 60 } }, 100000, 4, 60, 72, 1 },
    };

    for (const auto& c : cases)
    {
        // The trace labels each failure with its signature and its expected low note.
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator) + " low " + juce::String (c.low));
        loadChords (c.chords);
        cpm().numerator = c.numerator;
        cpm().denominator = c.denominator;
        lane->updateDisplayRange();
        EXPECT_EQ (lane->lowestNote, c.low);
        EXPECT_EQ (lane->highestNote, c.high);
        EXPECT_EQ (lane->numberOfBars, c.bars);

        // Painting with that signature draws the frame and does not divide by zero.
        const auto image = viewharness::paintComponent (*lane);
        // Painting with each signature must still draw the frame line at the left edge.
        EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (0, 150), C::line));
    }
}

TEST_F (ChordProgressionDisplayComponentTest, RowsNotesAndTheMarkedChordPaintInTheirColours)
{
    auto image = viewharness::paintComponent (*lane);
    struct Probe { int x, y; juce::Colour colour; const char* what; };
    // yOf adds 3 to the row's top, so each probe falls inside its row. x 47 lies near the first
    // beat line, about tick 96 at roughly two ticks a pixel. y 269 is 275 - 1 - 5, the middle of
    // the lowest row just above the footer line.
    const Probe plain[] = {
        { 150, 12, C::headerAndFooter, "header" },
        { 150, yOf (59), C::whiteKeyRow, "B row" },
        { 150, yOf (58), C::blackKeyRow, "A# row" },
        { 47, yOf (59), C::background, "beat line" },
        { 150, yOf (48), C::note, "a note of the first chord" },
        { 340, yOf (45), C::note, "a note of the second chord" },
        { 150, 290, C::headerAndFooter, "footer" },
        { 150, 275 - 1 - 5, C::whiteKeyRow, "the lowest row (C) stands right above the footer line" },
    };

    for (const auto& p : plain)
        EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (p.x, p.y), p.colour))
            << p.what << ": " << image.getPixelAt (p.x, p.y).toDisplayString (true);

    // A click in the second bar marks the second chord after mouse-up, at its middle.
    press (300, 10);
    release (300, 10);
    // The cursor moves to the middle of chord 1, ticks 384..767, as a fraction of the end time:
    // 575.5 / 1535, about 0.375.
    EXPECT_NEAR (lane->cursorPosition, (384 + 767) * 0.5 / 1535.0, 1e-9);
    image = viewharness::paintComponent (*lane);
    // The marked chord paints in the marked-note colour, while the first chord keeps the plain
    // note colour.
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (340, yOf (45)), C::markedNote));
    EXPECT_TRUE (viewharness::sameColour (image.getPixelAt (150, yOf (48)), C::note));
}

TEST_F (ChordProgressionDisplayComponentTest, TheImportersNotesShowInTheFooter)
{
    const auto without = viewharness::paintComponent (*lane);
    // Each entry in appliedChanges is drawn as footer text in rows 280..297. Before the entry is
    // added, the footer holds none of that colour.
    cpm().appliedChanges.add ("Added bass notes to some chords.");
    const auto with = viewharness::paintComponent (*lane);
    const juce::Rectangle<int> footer (0, 280, width, 18);
    EXPECT_FALSE (viewharness::inkOf (without, footer, [] (juce::Colour c) { return viewharness::sameColour (c, C::footerText, 8); }).pixels > 0);
    EXPECT_TRUE (viewharness::inkOf (with, footer, [] (juce::Colour c) { return viewharness::sameColour (c, C::footerText, 8); }).pixels > 0);
}

TEST_F (ChordProgressionDisplayComponentTest, EdgeDragsSnapTo48AndLeaveEveryChord48Ticks)
{
    // Chord 1 (the second) spans ticks 384..768; its neighbours 0..384 and 768..1152. The
    // dragged edge lands on the 48-tick grid, and each chord keeps at least 48 ticks.
    struct Case { const char* what; double grabTick; int toX; int expectedEdge; int startTick, endTick; };
    const Case cases[] = {
        { "start to the middle of bar 2", 384 + 4, 250, 1, 480, 768 },   // f = 499.6 -> 480
        { "start past the end", 384 + 4, 700, 1, 720, 768 },            // keeps 48 ticks
        { "start before the previous chord", 384 + 4, 0, 1, 48, 768 },   // the previous keeps 48
        { "end into the next chord", 767 - 8, 760, 2, 384, 1104 },       // the next keeps 48
        { "end back over the start", 767 - 8, 0, 2, 384, 432 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        loadChords ({ { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } });
        lane->updateDisplayRange();
        // The grab ticks lie 4 after chord 1's start or 8 before its end, inside the edge's hit
        // zone. In these cases resizeEdge is 1 for the start edge and 2 for the end edge.
        const int x = xOf (c.grabTick);

        lane->mouseMove (viewharness::mouseEventAt (*lane, { (float) x, 100.0f }, {}));
        EXPECT_EQ (lane->resizeEdge, c.expectedEdge);
        EXPECT_EQ (lane->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

        testenv::MessageRecorder messages (cpm());
        press (x, 100);
        drag (x + 1, 100);   // the first drag event picks the chord under the mouse
        drag (c.toX, 100);
        release (c.toX, 100);
        EXPECT_TRUE (testenv::deliverPostedMessages());

        // A chord's span is read from its first note's on and off times, so the check sees the
        // notes themselves moved. The neighbour must meet the new edge exactly.
        EXPECT_EQ (spanOf (1), std::make_pair (c.startTick, c.endTick));
        if (c.expectedEdge == 1)
            EXPECT_EQ (spanOf (0).second, c.startTick) << "the previous chord ends at the new start";
        else
            EXPECT_EQ (spanOf (2).first, c.endTick) << "the next chord starts at the new end";
        // Each edge drag posts the partial-update message, not the full one.
        EXPECT_TRUE (messages.messages.contains (ChordProgressionModel::updatePartialMessage));
    }
}

TEST_F (ChordProgressionDisplayComponentTest, NoResizeCursorAtTheProgressionsOuterEdges)
{
    // x 2 is the first chord's start and x 765 is the last chord's end. With no neighbour on the
    // far side, neither counts as a resize edge.
    for (const int x : { 2, width - 3 })
    {
        lane->mouseMove (viewharness::mouseEventAt (*lane, { (float) x, 100.0f }, {}));
        EXPECT_EQ (lane->resizeEdge, 0) << x;
    }

    lane->mouseMove (viewharness::mouseEventAt (*lane, { (float) xOf (388), 100.0f }, {}));
    ASSERT_EQ (lane->resizeEdge, 1);
    // Leaving the component clears the hovered edge.
    lane->mouseExit (viewharness::mouseEventAt (*lane, { -5.0f, 100.0f }, {}));
    EXPECT_EQ (lane->resizeEdge, 0);
}

TEST_F (ChordProgressionDisplayComponentTest, ANoteDraggedOntoItsNeighbourStopsShortAndPastItPassesIt)
{
    // The first chord: 48, 52, 55; the range 36..60.
    struct Case { int from, to; std::vector<int> expected; };
    const Case cases[] = {
        { 52, 55, { 48, 54, 55 } },   // stops a semitone below its upper neighbour
        { 52, 53, { 48, 53, 55 } },   // a free row: moves there
        { 52, 58, { 48, 55, 58 } },   // past the neighbour, room up to the range end: passes it
        { 52, 48, { 48, 49, 55 } },   // stops a semitone above the bass
        { 55, 60, { 48, 52, 60 } },   // the highest note moves freely
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to));
        loadChords ({ { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } });
        lane->updateDisplayRange();

        press (150, yOf (c.from));
        // Pressing on a note starts a note drag, with draggedNote set to the pressed pitch.
        ASSERT_TRUE (lane->noteDragActive);
        ASSERT_EQ (lane->draggedNote, c.from);
        drag (150, yOf (c.to));
        // The notes are checked before release, so the drag edits the chord while the mouse is
        // still moving.
        EXPECT_EQ (notesOf (0), c.expected);
        release (150, yOf (c.to));
        EXPECT_FALSE (lane->noteDragActive);
        EXPECT_EQ (notesOf (1), (std::vector<int> { 45, 48, 52 })) << "other chords stay";
    }
}

TEST_F (ChordProgressionDisplayComponentTest, DoubleClickAddsARowsNoteAndRemovesAnyButTheBass)
{
    struct Case { const char* what; int note; std::vector<int> expected; };
    // A double click on an empty row adds that note, and one on an upper note removes it. The bass
    // survives a double click.
    const Case cases[] = {
        { "empty row", 50, { 48, 50, 52, 55 } },
        { "upper note", 55, { 48, 52 } },
        { "bass", 48, { 48, 52, 55 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        loadChords ({ { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } });
        lane->updateDisplayRange();
        lane->mouseDoubleClick (viewharness::mouseEventAt (*lane, { 150.0f, (float) yOf (c.note) }));
        EXPECT_EQ (notesOf (0), c.expected);

        // Every note of the chord, the added one included, starts at tick 0 with velocity 100.
        for (auto* h : cpm().getHoldersForChordNumber (0))
        {
            EXPECT_EQ (h->message.getTimeStamp(), 0.0);
            EXPECT_EQ (h->message.getVelocity(), 100);
        }
    }

    // The right button does not edit.
    loadChords ({ { 48, 52, 55 } });
    lane->updateDisplayRange();
    // The same edit made with the right button leaves the chord unchanged.
    lane->mouseDoubleClick (viewharness::mouseEventAt (*lane, { 150.0f, (float) yOf (50) }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (notesOf (0), (std::vector<int> { 48, 52, 55 }));
}

TEST_F (ChordProgressionDisplayComponentTest, TheCursorFollowsThePlayingPreviewAndGoesOnlyAfterTheOneShotFindsItStopped)
{
    auto& player = gen().dawSyncedMidiFilePlayer;
    player.loopLength = 1536;
    player.position = 384;
    player.isPlaying = true;
    lane->timerCallback();
    EXPECT_TRUE (lane->wasDawPlaying);
    // Position 384 in a 1536-tick loop puts the cursor at 384 / 1536 = 0.25.
    EXPECT_DOUBLE_EQ (lane->cursorPosition, 0.25);

    // Stopped: the tick returns at once and leaves the cursor to the one-shot.
    player.isPlaying = false;
    lane->timerCallback();
    // Once the player stops, the tick keeps the cursor and clears wasDawPlaying. It then starts
    // stopCheck at stopCheckDelayMs, which decides about the cursor later.
    EXPECT_DOUBLE_EQ (lane->cursorPosition, 0.25);
    EXPECT_FALSE (lane->wasDawPlaying);
    ASSERT_TRUE (lane->stopCheck.isTimerRunning());
    EXPECT_EQ (lane->stopCheck.getTimerInterval(), ChordProgressionDisplayComponent::stopCheckDelayMs);

    // Playing again before it fires: it leaves the cursor.
    player.isPlaying = true;
    // If stopCheck fires while the player is playing again, the cursor stays where it is.
    lane->stopCheck.timerCallback();
    EXPECT_DOUBLE_EQ (lane->cursorPosition, 0.25);

    player.isPlaying = false;
    // Fired while stopped, stopCheck clears the cursor to -1 and stops its own timer.
    lane->stopCheck.timerCallback();
    EXPECT_DOUBLE_EQ (lane->cursorPosition, -1.0);
    EXPECT_FALSE (lane->stopCheck.isTimerRunning());

    // No loop yet: no position.
    player.loopLength = 0;
    player.isPlaying = true;
    // With loopLength 0 there is no fraction to compute, so a playing tick leaves the cursor at
    // -1.
    lane->timerCallback();
    EXPECT_DOUBLE_EQ (lane->cursorPosition, -1.0);
    player.isPlaying = false;
}

TEST_F (ChordProgressionDisplayComponentTest, ANoteDragStepWhileARenderRunsReturnsAtOnceAndRendersOnAWorkerAfterIt)
{
    PatchModel chordsPatch (&plugin->getRenderModel(), &gen());
    chordsPatch.setName ("Chords");
    // The note drag renders the patch named "Chords", which lets the render callback tell it apart
    // from the presets.
    lane->dragFieldPatch = &chordsPatch;

    auto presets = addPresets (2);
    juce::WaitableEvent releaseRun;
    std::atomic<bool> isHeld { false }, holdFirst { true };
    std::atomic<int> running { 0 }, mostAtOnce { 0 }, chordRenders { 0 };
    std::atomic<bool> chordsOnMessageThread { false };
    // The guard releases a held run and cancels the executor even when an ASSERT leaves the test
    // early.
    const juce::ScopeGuard releaseAtEnd { [&] { releaseRun.signal(); executor().cancelAndWait(); } };
    useRender ([&] (PatchModel& patch, const CancellationToken&)
               {
                   const int now = ++running;
                   // mostAtOnce records the peak number of renders running together. With one
                   // thread it must stay at 1.
                   mostAtOnce = juce::jmax (mostAtOnce.load(), now);

                   if (patch.name == "Chords")
                   {
                       ++chordRenders;
                       chordsOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                   }
                   else if (&patch == presets[0] && holdFirst)
                   {
                       isHeld = true;
                       releaseRun.wait (renderruns::giveUpMs);
                   }

                   --running;
                   return true;
               });

    executor().setNumThreads (1);
    gen().generatePatchesOutput (true, true, false, {});
    ASSERT_TRUE (pumpUntil ([&] { return isHeld.load(); }));

    // Clearing isDataGenerated lets the later pumpUntil wait for the drag's own render.
    chordsPatch.isDataGenerated = false;
    press (150, yOf (52));
    drag (150, yOf (53));   // returns with the run still held
    // The notes change at once, no Chords render has started and no preview is rendering. The
    // newer step replaced the queued one.
    drag (150, yOf (54));   // a newer step replaces the one not yet started
    EXPECT_EQ (notesOf (0), (std::vector<int> { 48, 54, 55 }));
    EXPECT_EQ (chordRenders.load(), 0);
    EXPECT_TRUE (executor().isRunning());
    EXPECT_FALSE (executor().isPreviewRendering());

    releaseRun.signal();
    ASSERT_TRUE (pumpUntil ([&] { return chordsPatch.isDataGenerated.load(); }));
    // After the run is released, the two steps made exactly one Chords render, on a worker thread,
    // and the render flag is clear.
    EXPECT_EQ (chordRenders.load(), 1) << "the two steps made one render";
    EXPECT_FALSE (chordsOnMessageThread.load());
    EXPECT_EQ (mostAtOnce.load(), 1);
    EXPECT_FALSE (gen().renderTaskRunning.load());
    EXPECT_GT (chordsPatch.midiFile.getNumTracks(), 0);

    // A run asked for while a preview renders waits for it: still one at a time.
    chordsPatch.isDataGenerated = false;
    drag (150, yOf (53));
    // Invalidating the renders and showing the presets makes the new run render every preset again
    // while the drag's preview is pending.
    gen().invalidateRenders();
    for (auto* p : presets)
        p->setIsShowing (true);
    holdFirst = false;
    gen().generatePatchesOutput (true, true, false, {});
    // All renders must finish, and the peak stays at 1, so a run asked for during a preview still
    // waits its turn.
    ASSERT_TRUE (pumpUntil ([&] { return chordsPatch.isDataGenerated.load() && allGenerated() && ! executor().isRunning(); }));
    EXPECT_EQ (mostAtOnce.load(), 1);
    // The release ends the note drag that the test began.
    release (150, yOf (53));
}
