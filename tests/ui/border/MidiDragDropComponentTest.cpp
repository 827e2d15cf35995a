/*
 * Tests the MIDI drag-out area. Each test drives a MidiFileRecorder through the fixture's
 * startRecording and finishRecording helpers, presses the component with viewharness::click, and
 * then checks the drag folder, the recorder's written state and the drags logged by
 * ScriptedUserInteraction. The component shares the fixture's CriticalSection with the recorder.
 * Several tests replace the nextNumber hook, which the press calls just before it names and writes
 * the file, to act at that moment: they probe the lock from another thread or start a new
 * recording. The last tests paint the component into an image and check pixels for the idle,
 * recording and finished states.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "core/MidiFileRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestEnvironment.h"
#include "support/ViewHarness.h"
#include "ui/border/MidiDragDropComponent.h"
#include "ui/shared/Palette.h"

using testenv::MessageRecorder;

namespace
{
class MidiDragDropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is a fresh, nonexistent child of the test home, so each test starts with it
        // empty and filesInFolder counts only what the test and the component put there.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        area.folder = folder;
        // The pixel tests work out their positions from this 89 x 27 size. For example, note 64
        // lands at x 44.
        area.setSize (89, 27);
    }

    // Deletes everything written during the test, including the files the recorder lists as
    // temporary.
    void TearDown() override { folder.deleteRecursively(); }

    // Starts a 4/4 run at tick 0 and adds a note-on on channel 1 at velocity 100 for each held
    // note. No note-off is sent, so the notes stay held unless a test adds one.
    void startRecording (std::initializer_list<int> heldNotes = { 60 })
    {
        recorder.startRecording (false, 4, 4);
        recorder.tickHasHappened (0, 4, 4);

        for (int note : heldNotes)
            recorder.addNoteOn (1, note, 100, 0.0);
    }

    // Ticks on to 96 before finalizing, so the run that a later press should write is already
    // finished.
    void finishRecording()
    {
        recorder.tickHasHappened (96, 4, 4);
        recorder.finalize();
        ASSERT_TRUE (recorder.isFinalized);
    }

    // Lists only files, without recursing, in the drag folder.
    juce::Array<juce::File> filesInFolder() const { return folder.findChildFiles (juce::File::findFiles, false, "*"); }

    // Accepts "midi-", then 1 to 8 lowercase hex digits with no leading zero unless the number is
    // just "0", then ".mid". For example, "midi-f00d.mid" and "midi-0.mid" pass, while
    // "midi-0f00d.mid" and "midi-ABCD.mid" fail.
    static bool isDragFileName (const juce::String& name)
    {
        const auto hex = name.fromFirstOccurrenceOf ("midi-", false, false).upToLastOccurrenceOf (".mid", false, false);
        return name.startsWith ("midi-") && name.endsWith (".mid") && hex.length() >= 1 && hex.length() <= 8
            && hex.containsOnly ("0123456789abcdef") && ! (hex.length() > 1 && hex.startsWith ("0"));
    }

    // getNonexistentChildFile picks a "drag" name that does not exist yet, and SetUp then creates
    // it.
    const juce::File folder = testenv::homeFolder().getNonexistentChildFile ("drag", "", false);
    juce::CriticalSection lock;
    MidiFileRecorder recorder { {}, 4096 };
    testenv::ScriptedUserInteraction ui;
    // The component is declared after the recorder and the lock, so both are constructed before it
    // and destroyed after it.
    MidiDragDropComponent area { recorder, lock };
};
}

//==============================================================================
TEST_F (MidiDragDropTest, APressWhileIdleOrRecordingWritesAndDragsNothing)
{
    // The first pass presses while idle. The second presses during a run that was never finalized,
    // so it has nothing finished to write.
    for (const bool recording : { false, true })
    {
        if (recording)
            startRecording();

        viewharness::click (area, { 40.0f, 10.0f });

        // Streaming the flag labels any failure with the pass it came from.
        EXPECT_TRUE (filesInFolder().isEmpty()) << recording;
        EXPECT_EQ (ui.drags.size(), 0) << recording;
        EXPECT_FALSE (recorder.isWritten) << recording;
        EXPECT_TRUE (area.getDragFilePath().isEmpty()) << recording;
    }
}

TEST_F (MidiDragDropTest, TwoPressesOnAFinishedRecordingWriteOneFileAndDragItBothTimes)
{
    int numbersDrawn = 0;
    // Counts the calls, so the test can prove that the second press reuses the file rather than
    // drawing a new name.
    area.nextNumber = [&] { ++numbersDrawn; return (juce::uint32) juce::Random::getSystemRandom().nextInt(); };

    startRecording();
    // The note-off at tick 48 gives the held note an end before the run is finalized.
    recorder.tickHasHappened (48, 4, 4);
    recorder.addNoteOff (1, 60, 0.0);
    finishRecording();

    viewharness::click (area, { 40.0f, 10.0f });
    // The second press uses the right button and is expected to drag the same file again.
    viewharness::click (area, { 40.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);   // any button

    const auto files = filesInFolder();
    ASSERT_EQ (files.size(), 1);
    // One draw for two presses means the written file was reused.
    EXPECT_EQ (numbersDrawn, 1);
    EXPECT_TRUE (isDragFileName (files[0].getFileName())) << files[0].getFileName();
    EXPECT_TRUE (recorder.isWritten);
    EXPECT_EQ (recorder.filePath, files[0].getFullPathName());
    // The written file is listed among the recorder's temporary files.
    EXPECT_TRUE (recorder.temporaryFiles.contains (files[0]));

    // Each press logs two drags: first an internal one from the area described as "File export",
    // then an external drag of the written file. Two presses therefore give four entries, at
    // indices 2 * press and 2 * press + 1.
    ASSERT_EQ (ui.drags.size(), 4);
    for (int press = 0; press < 2; ++press)
    {
        const auto& internal = ui.drags.getReference (press * 2);
        const auto& external = ui.drags.getReference (press * 2 + 1);
        EXPECT_EQ (internal.kind, "internal");
        EXPECT_EQ (internal.description, "File export");
        EXPECT_EQ (internal.source, &area);
        EXPECT_EQ (external.kind, "files");
        EXPECT_EQ (external.files, juce::StringArray (files[0].getFullPathName()));
    }

    // The file holds the recording.
    juce::FileInputStream in (files[0]);
    juce::MidiFile written;
    ASSERT_TRUE (written.readFrom (in));
    ASSERT_GE (written.getNumTracks(), 1);
    // Counts note-ons for note 60 in the first track. Exactly one shows that the recording was
    // written once.
    int noteOns = 0;
    for (const auto* e : *written.getTrack (0))
        noteOns += e->message.isNoteOn() && e->message.getNoteNumber() == 60 ? 1 : 0;
    EXPECT_EQ (noteOns, 1);
}

TEST_F (MidiDragDropTest, FileNamesAreLowerCaseHexWithoutLeadingZeros)
{
    // Leading zeros are dropped (0x0000f00d gives "f00d"), zero stays a single "0", and both ends
    // of the 32-bit range are covered.
    const std::pair<juce::uint32, const char*> cases[] = {
        { 0xabcdu, "midi-abcd.mid" },
        { 0x0000f00du, "midi-f00d.mid" },
        { 0u, "midi-0.mid" },
        { 0x80000000u, "midi-80000000.mid" },
        { 0xffffffffu, "midi-ffffffff.mid" },
    };

    for (const auto& [number, name] : cases)
        EXPECT_EQ (MidiDragDropComponent::fileNameFor (number), name);

    // A fixed draw makes the written path predictable.
    area.nextNumber = [] { return 0xabcdu; };
    startRecording();
    finishRecording();
    viewharness::click (area, { 40.0f, 10.0f });

    EXPECT_EQ (recorder.filePath, folder.getChildFile ("midi-abcd.mid").getFullPathName());
    EXPECT_TRUE (folder.getChildFile ("midi-abcd.mid").existsAsFile());
}

TEST_F (MidiDragDropTest, AnExistingFileOfTheDrawnNameIsLeftAloneAndAnotherNameDrawn)
{
    // Plants a file under the first name that will be drawn.
    const auto foreign = folder.getChildFile ("midi-abcd.mid");
    ASSERT_TRUE (foreign.replaceWithText ("not ours"));

    juce::uint32 numbers[] = { 0xabcdu, 0x1234u };
    int next = 0;
    // jmin (next++, 1) yields 0xabcd on the first call and 0x1234 on every later one.
    area.nextNumber = [&] { return numbers[juce::jmin (next++, 1)]; };

    startRecording();
    finishRecording();
    viewharness::click (area, { 40.0f, 10.0f });

    EXPECT_EQ (foreign.loadFileAsString(), "not ours");
    // The planted file is not taken over as one of the recorder's temporary files.
    EXPECT_FALSE (recorder.temporaryFiles.contains (foreign));
    EXPECT_EQ (recorder.filePath, folder.getChildFile ("midi-1234.mid").getFullPathName());
    // Two files: the planted one and midi-1234.mid.
    EXPECT_EQ (filesInFolder().size(), 2);
}

TEST_F (MidiDragDropTest, TheFileIsNamedAndWrittenOutsideTheRecordersLock)
{
    // The number is drawn just before the file is made and written. The lock is recursive,
    // so only another thread can tell whether this one holds it.
    bool lockWasFree = false;
    // The draw happens just before the file is made, so probing the lock here shows whether the
    // press still holds it at that point.
    area.nextNumber = [&]
    {
        // A tryEnter from the same thread would succeed on a recursive lock even if the lock were
        // held, so the probe runs on another thread.
        std::thread probe ([&]
        {
            lockWasFree = lock.tryEnter();
            // Releases the lock at once, so the probe leaves the lock as it found it.
            if (lockWasFree)
                lock.exit();
        });
        // Joining before returning makes sure lockWasFree is set by the time the press goes on.
        probe.join();
        return 0x77u;
    };

    startRecording();
    finishRecording();
    viewharness::click (area, { 40.0f, 10.0f });

    EXPECT_TRUE (lockWasFree);
    EXPECT_TRUE (recorder.isWritten);
    EXPECT_EQ (recorder.filePath, folder.getChildFile ("midi-77.mid").getFullPathName());
}

TEST_F (MidiDragDropTest, ARecordingThatStartsWhileTheFileIsWrittenIsNotGivenThatFile)
{
    // The audio thread may start a new run while the message thread writes outside the lock.
    area.nextNumber = [&]
    {
        // Starting a new run inside the draw acts like the audio thread beginning a run while the
        // press is between copying the recording and writing it.
        startRecording();
        return 0x55u;
    };

    startRecording();
    finishRecording();
    viewharness::click (area, { 40.0f, 10.0f });

    // The new run is unfinished, so nothing is marked written, no file remains and nothing is
    // dragged.
    EXPECT_FALSE (recorder.isWritten);
    EXPECT_TRUE (recorder.filePath.isEmpty());
    EXPECT_TRUE (filesInFolder().isEmpty());
    EXPECT_EQ (ui.drags.size(), 0);
}

TEST_F (MidiDragDropTest, OnlyTheNewestRecordingIsPublishedWhenAnotherEndsWhileTheFileIsWritten)
{
    // The number is drawn after the recording was copied and before the file is published.
    // While the press is held there, another thread stops, starts and stops again under
    // the lock, as the audio thread does: the copy is then of a recording that is gone.
    std::atomic<int> held { 0 };
    area.nextNumber = [&]
    {
        // held counts the draws, and only the first draw runs the audio thread. A second draw
        // would return 0x102.
        if (held++ == 0)
        {
            std::thread audio ([&]
            {
                // Takes the lock as the audio thread does. If the press still held it here, this
                // thread would wait forever and the join would never return.
                const juce::ScopedLock sl (lock);
                // Note 72 marks this recording, so the notes in the file later show which run was
                // written.
                startRecording ({ 72 });
                finishRecording();
            });
            audio.join();
        }

        // The first draw returns 0x101.
        return 0x100u + (juce::uint32) held.load();
    };

    startRecording ({ 60 });
    finishRecording();
    viewharness::click (area, { 40.0f, 10.0f });

    // The first recording's file is neither offered nor kept.
    EXPECT_EQ (held.load(), 1);
    // held is 1, so the press drew once and then gave up rather than drawing another name for a
    // copy that is gone.
    EXPECT_FALSE (recorder.isWritten);
    EXPECT_TRUE (recorder.filePath.isEmpty());
    EXPECT_TRUE (recorder.temporaryFiles.isEmpty());
    EXPECT_TRUE (filesInFolder().isEmpty());
    EXPECT_EQ (ui.drags.size(), 0);

    // The next press writes and drags the newest recording.
    viewharness::click (area, { 40.0f, 10.0f });

    // The second press sees the finalized run with note 72 and writes it normally.
    const auto files = filesInFolder();
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (recorder.isWritten);
    EXPECT_EQ (recorder.filePath, files[0].getFullPathName());
    ASSERT_EQ (ui.drags.size(), 2);
    EXPECT_EQ (ui.drags.getReference (1).files, juce::StringArray (files[0].getFullPathName()));

    juce::FileInputStream in (files[0]);
    juce::MidiFile written;
    ASSERT_TRUE (written.readFrom (in));
    juce::Array<int> notes;
    // Scans every track. Only note 72 is expected, so nothing of the first run with note 60 is in
    // the file.
    for (int t = 0; t < written.getNumTracks(); ++t)
        for (const auto* e : *written.getTrack (t))
            if (e->message.isNoteOn())
                notes.add (e->message.getNoteNumber());
    EXPECT_EQ (notes, juce::Array<int> (72));
}

TEST_F (MidiDragDropTest, AFileThatCannotBeMadeLeavesTheRecorderAsItWas)
{
    // A folder below a plain file can never be made, whoever runs the test.
    const auto plainFile = folder.getChildFile ("plain");
    // The plain file stays in the folder; it is the one file counted at the end.
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    // Points the component at "sub" below the plain file, which can never be created.
    area.folder = plainFile.getChildFile ("sub");

    // Runs once with no earlier path and once with one set. Either way, the failed press must
    // leave filePath untouched.
    for (const juce::String previousPath : { "", "/somewhere/earlier.mid" })
    {
        startRecording();
        finishRecording();
        // Set after finalize, so the press meets a path that was not written for this run.
        recorder.filePath = previousPath;
        // Clears the drags of the previous pass, so each pass checks only its own.
        ui.drags.clear();

        viewharness::click (area, { 40.0f, 10.0f });

        EXPECT_FALSE (recorder.isWritten) << previousPath;
        EXPECT_EQ (recorder.filePath, previousPath);
        EXPECT_TRUE (recorder.temporaryFiles.isEmpty());
        // A path that was not written for this recording is not offered.
        EXPECT_EQ (ui.drags.size(), 0) << previousPath;
    }

    // Only the planted plain file is in the folder.
    EXPECT_EQ (filesInFolder().size(), 1);
}

TEST_F (MidiDragDropTest, ANewRecordingNoLongerOffersTheOldFile)
{
    startRecording();
    finishRecording();
    viewharness::click (area, { 40.0f, 10.0f });
    EXPECT_TRUE (testenv::deliverPostedMessages());   // the finalize message keeps the finished recording's file

    juce::StringArray files;
    bool canMove = false;
    // Describes a drag whose source is the area itself, as its own drag would be.
    const juce::DragAndDropTarget::SourceDetails details ({}, &area, {});
    // Once the finished run is written, an external drop offers exactly the recorder's file path.
    ASSERT_TRUE (area.shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_EQ (files, juce::StringArray (recorder.filePath));

    // A new run starts. After its posted messages are delivered, the area offers no file and has
    // no drag path.
    startRecording();
    EXPECT_TRUE (testenv::deliverPostedMessages());

    files.clear();
    EXPECT_FALSE (area.shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_TRUE (files.isEmpty());
    EXPECT_TRUE (area.getDragFilePath().isEmpty());
}

//==============================================================================
TEST_F (MidiDragDropTest, IdleDrawsNothing)
{
    // Every pixel must be fully transparent while the recorder is idle.
    const auto image = viewharness::paintComponent (area);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F (MidiDragDropTest, RecordingDrawsTwoPixelBarsPerNotePlayed)
{
    // Two held notes give two bars. The existing comment traces their columns: 64 * 89 / 128 =
    // 44.5, which becomes 44, and 100 * 89 / 128 = 69.5, which becomes 69.
    startRecording ({ 64, 100 });
    const auto image = viewharness::paintComponent (area);
    const auto bar = Palette::midiDragReadyBox;

    // Note n at x = n * 89 / 128: 64 -> 44, 100 -> 69; 2 wide, 24 high from y 1 (where
    // the box's outline half covers it).
    for (const int left : { 44, 69 })
    {
        for (const int y : { 2, 4, 24 })   // clear of the text
        {
            EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (left, y), bar)) << left << "," << y;
            EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (left + 1, y), bar)) << left << "," << y;
        }

        // At y 1 the box outline crosses the bar, so the pixel there differs from the plain
        // outline at x 20.
        EXPECT_FALSE (viewharness::sameColourAndAlpha (image.getPixelAt (left, 1), image.getPixelAt (20, 1))) << left;

        // The columns at left - 1 and left + 2 and the row at y 25 are not bar colour, so each bar
        // is exactly 2 wide and ends at y 24.
        EXPECT_FALSE (viewharness::sameColourAndAlpha (image.getPixelAt (left - 1, 3), bar)) << left;
        EXPECT_FALSE (viewharness::sameColourAndAlpha (image.getPixelAt (left + 2, 3), bar)) << left;
        EXPECT_FALSE (viewharness::sameColourAndAlpha (image.getPixelAt (left, 25), bar)) << left;
    }

    // Where no note was played, the dark box.
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (20, 3), Palette::midiDragRecordingBox));
}

TEST_F (MidiDragDropTest, AFinishedRecordingDrawsTheIconAndMidiInAHandleCentred)
{
    // Finishing the run switches the drawing to the ready state, with the icon and "MIDI".
    startRecording();
    finishRecording();
    const auto image = viewharness::paintComponent (area);
    const auto white = juce::Colours::white;

    // The handle starts at 21.5: the 11 x 11 icon at x 21 to 31, centred from y 8. Its
    // bottom line spans the whole icon.
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (21, 18), white));
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (31, 18), white));
    // The pixel left of the icon and the pixel below its bottom line are box colour, which pins
    // the icon's edges at x 21 and y 18.
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (20, 18), Palette::midiDragReadyBox));
    EXPECT_TRUE (viewharness::sameColourAndAlpha (image.getPixelAt (21, 19), Palette::midiDragReadyBox));

    // "MIDI" is right-aligned in the handle, which ends at 67.5.
    int textLeft = 1000, textRight = -1;
    // Looks for near-white pixels right of the icon, from x 33, to find the horizontal extent of
    // the text.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 33; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.9f)
            {
                textLeft = juce::jmin (textLeft, x);
                textRight = juce::jmax (textRight, x);
            }

    EXPECT_GE (textLeft, 33);
    EXPECT_LE (textRight, 67);
    // A right edge between 62 and 67 puts the text against the handle's end at 67.5, as right
    // alignment needs.
    EXPECT_GE (textRight, 62);
}
