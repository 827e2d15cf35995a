/*
 * Exercises the piano-roll editor component through a fixture that owns the editor and its model.
 * The fixture renders the editor into an image with paint() and lets tests place notes, controller
 * events and time signatures. Most tests paint first, because painting fills each note's screen
 * rectangle and the marker handle bounds that later hit tests and drags read. Pixels are compared
 * with palette colours, and translucent ones are predicted by compositing; file drops, mouse
 * drags, double clicks and key presses go straight to the editor's handlers. Model changes are
 * posted as messages, so tests deliver pending messages before a recorder counts them.
 */
#include <gtest/gtest.h>

#include "converter/MidiFileBuilder.h"
#include "support/TestEnvironment.h"
#include "support/ThreadCpuTime.h"
#include "ui/converter/PianoRollFixture.h"
#include "ui/shared/Palette.h"

using testenv::MessageRecorder;
using viewharness::sameColour;

namespace
{
// Adds nothing to pianoroll::Fixture; it only gives the TEST_F cases below their suite name.
class PianoRoll : public pianoroll::Fixture
{
};

// What a translucent colour painted over an opaque one gives.
juce::Colour composite (juce::Colour below, juce::Colour over)
{
    // overlaidWith blends over onto below by over's alpha, giving the pixel a translucent palette
    // colour such as the selection outline or a beat line leaves once painted; calling it
    // repeatedly stacks several layers.
    return below.overlaidWith (over);
}
}

//==============================================================================
// Drop prompt and file drag

TEST_F (PianoRoll, WithoutNotesShowsTheDropPromptThatADraggedMidiFileLightens)
{
    // With no notes the editor paints the drop prompt, so (100, 100) lands in the drop area;
    // colour and alpha are both compared.
    auto prompt = paint();
    const auto inside = prompt.getPixelAt (100, 100);
    EXPECT_TRUE (viewharness::sameColourAndAlpha (inside, Palette::pianoRollDropArea));

    // The prompt's text sits on the middle line, inside the dashed outline.
    const auto text = viewharness::inkOf (prompt, { 10, 150, width - 20, 100 },
                                          [] (juce::Colour c) { return c.getBrightness() > 0.5f && c.getAlpha() > 0x80; });
    // The ink is bright, mostly opaque pixels in a 100-pixel band starting at y 150. Requiring
    // more than 50 of them, a bottom no lower than five pixels past the middle and 200 pixels of
    // margin on each side checks that the text sits near the centre rather than anywhere in the
    // band.
    EXPECT_GT (text.pixels, 50);
    EXPECT_LE (text.bottom, height / 2 + 5);
    EXPECT_GE (text.left, 200);
    EXPECT_LE (text.right, width - 200);

    // Entering the drag switches the area to the drag-over colour, which must also be brighter;
    // exiting restores the plain colour, so the highlight follows fileDragEnter and fileDragExit
    // alone.
    ASSERT_TRUE (editor->isInterestedInFileDrag ({ "/tmp/SONG.MID" }));
    editor->fileDragEnter ({ "/tmp/SONG.MID" }, 10, 10);
    const auto lit = paint().getPixelAt (100, 100);
    EXPECT_TRUE (viewharness::sameColourAndAlpha (lit, Palette::pianoRollDropAreaDragOver));
    EXPECT_GT (lit.getBrightness(), inside.getBrightness());

    editor->fileDragExit ({ "/tmp/SONG.MID" });
    EXPECT_TRUE (viewharness::sameColourAndAlpha (paint().getPixelAt (100, 100), Palette::pianoRollDropArea));
}

TEST_F (PianoRoll, TakesADragOfExactlyOneMidiFileByNameInAnyCase)
{
    const struct
    {
        juce::StringArray files;
        bool wanted;
    } cases[] = {
        { { "/a/song.mid" }, true },
        { { "/a/SONG.MID" }, true },
        { { "/a/Song.Midi" }, true },
        { { "/does/not/exist.midi" }, true },
        { { "/a/song.mid", "/a/other.mid" }, false },
        { { "/a/song.mid.txt" }, false },
        { { "/a/song.midx" }, false },
        { { "/a.mid/song.wav" }, false },
        { {}, false },
    };

    // As the cases trace, a drag is taken only for exactly one path ending in .mid or .midi in any
    // letter case. The file need not exist, an extension on a folder name does not count, and two
    // files or none are refused.
    for (const auto& c : cases)
        EXPECT_EQ (editor->isInterestedInFileDrag (c.files), c.wanted) << c.files.joinIntoString (", ");
}

TEST_F (PianoRoll, ADroppedFolderOrMissingFileIsIgnoredWithoutAMessage)
{
    // A directory named like a MIDI file, a missing file and a relative path are each dropped
    // after a drag enter; each must clear the drag-over flag yet load nothing.
    const auto folder = home.getChildFile ("songs.mid");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (const auto& path : { folder.getFullPathName(), home.getChildFile ("gone.mid").getFullPathName(),
                              juce::String ("relative.mid") })
    {
        editor->fileDragEnter ({ path }, 0, 0);
        editor->filesDropped ({ path }, 0, 0);
        EXPECT_FALSE (editor->fileDragOver);
    }

    // Posted messages are delivered first so that any deferred error report would already exist
    // before the checks that there is no load error and no message box.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (model->lastLoadError.isEmpty());
    EXPECT_TRUE (interaction.boxes.isEmpty());
}

TEST_F (PianoRoll, ADroppedMidiFileReplacesTheNotesShown)
{
    addNote (60, 0, 90, 2);
    addNote (62, 100, 190, 3);
    paint();

    // The track holds notes 40, 45 and 52, each followed by a velocity and start and end ticks, so
    // the drop must replace the two notes added above with three.
    testmidi::Track track;
    track.note (40, 100, 0, 96).note (45, 90, 192, 288).note (52, 80, 384, 480);
    const auto file = testmidi::write (home.getChildFile ("Drop Me.MID"), juce::Array<testmidi::Track> { track });

    MessageRecorder recorder (*model);
    ASSERT_TRUE (editor->isInterestedInFileDrag ({ file.getFullPathName() }));
    editor->fileDragEnter ({ file.getFullPathName() }, 5, 5);
    editor->filesDropped ({ file.getFullPathName() }, 5, 5);
    // The recorder counts model messages only once they are delivered; exactly one load follows
    // the drop, and the model keeps the file's name without its folder.
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_FALSE (editor->fileDragOver);
    EXPECT_EQ (recorder.count ("mcmLoadMidiFile"), 1);
    ASSERT_EQ (model->notes.size(), 3);
    EXPECT_EQ (model->notes[0]->note, 40);
    EXPECT_EQ (model->midiFileName, "Drop Me.MID");

    // The owner copies the new range (36 to 60) and bar count; the paint shows the new notes.
    editor->setDisplayValuesFromModel();
    EXPECT_EQ (editor->lowestNoteShown, 36);
    EXPECT_EQ (editor->highestNoteShown, 60);
    paint();
    // After the paint every new note has screen coordinates, and noteAt at a note's own top-left
    // corner finds it, so hit testing uses the rectangles this paint filled.
    for (auto* note : model->notes)
        EXPECT_TRUE (note->isOnScreen) << note->note;
    EXPECT_EQ (editor->noteAt (model->notes[1]->screenLeft, model->notes[1]->screenTop), model->notes[1]);
}

TEST_F (PianoRoll, ADroppedFileThatFailsToLoadKeepsTheNotes)
{
    // A text file with a .mid name fails to load; the same note object must survive, the model
    // must hold an error text and one message box titled Error must appear. No drag enter precedes
    // this drop.
    auto& kept = addNote (60, 0, 90, 2);
    const auto file = home.getChildFile ("broken.mid");
    ASSERT_TRUE (file.replaceWithText ("not a MIDI file"));

    editor->filesDropped ({ file.getFullPathName() }, 5, 5);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    ASSERT_EQ (model->notes.size(), 1);
    EXPECT_EQ (model->notes[0], &kept);
    EXPECT_TRUE (model->lastLoadError.isNotEmpty());
    ASSERT_EQ (interaction.boxes.size(), 1);
    EXPECT_EQ (interaction.boxes[0].title, "Error");
}

//==============================================================================
// Notes

TEST_F (PianoRoll, NotesTakeTheirGroupColourAndTheSelectedOneAnOutline)
{
    // Group -1 and groups 0 to 5, one per note; the notes start 100 ticks apart and last 90, so at
    // one pixel per tick no two touch.
    const int groups[] = { -1, 0, 1, 2, 3, 4, 5 };
    int start = 0;

    for (int group : groups)
    {
        addNote (60, start, start + 90, group);
        start += 100;
    }

    model->currentlySelectedNote = model->notes[3];
    const auto image = paint();

    // Screen edges are inclusive: a note from tick i x 100 to i x 100 + 90 covers pixels i x 100
    // to i x 100 + 89, and its height is one row height minus a pixel.
    for (int i = 0; i < model->notes.size(); ++i)
    {
        const auto& note = *model->notes[i];
        ASSERT_TRUE (note.isOnScreen);
        EXPECT_EQ (note.screenLeft, i * 100);
        EXPECT_EQ (note.screenRight, i * 100 + 89);
        EXPECT_EQ (note.screenTop, rowTop (60));
        EXPECT_EQ (note.screenBottom, rowTop (60) + rowHeight - 1);

        // Right of the label, inside the outline.
        const auto expected = MidiEditorComponent::colourForGroup (groups[i]);
        const auto pixel = image.getPixelAt (note.screenRight - 4, note.screenTop + 7);
        EXPECT_TRUE (sameColour (pixel, expected)) << "group " << groups[i];
    }

    // On its top edge the selected note (index 3, group 2) shows the selection colour blended over
    // its group colour, while its neighbour (index 4, group 3) shows its plain group colour there.
    const auto& selected = *model->notes[3];
    EXPECT_TRUE (sameColour (image.getPixelAt (selected.screenLeft + 40, selected.screenTop),
                             composite (MidiEditorComponent::colourForGroup (2), Palette::pianoRollSelectedNote)));
    const auto& other = *model->notes[4];
    EXPECT_TRUE (sameColour (image.getPixelAt (other.screenLeft + 40, other.screenTop), MidiEditorComponent::colourForGroup (3)));
}

TEST_F (PianoRoll, GroupColoursFollowTheTenColourTable)
{
    // Ids 0 to 9 index this table directly; any other id, negative or past the end, gets the same
    // fallback colour.
    const juce::uint32 table[] = { 0xffe9325f, 0xfff58231, 0xffffe119, 0xffbfef45, 0xff3cb44b,
                                   0xff42d4f4, 0xff4363d8, 0xff911eb4, 0xfff032e6, 0xffa9a9a9 };

    for (int id = 0; id < 10; ++id)
        EXPECT_EQ (MidiEditorComponent::colourForGroup (id).getARGB(), table[id]) << id;

    for (int id : { -1, 10, 11, -100 })
        EXPECT_EQ (MidiEditorComponent::colourForGroup (id).getARGB(), 0xff505050u) << id;
}

TEST_F (PianoRoll, GroupedNotesCarryTheirStepTokenAndUngroupedOnesNone)
{
    // Only the grouped note, given trigger value 3, draws white ink in its first 30 pixels; the
    // ungrouped note draws none over its whole length.
    auto& grouped = addNote (60, 0, 300, 0);
    grouped.setTriggerValue (3);
    addNote (62, 0, 300, -1);
    const auto image = paint();

    const auto isWhite = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    EXPECT_GT (viewharness::inkOf (image, { 0, rowTop (60), 30, rowHeight }, isWhite).pixels, 5);
    EXPECT_EQ (viewharness::inkOf (image, { 0, rowTop (62), 300, rowHeight }, isWhite).pixels, 0);
}

TEST_F (PianoRoll, NotesOutsideTheRowsAreNeitherDrawnNorHit)
{
    // The rows shown run from 48 to 71, so 47 and 72 fall just outside and 48 is the lowest row
    // inside.
    auto& below = addNote (47, 0, 200, 0);
    auto& above = addNote (72, 0, 200, 0);
    auto& inside = addNote (48, 300, 400, 0);

    // Fields left from an earlier paint are cleared.
    below.isOnScreen = true;
    below.screenLeft = below.screenTop = 0;
    below.screenRight = below.screenBottom = 500;

    // Painting must reset every note outside the rows to isOnScreen false with all four edges at
    // -1, so noteAt cannot match the stale rectangle set above.
    const auto image = paint();

    for (auto* note : { &below, &above })
    {
        EXPECT_FALSE (note->isOnScreen);
        EXPECT_EQ (note->screenLeft, -1);
        EXPECT_EQ (note->screenTop, -1);
        EXPECT_EQ (note->screenRight, -1);
        EXPECT_EQ (note->screenBottom, -1);
    }

    EXPECT_TRUE (inside.isOnScreen);
    // x 100 on row 48 lies inside note 47's tick range but is no hit; x 350 hits the note inside.
    EXPECT_EQ (editor->noteAt (100, rowTop (48) + 5), nullptr);
    EXPECT_EQ (editor->noteAt (350, rowTop (48) + 5), &inside);

    const auto groupColour = MidiEditorComponent::colourForGroup (0);
    // No pixel in group 0's colour may appear left of x 300 between y 26 and the grid bottom, so
    // neither outside note is drawn clipped into the edge rows.
    const auto ink = viewharness::inkOf (image, { 0, 26, 300, gridBottom - 26 },
                                         [&] (juce::Colour c) { return sameColour (c, groupColour); });
    EXPECT_EQ (ink.pixels, 0);
}

TEST_F (PianoRoll, ANoteOfOnePixelIsInvisibleYetHitAndOfNoPixelNeither)
{
    // Ticks 100 to 101 give screenLeft and screenRight both 100; ticks 200 to 200 give zero width.
    auto& onePixel = addNote (60, 100, 101, 0);
    auto& noPixel = addNote (64, 200, 200, 0);
    const auto image = paint();

    const auto groupColour = MidiEditorComponent::colourForGroup (0);
    // No pixel anywhere has group 0's colour: a one-pixel note paints nothing, yet noteAt hits it
    // at exactly x 100 and not one pixel to either side.
    const auto ink = viewharness::inkOf (image, [&] (juce::Colour c) { return sameColour (c, groupColour); });
    EXPECT_EQ (ink.pixels, 0);

    const int y = rowTop (60) + 3;
    EXPECT_EQ (onePixel.screenLeft, 100);
    EXPECT_EQ (onePixel.screenRight, 100);
    EXPECT_EQ (editor->noteAt (100, y), &onePixel);
    EXPECT_EQ (editor->noteAt (99, y), nullptr);
    EXPECT_EQ (editor->noteAt (101, y), nullptr);

    // Every column around tick 200 must miss the empty note, even though it is still marked as on
    // screen.
    for (int x = 195; x <= 205; ++x)
        EXPECT_EQ (editor->noteAt (x, rowTop (64) + 3), nullptr) << x;
    EXPECT_TRUE (noPixel.isOnScreen);
}

TEST_F (PianoRoll, TheHitTestIncludesTheEdgesAndTheFirstNoteOfTheListWins)
{
    // The two notes overlap on row 60 from 150 to 199. (100, top) and (199, bottom) are corners of
    // the first note, so edges count; 170 lies in the overlap and returns the note added first;
    // 300 is one past the second's right edge; bottom + 1 is the gap row below.
    auto& first = addNote (60, 100, 200, 0);
    auto& second = addNote (60, 150, 300, 1);
    paint();

    const int top = rowTop (60), bottom = top + rowHeight - 1;
    EXPECT_EQ (editor->noteAt (100, top), &first);
    EXPECT_EQ (editor->noteAt (199, bottom), &first);
    EXPECT_EQ (editor->noteAt (170, top + 3), &first);
    EXPECT_EQ (editor->noteAt (250, top + 3), &second);
    EXPECT_EQ (editor->noteAt (299, top + 3), &second);
    EXPECT_EQ (editor->noteAt (300, top + 3), nullptr);
    EXPECT_EQ (editor->noteAt (150, bottom + 1), nullptr);
}

//==============================================================================
// Grid

TEST_F (PianoRoll, BeatLinesFollowTheSignature)
{
    const struct
    {
        int numerator, denominator, bars, visibleTicks;
        std::vector<int> beatColumns;
    } cases[] = {
        { 1, 4, 2, 192, {} },
        { 3, 4, 2, 576, { 127, 255, 511, 639 } },
        { 4, 4, 2, 768, { 95, 191, 287, 479, 575, 671 } },
        { 6, 8, 1, 288, { 127, 255, 383, 511, 639 } },
        { 7, 8, 1, 336, { 108, 218, 328, 437, 547, 657 } },
    };

    addNote (71, 0, 10, -1);   // notes loaded: the roll, not the prompt

    // visibleTicks implies 96 ticks per quarter note, so two bars of 4/4 give 768. Beat k of bar i
    // lands at int(k x barWidth / numerator + barX - 1): for 7/8 in one bar, 768 / 7 = 109.7,
    // giving 108, then 218, 328 and so on. A numerator of 1 has no beats inside a bar.
    for (const auto& c : cases)
    {
        setMaterial (c.numerator, c.denominator, c.bars, 48, 71);
        const auto image = paint();
        EXPECT_EQ (editor->visibleTicks, c.visibleTicks) << c.numerator << "/" << c.denominator;

        std::vector<int> darker;
        const double barWidth = (double) width / c.bars;
        const int y = rowTop (50) + 5;
        // Column 2 holds the row colour untouched by any line: the first bar line covers only
        // columns -1 and 0, and the first beat lies far to the right.
        const auto row = image.getPixelAt (2, y);

        for (int x = 1; x < width - 1; ++x)
        {
            // A bar line of one pixel's thickness at a whole x covers half of x - 1 and of x.
            bool onBarLine = false;
            for (int i = 0; i < c.bars; ++i)
                onBarLine = onBarLine || x == (int) (i * barWidth) || x == (int) (i * barWidth) - 1;

            // Any other column that differs from column 2 counts as a beat line; bar-line columns
            // are skipped.
            if (! onBarLine && image.getPixelAt (x, y) != row)
                darker.push_back (x);
        }

        EXPECT_EQ (darker, c.beatColumns) << c.numerator << "/" << c.denominator;
    }
}

// Bars of a pixel or more keep every line as the rule places it: a bar line at int(i x
// barWidth), beat k of bar i at int(k x barWidth / numerator + int(i x barWidth) - 1), so
// beats sharing a column darken it once each. Narrower bars show one line per column.
TEST_F (PianoRoll, BarsOfAPixelOrMoreKeepEveryLineAndNarrowerOnesOneLinePerColumn)
{
    const struct
    {
        int numerator, denominator, bars;
    } cases[] = {
        { 4, 4, 32 },      // a normal file: bars of 24 pixels
        { 7, 8, 400 },     // bars of 1.92 pixels, up to four beats on a column
        { 3, 4, 768 },     // bars of exactly one pixel
        { 4, 4, 1000 },
        { 7, 64, 9142 },
        { 1, 64, 64000 },
    };

    addNote (71, 0, 10, -1);
    // Note 50 is a white key (50 mod 12 = 2) in an even octave (50 / 12 = 4), hence saturation
    // 0.02, as the row test below checks.
    const auto rowColour = Palette::pianoRollWhiteKeyRow.withSaturation (0.02f);   // note 50's row
    const int dashY = rowTop (50) + 5, gapY = dashY + 1;   // dashes of 2 from y 0: 345 inked, 346 not

    for (const auto& c : cases)
    {
        setMaterial (c.numerator, c.denominator, c.bars, 48, 71);
        const auto image = paint();
        const double barWidth = (double) width / c.bars;

        // Bar lines mark barX - 1 and barX, and beats are counted per column because each beat on
        // a shared column adds another translucent layer. For 4/4 in 32 bars of 24 pixels, bar 0's
        // beats fall on columns 5, 11 and 17, and bar 1's line on 23 and 24.
        std::vector<int> beatsOnColumn ((size_t) width, 0);
        std::vector<bool> barInk ((size_t) width, false);
        for (int i = 0; i < c.bars; ++i)
        {
            const int barX = (int) (i * barWidth);
            for (int x : { barX - 1, barX })
                if (x >= 0 && x < width)
                    barInk[(size_t) x] = true;

            for (int k = 1; k < c.numerator; ++k)
            {
                const int x = (int) (k * barWidth / c.numerator + barX - 1);
                if (x >= 0 && x < width)
                    ++beatsOnColumn[(size_t) x];
            }
        }

        int wrong = 0;
        // The loop stops after five wrong columns, so a failing case reports a few columns rather
        // than hundreds.
        for (int x = 1; x < width - 1 && wrong < 5; ++x)
        {
            // Once bars are narrower than a pixel, the count is capped at one layer per column.
            const int overlays = barWidth >= 1.0 ? beatsOnColumn[(size_t) x] : juce::jmin (1, beatsOnColumn[(size_t) x]);
            auto expected = rowColour;
            for (int n = 0; n < overlays; ++n)
                expected = composite (expected, Palette::pianoRollBeatLine);

            // Bar lines are dashed. On the gap row a column must show only its beat layers, even
            // on a bar column. On the dash row a bar column must differ from that colour, and
            // every other column must match it.
            const bool gapRight = sameColour (image.getPixelAt (x, gapY), expected);
            const bool dashRight = sameColour (image.getPixelAt (x, dashY), expected) != barInk[(size_t) x];
            wrong += gapRight && dashRight ? 0 : 1;
            EXPECT_TRUE (gapRight) << c.numerator << "/" << c.denominator << " x " << c.bars << " bars, column " << x
                                   << ": " << overlays << " beat lines expected";
            EXPECT_TRUE (dashRight) << c.numerator << "/" << c.denominator << " x " << c.bars << " bars, column " << x
                                    << (barInk[(size_t) x] ? ": bar line missing" : ": ink off the bar lines");
        }
    }
}

// 1000 bars of 4/4 was the longest material once; now a first bar of 1/64 gives 64,000.
// Lines and labels past one per pixel column paint nothing new: once the bars are narrower
// than a pixel, ten times as many cost about the same (drawing each line cost ten times).
TEST_F (PianoRoll, TenTimesTheBarsBelowAPixelWideCostAboutTheSame)
{
    const struct
    {
        int numerator, denominator, bars;
    } cases[] = {
        { 1, 64, 64000 },
        { 7, 64, 9142 },
        { 1, 32, 32000 },
    };

    addNote (60, 0, 100, 0);

    for (const auto& c : cases)
    {
        // 6400, 914 and 3200 bars all exceed the 768 columns, so both sizes in each case already
        // have bars below a pixel wide.
        ASSERT_GT (c.bars / 10, width) << "the smaller material has bars narrower than a pixel";
        // Each lambda sets its own material before painting, so alternating turns do not
        // interfere; costs.first belongs to the tenth and costs.second to the full material, as
        // the failure message prints them.
        const auto costs = testenv::leastThreadCpuSecondsByTurns (5,
            [&] { setMaterial (c.numerator, c.denominator, c.bars / 10, 48, 71); paint(); },
            [&] { setMaterial (c.numerator, c.denominator, c.bars, 48, 71); paint(); });

        // The full material may cost less than three times as much as the tenth.
        EXPECT_LT (testenv::costGrowth (costs.first, costs.second), 3.0)
            << c.numerator << "/" << c.denominator << " x " << c.bars << " bars against a tenth of them: "
            << costs.second << " s against " << costs.first << " s";
    }
}

TEST_F (PianoRoll, RowsAlternateByKeyColourAndOctave)
{
    addNote (71, 0, 10, -1);
    const auto image = paint();

    for (int n = 48; n <= 70; ++n)
    {
        // Pitch classes 1, 3, 6, 8 and 10 are black keys, and the octave number n / 12 alternates
        // the saturation: note 59 (white, octave 4) gets 0.02 and note 60 (white, octave 5) gets
        // 0.08. Column 700 is clear of the one note, which spans ticks 0 to 10.
        const bool black = juce::Array<int> { 1, 3, 6, 8, 10 }.contains (n % 12);
        const auto base = black ? Palette::pianoRollBlackKeyRow : Palette::pianoRollWhiteKeyRow;
        const auto expected = base.withSaturation ((n / 12) % 2 == 0 ? 0.02f : 0.08f);
        EXPECT_TRUE (sameColour (image.getPixelAt (700, rowTop (n) + 4), expected)) << n;

        // One pixel of gap between the rows (under the lowest lies the bottom band's line).
        if (n > 48)
            EXPECT_TRUE (sameColour (image.getPixelAt (700, rowTop (n) + rowHeight - 1), Palette::pianoRollBackground)) << n;
    }
}

TEST_F (PianoRoll, TheFileNameGoesIntoTheBottomBandFrom46PixelsBelowTheGridsHeight)
{
    // Rows 48 to 71: rowHeight = (H - 26) / 24, so H - gridHeight is 26 plus the remainder.
    struct Case
    {
        int height, gridHeight;
        bool inBand;
    };
    const Case cases[] = {
        { 406, 360, true },    // 46: in the band
        { 405, 360, false },   // 45: at the grid's height instead
        { 400, 360, false },   // 40
        { 430, 384, true },    // 46 with rows of 16
        { 429, 384, false },   // 45 with rows of 16
    };

    addNote (60, 0, 10, -1);
    model->midiFileName = "groove.mid";
    const auto isText = [] (juce::Colour c) { return c.getBrightness() > 0.8f; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        editor->setSize (width, c.height);
        const auto image = paint();
        // The grid starts at y 25, so its bottom is 25 + gridHeight, with a line in the last pixel
        // row above and the bottom band below.
        const int bottom = 25 + c.gridHeight;

        EXPECT_TRUE (sameColour (image.getPixelAt (500, bottom + 5), Palette::pianoRollBottomBand));
        EXPECT_TRUE (sameColour (image.getPixelAt (500, bottom - 1), Palette::pianoRollLine));

        // The band region runs from the grid's bottom to one pixel above the editor's bottom, and
        // the other region covers 20 pixels from y gridHeight. Exactly one of them must hold the
        // file name's text, starting at least 10 pixels from the left.
        const auto inBand = viewharness::inkOf (image, { 0, bottom, 320, c.height - bottom - 1 }, isText);
        const auto atGridHeight = viewharness::inkOf (image, { 0, c.gridHeight, 320, 20 }, isText);
        const auto& text = c.inBand ? inBand : atGridHeight;

        EXPECT_GT (text.pixels, 20);
        EXPECT_GE (text.left, 10);
        EXPECT_EQ ((c.inBand ? atGridHeight : inBand).pixels, 0);
    }
}

TEST_F (PianoRoll, Controller64FillsDownToTheGridAndOtherCurvesAreLines)
{
    addNote (71, 700, 760, -1);
    const auto plain = paint();
    // With 360 pixels of grid, 64 of 127 sits about 181 pixels above the grid bottom. Each case's
    // value over its maximum lands within a pixel of that (8192 of 16383 is 180 pixels up), so the
    // same probe rows serve all cases.
    const int level64 = (int) (gridBottom - 64.0 / 127.0 * 360);

    const struct
    {
        int controller, value, maximum;
        bool filled;
    } cases[] = {
        { 64, 64, 127, true },
        { 1, 64, 127, false },
        { 200, 8192, 16383, false },
    };

    for (const auto& c : cases)
    {
        model->clearCcAndPitches();
        addController (c.controller, c.value, 100);
        addController (c.controller, c.value, 500);
        // The model gives controllers 64 and 1 a maximum of 127 and controller 200 one of 16383;
        // this guards the line heights computed next.
        ASSERT_EQ (model->ccAndPitches[0]->maximum, c.maximum);

        const auto image = paint();
        const int lineY = (int) (gridBottom - (double) c.value / c.maximum * 360);
        ASSERT_NEAR (lineY, level64, 1);

        // The events at ticks 100 and 500 sit at pixels 100 and 500. At x 300 the curve always
        // changes the pixel; 8 pixels below it and just above the grid bottom change only for
        // controller 64's fill, and 8 pixels above never change.
        EXPECT_NE (image.getPixelAt (300, lineY), plain.getPixelAt (300, lineY)) << c.controller;
        EXPECT_EQ (image.getPixelAt (300, lineY + 8) != plain.getPixelAt (300, lineY + 8), c.filled) << c.controller;
        EXPECT_EQ (image.getPixelAt (300, gridBottom - 2) != plain.getPixelAt (300, gridBottom - 2), c.filled) << c.controller;
        EXPECT_EQ (image.getPixelAt (300, lineY - 8), plain.getPixelAt (300, lineY - 8)) << c.controller;
        // Before the first event and after the last nothing is drawn.
        EXPECT_EQ (image.getPixelAt (60, lineY + 8), plain.getPixelAt (60, lineY + 8)) << c.controller;
        EXPECT_EQ (image.getPixelAt (560, lineY + 8), plain.getPixelAt (560, lineY + 8)) << c.controller;
        // Each event is a small square in its own colour, left of where the curve begins.
        const auto eventColour = juce::Colour (model->ccAndPitches[0]->colour).withAlpha ((juce::uint8) 0xb2);
        // The square is the curve's colour at alpha 0xb2 composited over the plain pixel, compared
        // with a tolerance of 3.
        EXPECT_TRUE (sameColour (image.getPixelAt (98, lineY - 2), composite (plain.getPixelAt (98, lineY - 2), eventColour), 3))
            << c.controller;
    }
}

TEST_F (PianoRoll, MarkersStandAtTheWindowWithHandlesInTheHeader)
{
    addNote (60, 0, 10, -1);
    // The start handle is 20 by 22 and sits to the right of the marker at 96; the end handle sits
    // to the left of the marker at 480, from 460. The marker colour shows at 96 and at 479, the
    // last pixel before tick 480, and x 106 inside the start handle shows the handle blended over
    // the header.
    model->startPositionInTicks = 96;
    model->endPositionInTicks = 480;
    const auto image = paint();

    EXPECT_EQ (editor->startHandleBounds, juce::Rectangle<int> (96, 0, 20, 22));
    EXPECT_EQ (editor->endHandleBounds, juce::Rectangle<int> (460, 0, 20, 22));
    EXPECT_TRUE (sameColour (image.getPixelAt (96, 10), Palette::pianoRollMarker));
    EXPECT_TRUE (sameColour (image.getPixelAt (479, 10), Palette::pianoRollMarker));
    EXPECT_TRUE (sameColour (image.getPixelAt (106, 10), composite (Palette::pianoRollHeader, Palette::pianoRollHandle)));

    // No time axis (no bars): no handles.
    setMaterial (4, 4, 0, 48, 71);
    paint();
    // With zero bars both handle rectangles must be empty.
    EXPECT_TRUE (editor->startHandleBounds.isEmpty());
    EXPECT_EQ (editor->startHandleBounds, juce::Rectangle<int>());
    EXPECT_EQ (editor->endHandleBounds, juce::Rectangle<int>());
}

TEST_F (PianoRoll, NoSizeOrDisplayValueCrashesThePaintOrTheMouse)
{
    addNote (60, 0, 100, 0);
    addController (64, 127, 10);
    addController (1, 20, 30);

    // The cases cover a zero-size, a one-pixel and a tiny editor, zero bars, a zero denominator
    // and a zero numerator, a reversed note range, all 128 notes over 1000 bars, and negative
    // values, all written straight into the editor's fields.
    const struct
    {
        int w, h, numerator, denominator, bars, lowest, highest;
    } cases[] = {
        { 0, 0, 4, 4, 2, 48, 71 },
        { 1, 1, 4, 4, 2, 48, 71 },
        { 30, 20, 4, 4, 2, 48, 71 },
        { 768, 400, 4, 4, 0, 48, 71 },
        { 768, 400, 4, 0, 2, 48, 71 },
        { 768, 400, 0, 4, 2, 48, 71 },
        { 768, 400, 4, 4, 2, 71, 48 },
        { 768, 400, 4, 4, 1000, 0, 127 },
        { 768, 400, -3, -4, -2, 200, -200 },
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.w, c.h);
        editor->numerator = c.numerator;
        editor->denominator = c.denominator;
        editor->numberOfBars = c.bars;
        editor->lowestNoteShown = c.lowest;
        editor->highestNoteShown = c.highest;
        const auto startBefore = model->startPositionInTicks;

        paint();
        // dragMode is forced after each press, so each mode's drag code runs in every case
        // whatever the press chose; the second drag goes far to the left of the editor.
        for (int mode : { 0, 1, 2, 3 })
        {
            press ({ 5.0f, 5.0f });
            editor->dragMode = mode;
            dragTo ({ 2.0f, 50.0f });
            dragTo ({ -4000.0f, 3.0f });
        }
        editor->mouseDoubleClick (viewharness::mouseEventAt (*editor, { 3.0f, 3.0f }));

        // Whatever the size, the start marker must stay at 0 or above and at most the larger of
        // its earlier value and the end.
        EXPECT_GE (model->startPositionInTicks, 0) << c.w << "x" << c.h;
        EXPECT_LE (model->startPositionInTicks, juce::jmax (startBefore, model->endPositionInTicks));
    }
}

TEST_F (PianoRoll, AMarkerDragBeforeAnyPaintMovesNothing)
{
    // No paint has run, so there are no handle bounds yet. A start drag (mode 1) and an end drag
    // (mode 2) must leave both markers where they are: the start at 48 and the fixture's end at
    // 768.
    addNote (60, 0, 100, 0);
    model->startPositionInTicks = 48;

    for (int mode : { 1, 2 })
    {
        editor->dragMode = mode;
        editor->dragOffset = 0;
        dragTo ({ 300.0f, 10.0f });
    }

    EXPECT_EQ (model->startPositionInTicks, 48);
    EXPECT_EQ (model->endPositionInTicks, 768);
}

//==============================================================================
// Mouse

TEST_F (PianoRoll, DraggingAcrossNotesPaintsThemIntoTheCurrentGroup)
{
    // A press on empty space at (400, 200) chooses drag mode 0. Each note the drag then enters
    // takes currentGroupId and becomes selected, so a and b change, c is never crossed, and b,
    // entered last, stays selected.
    auto& a = addNote (60, 0, 90, -1);
    auto& b = addNote (62, 100, 190, 1);
    auto& c = addNote (64, 200, 290, -1);
    model->currentGroupId = 3;
    paint();
    MessageRecorder recorder (*model);

    press ({ 400.0f, 200.0f });
    EXPECT_EQ (editor->dragMode, 0);
    dragTo (centreOf (a));
    dragTo (centreOf (b));
    dragTo ({ 600.0f, 100.0f });

    EXPECT_EQ (a.groupId, 3);
    EXPECT_EQ (b.groupId, 3);
    EXPECT_EQ (c.groupId, -1);
    EXPECT_EQ (model->currentlySelectedNote, &b);

    // The model sends one group message and one selection message per note entered, two of each.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (recorder.count ("mcnmSetGroupId"), 2);
    EXPECT_EQ (recorder.count ("mcmSetCurrentlySelectedNote"), 2);
}

TEST_F (PianoRoll, ADoubleClickTakesTheNoteOutOfItsGroup)
{
    auto& a = addNote (60, 0, 90, 2);
    auto& b = addNote (62, 100, 190, 2);
    paint();

    // A double click on b sets its group to -1 and selects it; one on empty space changes neither
    // the selection nor a's group.
    editor->mouseDoubleClick (viewharness::mouseEventAt (*editor, centreOf (b)));
    EXPECT_EQ (b.groupId, -1);
    EXPECT_EQ (a.groupId, 2);
    EXPECT_EQ (model->currentlySelectedNote, &b);

    editor->mouseDoubleClick (viewharness::mouseEventAt (*editor, { 600.0f, 300.0f }));
    EXPECT_EQ (model->currentlySelectedNote, &b);
    EXPECT_EQ (a.groupId, 2);
}

TEST_F (PianoRoll, TheStartMarkerDragSnapsAndStaysInsideTheWindow)
{
    addNote (60, 0, 90, -1);
    model->endPositionInTicks = 480;

    // Pressed 5 pixels into the handle; one pixel is one tick.
    const struct
    {
        float dragX;
        int start;
    } cases[] = {
        { 245, 240 }, { 236, 240 }, { 233, 216 }, { 40, 24 }, { 5, 0 }, { -3000, 0 },
        { 389, 384 }, { 2000, 384 }, { 99999999.0f, 384 },
    };

    // The start becomes dragX minus the 5-pixel offset, snapped as (t + 11) / 24 x 24 and kept
    // between 0 and 96 ticks before the end at 480. So 236 gives 231 and 242 / 24 = 10, hence 240;
    // 233 gives 228 and 239 / 24 = 9, hence 216; 2000 stops at 480 - 96 = 384.
    for (const auto& c : cases)
    {
        paint();
        const auto handle = editor->startHandleBounds;
        press ({ (float) handle.getX() + 5, 10.0f });
        // Each press 5 pixels into the freshly painted start handle must choose mode 1 with an
        // offset of 5.
        ASSERT_EQ (editor->dragMode, 1);
        ASSERT_EQ (editor->dragOffset, 5);
        dragTo ({ c.dragX, 10.0f });
        EXPECT_EQ (model->startPositionInTicks, c.start) << c.dragX;
    }
}

TEST_F (PianoRoll, TheStartMarkerNeverGoesBelowZeroWhenTheWindowIsShort)
{
    addNote (60, 0, 90, -1);
    paint();
    press ({ 5.0f, 10.0f });
    ASSERT_EQ (editor->dragMode, 1);

    // With the end at 96 or less, 96 ticks before it is zero or below, so the lower bound of 0
    // must win for every drag.
    for (int end : { 0, 24, 95, 96 })
    {
        model->startPositionInTicks = 0;
        model->endPositionInTicks = end;

        for (float x : { 300.0f, 50.0f, -200.0f })
        {
            dragTo ({ x, 10.0f });
            EXPECT_EQ (model->startPositionInTicks, 0) << "end " << end << ", x " << x;
        }
    }
}

TEST_F (PianoRoll, TheEndMarkerDragGoesThroughTheModelsSnap)
{
    addNote (60, 0, 90, -1);

    // Pressed 5 pixels into the handle: the offset adds the handle's width.
    const struct
    {
        float dragX;
        int end;
    } cases[] = {
        { 753, 768 },    // not moved
        { 400, 432 },    // tick 375: (375 + 11) / 24 = 16, plus 2 steps
        { 130, 144 },    // tick 105: 4 steps plus 2
        { 50, 96 },      // 4 steps after the start
        { -500, 96 },
        { 5000, 768 },   // the end of the material
    };

    // The end becomes the snapped tick plus 48, kept between start + 96 and the material's end at
    // 768: 753 - 25 = 728, (728 + 11) / 24 = 30, and 720 + 48 = 768, so the marker stays put.
    for (const auto& c : cases)
    {
        paint();
        const auto handle = editor->endHandleBounds;
        press ({ (float) handle.getX() + 5, 10.0f });
        ASSERT_EQ (editor->dragMode, 2);
        ASSERT_EQ (editor->dragOffset, 25);
        dragTo ({ c.dragX, 10.0f });
        EXPECT_EQ (model->endPositionInTicks, c.end) << c.dragX;
    }
}

TEST_F (PianoRoll, MarkerDragsRepaintAndTheModelAnnouncesTheMove)
{
    addNote (60, 0, 90, -1);
    paint();
    // The editor is made visible before repaints are counted. The drag to 150 gives tick 145,
    // snapped to (145 + 11) / 24 x 24 = 144, and the model announces it once.
    editor->setVisible (true);
    MessageRecorder recorder (*model);

    press ({ 5.0f, 10.0f });
    {
        viewharness::RepaintCounter repaints (*editor);
        dragTo ({ 150.0f, 10.0f });
        EXPECT_GE (repaints.count, 1);
    }

    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_EQ (model->startPositionInTicks, 144);
    EXPECT_EQ (recorder.count ("mcmSetStartPositionInTicks"), 1);
}

//==============================================================================
// Keys

TEST_F (PianoRoll, CommandOrControlCAndVAloneCopyAndPasteTheSelectedNotesSettings)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    const struct
    {
        int key, mods;
        bool used;
        const char* action;   // "copy", "paste" or ""
    } cases[] = {
        { 'c', command, true, "copy" },
        { 'C', command, true, "copy" },
        { 'c', ctrl, true, "copy" },
        { 'v', command, true, "paste" },
        { 'V', ctrl, true, "paste" },
        { 'c', command | shift, false, "" },
        { 'c', alt, false, "" },
        { 'c', 0, false, "" },
        { 'v', ctrl | alt, false, "" },
        { 'x', command, false, "" },
        { 'c' + 256, command, false, "" },
    };

    auto& source = addNote (60, 0, 90, 4);
    auto& target = addNote (62, 100, 190, 1);

    // Command or ctrl alone, with c or v in either case, acts; adding shift or alt, no modifier,
    // another letter, or a key code 256 above 'c' is refused. Copy takes the source's trigger
    // value, strum and group (7, 3, 4) into copiedNoteData, and paste writes the copied trigger
    // value and group (-2, 5) into the target.
    for (const auto& c : cases)
    {
        // Every value is reset before each case, so the copied and pasted checks see only that
        // case's key press; the target is selected only in paste cases.
        source.triggerValue = 7;
        source.strum = 3;
        model->copiedNoteData.triggerValue = -2;
        model->copiedNoteData.groupId = 5;
        target.triggerValue = 1;
        target.groupId = 1;

        model->currentlySelectedNote = juce::String (c.action) == "paste" ? &target : &source;
        const juce::KeyPress key (c.key, juce::ModifierKeys (c.mods), 0);
        EXPECT_EQ (editor->keyPressed (key), c.used) << c.key << " " << c.mods;

        const bool copied = model->copiedNoteData.triggerValue == 7 && model->copiedNoteData.strum == 3
                         && model->copiedNoteData.groupId == 4;
        const bool pasted = target.triggerValue == -2 && target.groupId == 5;
        EXPECT_EQ (copied, juce::String (c.action) == "copy") << c.key << " " << c.mods;
        EXPECT_EQ (pasted, juce::String (c.action) == "paste") << c.key << " " << c.mods;
    }
}

TEST_F (PianoRoll, KeysWithoutASelectedNoteAreNotUsed)
{
    addNote (60, 0, 90, 4).triggerValue = 7;
    // With no selected note neither key is used: copiedNoteData keeps its trigger value of 0, and
    // the note keeps 7.
    model->currentlySelectedNote = nullptr;

    for (int key : { 'c', 'v' })
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0)));

    EXPECT_EQ (model->copiedNoteData.triggerValue, 0);
    EXPECT_EQ (model->notes[0]->triggerValue, 7);
}
