/*
 * Checks the chooser page's drop area for a dragged MIDI file. It tests which drags it accepts,
 * how it paints while idle and while hovered, where its text sits as the height changes, and what
 * a drop does to the chord progression model. Each test gets a fresh target of 258 x 58 built on
 * the fixture's plugin. Tests share the fixture's cpm(), folder(), ui and image helpers. A drop
 * posts messages, so the tests call deliverPostedMessages before they inspect the model or any
 * dialog boxes.
 */
#include "ui/generator/choosepage/ChooserPageFixture.h"
#include "ui/generator/choosepage/MidiDragTargetComponent.h"
#include "ui/shared/Palette.h"

using namespace viewharness;

class MidiDragTargetComponentTest : public ChooserPageFixture
{
protected:
    void SetUp() override
    {
        ChooserPageFixture::SetUp();
        // The target is built only after the base SetUp, because it needs the fixture's plugin.
        target = std::make_unique<MidiDragTargetComponent> (plugin.get());
        target->setBounds (0, 0, 258, 58);
    }

    void TearDown() override
    {
        // The target is destroyed before the base TearDown, so the component never outlives what
        // the fixture releases.
        target.reset();
        ChooserPageFixture::TearDown();
    }

    std::unique_ptr<MidiDragTargetComponent> target;
};

TEST_F (MidiDragTargetComponentTest, AcceptsExactlyOneFileWithAMidiName)
{
    // The extension check ignores case (".MID") and also takes ".midi". Only the final extension
    // counts, so ".mid.txt" is refused, and a bare name "mid" without a dot is refused. Two MIDI
    // files, or no file at all, are refused as well.
    const std::pair<juce::StringArray, bool> cases[] = {
        { { "/home/u/Chords.MID" }, true },
        { { "/home/u/song.midi" }, true },
        { { "/home/u/song.mid" }, true },
        { { "/home/u/song.mid.txt" }, false },
        { { "/home/u/song.kar" }, false },
        { { "/home/u/mid" }, false },
        { { "/home/u/a.mid", "/home/u/b.mid" }, false },
        { {}, false },
    };

    // Joining the paths with " + " tells the failing case apart, including the two-file case and
    // the empty one.
    for (const auto& [files, accepted] : cases)
        EXPECT_EQ (target->isInterestedInFileDrag (files), accepted) << files.joinIntoString (" + ");
}

TEST_F (MidiDragTargetComponentTest, HighlightsWhileAFileHoversAndRestoresOnExitAndDrop)
{
    const auto idle = paintComponent (*target);
    const juce::Point<int> inside { 8, 6 };   // in the fill, clear of text and border
    // The idle image shows the idle fill colour at the probe pixel. This baseline is compared
    // against every later image.
    EXPECT_TRUE (sameColourAndAlpha (idle.getPixelAt (inside.x, inside.y), Palette::ChordChooser::dropAreaIdle));

    const juce::StringArray files { "/nowhere/chords.mid" };
    // Entering with a file sets isDragOver. The repaint switches the fill to the hover colour, so
    // the two images must differ.
    target->fileDragEnter (files, 10, 10);
    EXPECT_TRUE (target->isDragOver);
    const auto hover = paintComponent (*target);
    EXPECT_TRUE (sameColourAndAlpha (hover.getPixelAt (inside.x, inside.y), Palette::ChordChooser::dropAreaHover));
    EXPECT_FALSE (sameImage (idle, hover));

    // Exiting must give back a pixel-identical idle image, not only the idle fill colour.
    target->fileDragExit (files);
    EXPECT_FALSE (target->isDragOver);
    EXPECT_TRUE (sameImage (idle, paintComponent (*target)));

    // A drop after an enter also clears the hover state. The path points nowhere, so only the
    // visual reset is checked here.
    target->fileDragEnter (files, 10, 10);
    target->filesDropped (files, 10, 10);
    EXPECT_FALSE (target->isDragOver);
    EXPECT_TRUE (sameImage (idle, paintComponent (*target)));
}

TEST_F (MidiDragTargetComponentTest, TheFirstBaselineStaysAtHalfTheHeight)
{
    // The text's ink: bright pixels away from the dashed border.
    const auto textTop = [this] (int height)
    {
        // The width stays 258 and only the height changes. The ink search is inset 8 pixels on
        // each side so that the dashed border is never counted as text.
        target->setSize (258, height);
        const auto image = paintComponent (*target);
        // Requiring more than 50 bright pixels ensures the text was really drawn, so box.top is a
        // real measurement.
        const auto box = inkOf (image, { 8, 8, 242, height - 16 }, [] (juce::Colour c) { return c.getAlpha() > 0x80; });
        EXPECT_GT (box.pixels, 50) << height;
        return box.top;
    };

    const int small = textTop (58), tall = textTop (158);
    // Growing the height by 100 must move the text down by 50 (79 - 29), which shows the text is
    // placed from half the height.
    EXPECT_EQ (tall - small, 158 / 2 - 58 / 2);
    // At height 58 the text's top lies above row 29, so the text stands above the half-height line
    // instead of being centred on it.
    EXPECT_LT (small, 58 / 2);
}

TEST_F (MidiDragTargetComponentTest, TheBorderIsDashedTwoOnTwoInTheTextColour)
{
    const auto image = paintComponent (*target);
    // The top edge of the border runs along y 2.8, outside the filled panel.
    const int y = 2;
    int gaps = 0;

    // Comparing each pixel with the one 4 to its right over x 10..209 shows a pattern that repeats
    // every 4 pixels, two drawn and two clear.
    for (int x = 10; x < 210; ++x)
    {
        const auto c = image.getPixelAt (x, y);
        EXPECT_EQ (c, image.getPixelAt (x + 4, y)) << x;    // dash and gap repeat every 4 pixels
        // Fully clear pixels count as gaps. An exact two-on-two-off pattern over 200 pixels gives
        // 100 gaps, and the lower bound of 40 allows for anti-aliased dash ends.
        gaps += c.getAlpha() == 0 ? 1 : 0;

        // Only fairly opaque pixels are compared with the ink colour, with a tolerance of 8,
        // because faint edge pixels blend with what lies beneath.
        if (c.getAlpha() > 0x60)
            EXPECT_TRUE (sameColour (c, Palette::ChordChooser::dropAreaInk, 8)) << x;
    }

    EXPECT_GE (gaps, 40);
    EXPECT_LE (gaps, 100);
    // More than 40 inked pixels on the row shows the dashes are there and the row is not all gaps.
    EXPECT_GT (inkOf (image, { 10, y, 200, 1 }, [] (juce::Colour c) { return c.getAlpha() > 0x60; }).pixels, 40);

    // Nothing is drawn outside the border.
    EXPECT_EQ (inkOf (image, { 0, 0, 258, 2 }).pixels, 0);
}

TEST_F (MidiDragTargetComponentTest, ADroppedChordFileBecomesTheProgression)
{
    testenv::MessageRecorder messages (cpm());
    // The chord file is named with an upper-case ".MID", so the drop goes through the
    // case-insensitive name check.
    const auto file = writeChordFile (folder ("drop").getChildFile ("Chords.MID"));

    target->filesDropped ({ file.getFullPathName() }, 5, 5);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // After delivery the model reports a progression, its original sequence holds a note-on, and
    // exactly one available message was sent.
    EXPECT_TRUE (cpm().chordProgressionAvailable);
    EXPECT_TRUE (ChordProgressionModel::hasNoteOn (cpm().originalSequence));
    EXPECT_EQ (messages.count (ChordProgressionModel::availableMessage), 1);
}

TEST_F (MidiDragTargetComponentTest, AVanishedFileOrAFolderWithAMidiNameIsIgnored)
{
    testenv::MessageRecorder messages (cpm());
    // A directory named "folder.mid" and a missing "gone.mid" both pass the name check, so only
    // what the drop does with them can refuse them.
    const auto dir = folder ("drop").getChildFile ("folder.mid");
    ASSERT_TRUE (dir.createDirectory().wasOk());

    for (const auto& path : { dir.getFullPathName(), folder ("drop").getChildFile ("gone.mid").getFullPathName() })
    {
        target->fileDragEnter ({ path }, 1, 1);
        target->filesDropped ({ path }, 1, 1);
        // Even a refused drop clears the hover highlight.
        EXPECT_FALSE (target->isDragOver);
    }

    // After delivery nothing was posted, no dialog appeared and no progression exists.
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_FALSE (cpm().chordProgressionAvailable);
    EXPECT_TRUE (messages.messages.isEmpty());
    EXPECT_TRUE (ui.boxes.isEmpty());
}

TEST_F (MidiDragTargetComponentTest, AFileOverFourMegabytesIsRefusedWithAMessageBeforeItIsRead)
{
    testenv::MessageRecorder messages (cpm());
    // The padded file is 100 bytes over 4 MiB. The ASSERT makes sure the padding really went past
    // maxMidiFileBytes before the refusal is checked.
    const auto large = writePaddedChordFile (folder ("drop").getChildFile ("large.mid"), 4 * 1024 * 1024 + 100);
    ASSERT_GT (large.getSize(), ChordProgressionModel::maxMidiFileBytes);

    target->filesDropped ({ large.getFullPathName() }, 1, 1);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    // Exactly one box appears, titled "Error" with the model's too-large text, and nothing is
    // loaded or announced.
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, "Error");
    EXPECT_EQ (ui.boxes[0].message, ChordProgressionModel::midiFileTooLargeText);
    EXPECT_FALSE (cpm().chordProgressionAvailable);
    EXPECT_EQ (messages.count (ChordProgressionModel::availableMessage), 0);

    // Just under the limit the same chords load.
    const auto fits = writePaddedChordFile (folder ("drop").getChildFile ("fits.mid"), 4 * 1024 * 1024 - 1000);
    // At 1000 bytes under 4 MiB the file loads. The box count stays at 1, so this drop adds no new
    // dialog.
    ASSERT_LE (fits.getSize(), ChordProgressionModel::maxMidiFileBytes);
    target->filesDropped ({ fits.getFullPathName() }, 1, 1);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    EXPECT_TRUE (cpm().chordProgressionAvailable);
    EXPECT_EQ (ui.boxes.size(), 1);
}
