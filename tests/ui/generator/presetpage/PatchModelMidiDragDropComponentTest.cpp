#include "ui/generator/presetpage/TileFixture.h"

#include "ui/generator/presetpage/MidiDragFileFolder.h"

#include <sys/stat.h>

namespace
{
juce::MidiFile midiWithNotes (std::initializer_list<std::tuple<int, double, double>> notes)
{
    juce::MidiMessageSequence track;
    for (const auto& [note, on, off] : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), on);
        track.addEvent (juce::MidiMessage::noteOff (1, note), off);
    }
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    return file;
}

juce::MemoryBlock bytesOf (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}
}

class MidiDragField : public TileFixture
{
protected:
    void SetUp() override
    {
        TileFixture::SetUp();
        root = testenv::homeFolder().getChildFile ("tmp-drag");
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory().wasOk());

        patch = makePreset ("Dragged");
        patch->midiFile = midiWithNotes ({ { 60, 0.0, 48.0 }, { 64, 48.0, 96.0 } });
    }

    std::unique_ptr<PatchModelMidiDragDropComponent> makeField (PatchModel* p, bool chords = false)
    {
        auto field = std::make_unique<PatchModelMidiDragDropComponent> (p, chords);
        field->temporaryRoot = root;
        field->nextNumber = [this] { return numbers.empty() ? 0x1234u : numbers[(size_t) drawn++ % numbers.size()]; };
        field->setBounds (0, 0, 130, 58);
        return field;
    }

    void press (juce::Component& c) { c.mouseDown (viewharness::mouseEventAt (c, { 60.0f, 30.0f })); }

    juce::File folder() const { return root.getChildFile (MidiDragFileFolder::folderName()); }

    juce::File root;
    PatchModel* patch = nullptr;
    std::vector<juce::uint32> numbers;
    int drawn = 0;
};

// A press selects and previews the preset, writes its MIDI into a new file of the private
// folder and drags exactly that file; a second press writes a second file.
TEST_F (MidiDragField, PressWritesANewFileAndDragsIt)
{
    numbers = { 0xab12, 0x7 };
    auto field = makeField (patch);

    press (*field);

    EXPECT_EQ (gen().activePatchModel, patch);
    const auto first = folder().getChildFile ("midi-ab12.mid");
    ASSERT_EQ (ui.drags.size(), 2);
    EXPECT_EQ (ui.drags[0].kind, "internal");
    EXPECT_EQ (ui.drags[0].description, PatchModelMidiDragDropComponent::dragDescription);
    EXPECT_EQ (ui.drags[1].kind, "files");
    EXPECT_EQ (ui.drags[1].files, juce::StringArray (first.getFullPathName()));

    juce::MemoryBlock written;
    ASSERT_TRUE (first.loadFileAsData (written));
    EXPECT_EQ (written, bytesOf (patch->midiFile));

    juce::StringArray offered;
    bool canMove = true;
    EXPECT_TRUE (field->shouldDropFilesWhenDraggedExternally (juce::DragAndDropTarget::SourceDetails (juce::var(), nullptr, {}), offered, canMove));
    EXPECT_EQ (offered, juce::StringArray (first.getFullPathName()));

    press (*field);
    const auto second = folder().getChildFile ("midi-7.mid");
    EXPECT_TRUE (second.existsAsFile());
    EXPECT_EQ (ui.drags.getLast().files, juce::StringArray (second.getFullPathName()));
    EXPECT_EQ (patch->temporaryMidiFiles, juce::Array<juce::File> ({ first, second }));
    EXPECT_EQ (patch->lastMidiFilePath, second.getFullPathName());
}

// A failed write drags nothing, not even the file of the last drag, and tells the user.
TEST_F (MidiDragField, FailedWriteDragsNothingAndTellsTheUser)
{
    auto field = makeField (patch);
    press (*field);
    ASSERT_EQ (ui.drags.size(), 2);

    // The temporary root is a file now: no folder can be made there.
    root.deleteRecursively();
    ASSERT_TRUE (root.replaceWithText ("not a folder"));
    press (*field);
    EXPECT_TRUE (testenv::deliverPostedMessages());

    EXPECT_EQ (ui.drags.size(), 2);
    ASSERT_EQ (ui.boxes.size(), 1);
    EXPECT_EQ (ui.boxes[0].title, PatchModelMidiDragDropComponent::writeFailedTitle);
    EXPECT_EQ (ui.boxes[0].buttons, juce::StringArray ("OK"));
    EXPECT_EQ (field->getLastMidiFile(), juce::File());

    juce::StringArray offered;
    bool canMove = false;
    EXPECT_FALSE (field->shouldDropFilesWhenDraggedExternally (juce::DragAndDropTarget::SourceDetails (juce::var(), nullptr, {}), offered, canMove));
}

// A disabled field still selects its preset but writes and drags nothing.
TEST_F (MidiDragField, DisabledFieldOnlySelects)
{
    auto field = makeField (patch);
    field->setEnabled (false);
    press (*field);

    EXPECT_EQ (gen().activePatchModel, patch);
    EXPECT_TRUE (ui.drags.isEmpty());
    EXPECT_TRUE (patch->temporaryMidiFiles.isEmpty());
    EXPECT_FALSE (folder().exists() && folder().getNumberOfChildFiles (juce::File::findFiles) > 0);
}

// The drag files go with their preset.
TEST_F (MidiDragField, DragFilesAreDeletedWithTheirPreset)
{
    numbers = { 1, 2 };
    {
        auto field = makeField (patch);
        press (*field);
        press (*field);
    }

    const auto files = patch->temporaryMidiFiles;
    ASSERT_EQ (files.size(), 2);
    for (const auto& f : files)
        EXPECT_TRUE (f.existsAsFile());

    gen().patchModels.removeObject (patch);

    for (const auto& f : files)
        EXPECT_FALSE (f.exists());
}

// The chord-progression field makes its preset active for the drag without preview and
// gives the active role back afterwards; a tile's field keeps its preset active.
TEST_F (MidiDragField, ChordFieldGivesTheActiveRoleBack)
{
    auto* earlier = makePreset ("Earlier");
    gen().setActivePatchModel (earlier, false);

    const juce::DragAndDropTarget::SourceDetails ended (PatchModelMidiDragDropComponent::dragDescription, nullptr, {});

    auto chords = makeField (patch, true);
    press (*chords);
    EXPECT_EQ (gen().activePatchModel, patch);
    chords->dragOperationEnded (ended);
    EXPECT_EQ (gen().activePatchModel, earlier);

    auto tileField = makeField (patch, false);
    press (*tileField);
    tileField->dragOperationEnded (ended);
    EXPECT_EQ (gen().activePatchModel, patch);
}

//==============================================================================
// The piano roll: rows over the note range, bars 1 to 5 high, at least 1 wide.
TEST (MidiDragFieldPicture, NoteBarsTable)
{
    struct Case
    {
        const char* what;
        juce::MidiFile file;
        int barHeight, minWidth, maxWidth;
        int top;
    };

    auto range128 = midiWithNotes ({ { 0, 0.0, 10.0 }, { 127, 10.0, 100.0 } });

    const Case cases[] = {
        // One note: the row is the picture's height, the bar 5 high at the top.
        { "single note", midiWithNotes ({ { 60, 0.0, 100.0 } }), 5, 119, 119, 0 },
        // 128 notes in 28 rows: bars 1 high.
        { "full range", range128, 1, 1, 119, 27 },
        // A note far shorter than a pixel still gets a bar 1 wide.
        { "short note", midiWithNotes ({ { 60, 0.0, 0.01 }, { 62, 99.0, 100.0 } }), 5, 1, 1, 18 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto image = PatchModelMidiDragDropComponent::drawNotePicture (*c.file.getTrack (0), 120, 28);
        ASSERT_EQ (image.getWidth(), 120);

        // The first bar: the ink that starts in column 0.
        int top = -1, height = 0, width = 0;
        for (int y = 0; y < 28; ++y)
            if (image.getPixelAt (0, y).getAlpha() > 0)
            {
                top = top < 0 ? y : top;
                ++height;
            }
        for (int x = 0; x < 120 && top >= 0; ++x)
            width += image.getPixelAt (x, top).getAlpha() > 0 ? 1 : 0;

        EXPECT_EQ (height, c.barHeight);
        EXPECT_EQ (top, c.top);
        EXPECT_GE (width, c.minWidth);
        EXPECT_LE (width, c.maxWidth);
        EXPECT_EQ (image.getPixelAt (0, top).getAlpha(), 0xcc);
    }

    // No notes, or nothing after time 0: an empty picture.
    juce::MidiMessageSequence atZero;
    atZero.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    atZero.addEvent (juce::MidiMessage::noteOff (1, 60), 0.0);
    atZero.updateMatchedPairs();
    EXPECT_EQ (viewharness::inkOf (PatchModelMidiDragDropComponent::drawNotePicture (atZero, 120, 28)).pixels, 0);
    EXPECT_EQ (viewharness::inkOf (PatchModelMidiDragDropComponent::drawNotePicture ({}, 120, 28)).pixels, 0);
}

// An enabled field of a tile's size draws its notes from (5, 25) and "MIDI" at its top.
TEST_F (MidiDragField, EnabledFieldDrawsNotesAndLabel)
{
    plugin->variables.setColour ("cMidiDragDropColour1", juce::Colour (0xff203040));
    plugin->variables.setColour ("cMidiDragDropColour2", juce::Colour (0xff405060));
    auto field = makeField (patch);
    const auto image = viewharness::paintComponent (*field);

    const auto notes = viewharness::inkOf (image, { 0, 20, 130, 38 }, [] (juce::Colour c) { return c.getBrightness() > 0.7f; });
    EXPECT_EQ (notes.left, 5);
    EXPECT_GE (notes.top, 25);
    EXPECT_LE (notes.bottom, 52);
    EXPECT_GE (notes.right, 120);

    const auto label = viewharness::inkOf (image, { 0, 0, 130, 20 }, [] (juce::Colour c) { return c.getBrightness() > 0.7f; });
    EXPECT_GT (label.pixels, 5);
    EXPECT_NEAR ((label.left + label.right) / 2.0, 65.0, 3.0);
    EXPECT_GE (label.top, 5);

    // A new rendering reaches the picture through the preset's message.
    patch->midiFile = juce::MidiFile();
    patch->sendActionMessage (PatchModel::generatedDataChangedMessage);
    EXPECT_TRUE (testenv::deliverPostedMessages());
    const auto empty = viewharness::paintComponent (*field);
    EXPECT_EQ (viewharness::inkOf (empty, { 0, 20, 130, 38 }, [] (juce::Colour c) { return c.getBrightness() > 0.7f; }).pixels, 0);
}
