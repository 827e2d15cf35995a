#include <gtest/gtest.h>

#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/generator/GeneratorViewWrapperComponent.h"
#include "ui/generator/presetpage/MidiDragFileFolder.h"

#include <set>

namespace
{
using testenv::pumpUntil;

std::set<int> pitchClassesOf (const juce::MidiMessageSequence& sequence)
{
    std::set<int> classes;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
            classes.insert (holder->message.getNoteNumber() % 12);
    return classes;
}
}

using GeneratorFirstRun = FreshDocumentsFolder;

// What a new user does first, headless: flavour "2" in a fresh home, a progression
// generated with a shipped algorithm, confirmed in the chord editor, the tiles rendered
// over it, and one preset dragged out as a MIDI file of those chords' notes.
TEST_F (GeneratorFirstRun, GenerateConfirmSeeTheTilesAndDragAPresetOut)
{
    testenv::ScriptedUserInteraction ui;
    PluginModel model (BuildConfig { "Tonalyx", "2" });
    auto& generator = *model.generatorModel;
    auto& chords = generator.chordProgressionModel;

    GeneratorViewWrapperComponent view (&model);
    view.setBounds (0, 0, 900, 510);
    ASSERT_EQ (generator.currentPageIndex, 0);
    ASSERT_EQ (view.getViewedComponent(), &view.chooserPage);
    ASSERT_FALSE (chords.chordProgressionAvailable);

    // "Generate chord progression" offers the shipped algorithms; the first one is chosen.
    juce::String algorithm;
    for (const auto& name : chords.generator.algorithmNames)
        if (! name.contains ("---"))
        {
            algorithm = name;
            break;
        }
    ASSERT_TRUE (algorithm.isNotEmpty());

    ui.chooseMenuItem (algorithm);
    viewharness::clickButton (view.chooserPage.generateChordProgressionButton);
    ASSERT_TRUE (pumpUntil ([&] { return generator.currentPageIndex == 1; }));
    EXPECT_EQ (view.getViewedComponent(), &view.editorPage);
    ASSERT_TRUE (chords.chordProgressionAvailable);

    const auto progressionClasses = pitchClassesOf (chords.transformedSequence);
    ASSERT_GE (progressionClasses.size(), 3u);

    // The chord editor's OK confirms it and shows the presets.
    viewharness::clickButton (view.editorPage.okButton);
    ASSERT_TRUE (pumpUntil ([&] { return generator.currentPageIndex == 2; }));
    EXPECT_EQ (view.getViewedComponent(), &view.presetPage);

    auto& tiles = view.presetPage.tileList.tiles;
    ASSERT_FALSE (tiles.isEmpty());
    auto* tile = tiles.getFirst();
    auto* preset = tile->getPatchModel();
    ASSERT_TRUE (pumpUntil ([&] { return preset->isDataGenerated.load() && preset->midiFile.getNumTracks() > 0; }));
    ASSERT_NE (tile->midiDragField, nullptr);

    // A press on the tile's MIDI field drags a new file out of the user's own folder.
    const auto dragsBefore = ui.drags.size();
    auto& field = *tile->midiDragField;
    field.mouseDown (viewharness::mouseEventAt (field, field.getLocalBounds().getCentre().toFloat()));

    ASSERT_GT (ui.drags.size(), dragsBefore);
    const auto& drag = ui.drags.getReference (ui.drags.size() - 1);
    ASSERT_EQ (drag.kind, "files");
    ASSERT_EQ (drag.files.size(), 1);

    const juce::File dragged (drag.files[0]);
    EXPECT_TRUE (dragged.existsAsFile());
    EXPECT_EQ (dragged.getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (MidiDragFileFolder::folderName()));

    juce::FileInputStream in (dragged);
    juce::MidiFile midi;
    ASSERT_TRUE (in.openedOk());
    ASSERT_TRUE (midi.readFrom (in));

    juce::MidiMessageSequence notes;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        notes.addSequence (*midi.getTrack (t), 0.0);

    const auto presetClasses = pitchClassesOf (notes);
    ASSERT_FALSE (presetClasses.empty()) << "the dragged file has notes";

    // Every preset plays notes of the sounding chords.
    for (const int pitchClass : presetClasses)
        EXPECT_EQ (progressionClasses.count (pitchClass), 1u) << "pitch class " << pitchClass;
}
