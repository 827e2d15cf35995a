#pragma once

// A converter model of a fresh instance holding notes and controller events made in the
// test, and its piano roll 768 x 406: with two bars of 4/4 one pixel is one tick, notes
// 48 to 71 take rows of 15 pixels, the grid ends at y 385 and the band below it is tall
// enough for the file name.

#include <gtest/gtest.h>

#include "converter/MidiConverterModel.h"
#include "core/PluginModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"
#include "ui/converter/MidiEditorComponent.h"

namespace pianoroll
{
class Fixture : public FreshDocumentsFolder
{
protected:
    static constexpr int width = 768, height = 406;
    static constexpr int rowHeight = 15, gridBottom = 385;

    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        pluginModel = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "3" });
        model = pluginModel->midiConverterModel.get();
        setMaterial (4, 4, 2, 48, 71);
        editor = std::make_unique<MidiEditorComponent> (pluginModel.get());
        editor->setSize (width, height);
    }

    void TearDown() override
    {
        editor.reset();
        pluginModel.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        FreshDocumentsFolder::TearDown();
    }

    // What a load sets, without a file: signature, bars, rows and the whole material as window.
    void setMaterial (int numerator, int denominator, int bars, int lowest, int highest)
    {
        model->numerator = numerator;
        model->denominator = denominator;
        model->numberOfBars = bars;
        model->lowestNoteShown = lowest;
        model->highestNoteShown = highest;
        model->lengthInTicks = bars * (int) (numerator * denominator * 24 * (4.0 / denominator) * (4.0 / denominator));
        model->startPositionInTicks = 0;
        model->endPositionInTicks = model->lengthInTicks;

        if (editor != nullptr)
            editor->setDisplayValuesFromModel();
    }

    MidiConverterNoteModel& addNote (int number, int start, int end, int group = -1)
    {
        auto* note = model->notes.add (new MidiConverterNoteModel());
        note->note = number;
        note->startInTicks = start;
        note->endInTicks = end;
        note->lengthInTicks = end - start;
        note->groupId = group;
        note->addActionListener (model);
        return *note;
    }

    MidiConverterCcAndPitchModel& addController (int controller, int value, int tick)
    {
        auto* event = model->ccAndPitches.add (new MidiConverterCcAndPitchModel (controller, value, tick));
        model->controllerNumbers.addIfNotAlreadyThere (controller);
        event->addActionListener (model);
        return *event;
    }

    juce::Image paint() { return viewharness::paintComponent (*editor); }

    static juce::Point<float> centreOf (const MidiConverterNoteModel& note)
    {
        return { (float) (note.screenLeft + note.screenRight) / 2.0f, (float) (note.screenTop + note.screenBottom) / 2.0f };
    }

    // The top of the row of a note number in the fixture's layout.
    static int rowTop (int number) { return gridBottom - (number - 48 + 1) * rowHeight; }

    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        editor->mouseDown (viewharness::mouseEventAt (*editor, p, mods));
    }

    void dragTo (juce::Point<float> p)
    {
        editor->mouseDrag (viewharness::mouseEventAt (*editor, p));
    }

    testenv::ScriptedUserInteraction interaction;
    std::unique_ptr<PluginModel> pluginModel;
    MidiConverterModel* model = nullptr;
    std::unique_ptr<MidiEditorComponent> editor;
};
}
