#pragma once

#include <gtest/gtest.h>
#include <vector>

#include "core/PluginModel.h"
#include "generator/BuiltInPages.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderContext.h"
#include "harmony/InputTransformer.h"
#include "storage/FreshDocumentsFolder.h"

// A generator-flavour plug-in model in a fresh home folder, with helpers that render a
// preset over a chord progression and read the result back as notes.
class RenderFixture : public FreshDocumentsFolder
{
protected:
    // A note of a rendered file: start and end tick, pitch.
    struct Note
    {
        int start = 0, end = 0, pitch = 0;
        bool operator== (const Note& o) const { return start == o.start && end == o.end && pitch == o.pitch; }
    };

    // A chord of a progression: start and end tick and its notes.
    struct Chord
    {
        int start = 0, end = 0;
        std::vector<int> notes;
    };

    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        model = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
        ASSERT_NE (model->generatorModel, nullptr);
        generator().chordProgressionModel.generatorModel = &generator();
    }

    void TearDown() override
    {
        model.reset();
        FreshDocumentsFolder::TearDown();
    }

    GeneratorModel& generator() { return *model->generatorModel; }

    static juce::MidiMessageSequence sequenceOf (const std::vector<Chord>& chords)
    {
        juce::MidiMessageSequence sequence;

        for (const auto& chord : chords)
            for (int note : chord.notes)
            {
                sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (chord.start));
                sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp (chord.end));
            }

        sequence.updateMatchedPairs();
        return sequence;
    }

    static juce::MidiFile fileOf (const juce::MidiMessageSequence& sequence)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (sequence);
        return file;
    }

    // A preset that plays the page data string, named as given.
    std::unique_ptr<PatchModel> makePreset (const juce::String& pageDataString, const juce::String& name = "Chords")
    {
        auto preset = std::make_unique<PatchModel> (&model->getRenderModel(), &generator());
        preset->setName (name);
        preset->setModelFromScript ("simple: " + pageDataString);
        return preset;
    }

    // The generator's render settings over the sequence, starting from the plug-in-wide
    // input transformation given (20 adds a bass below every chord).
    RenderSettings settingsFor (const juce::MidiMessageSequence& sequence,
                                const juce::String& transformation = "0,0,20,0,0,0,0_")
    {
        auto settings = generator().makeRenderSettings();
        settings.chordFile = fileOf (sequence);
        settings.chords = sequence;
        settings.inputTransformation = transformation;
        return settings;
    }

    // Renders the preset in the generator's render context and applies the result.
    void renderPreset (PatchModel& preset, const juce::MidiMessageSequence& sequence,
                       const juce::String& transformation = "0,0,20,0,0,0,0_")
    {
        auto result = generator().renderNow (preset, settingsFor (sequence, transformation));
        generator().applyRenderResult (preset, result);
    }

    // Renders the page over the chords with the plug-in-wide input transformation given.
    std::unique_ptr<PatchModel> render (const juce::String& pageDataString, const std::vector<Chord>& chords,
                                        const juce::String& transformation = "0,0,20,0,0,0,0_")
    {
        auto preset = makePreset (pageDataString);
        renderPreset (*preset, sequenceOf (chords), transformation);
        return preset;
    }

    // The model the generator's renders run on.
    PluginModel& renderModel() { return PluginModel::of (generator().getRenderContext().getModel()); }

    // The notes of the first track of a file, by start, then pitch.
    static juce::Array<Note> notesOf (const juce::MidiFile& file)
    {
        juce::Array<Note> notes;

        if (file.getNumTracks() == 0)
            return notes;

        juce::MidiMessageSequence track (*file.getTrack (0));
        track.updateMatchedPairs();

        for (const auto* holder : track)
            if (holder->message.isNoteOn())
                notes.add ({ (int) holder->message.getTimeStamp(),
                             holder->noteOffObject != nullptr ? (int) holder->noteOffObject->message.getTimeStamp() : -1,
                             holder->message.getNoteNumber() });

        std::sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b)
                   { return a.start != b.start ? a.start < b.start : a.pitch < b.pitch; });
        return notes;
    }

    static juce::String describe (const juce::Array<Note>& notes)
    {
        juce::String text;
        for (const auto& n : notes)
            text << n.start << "-" << n.end << ":" << n.pitch << " ";
        return text.trimEnd();
    }

    std::unique_ptr<PluginModel> model;
};
