#pragma once

#include <gtest/gtest.h>

#include "chords/ChordProgressionModel.h"
#include "converter/MidiFileBuilder.h"
#include "generator/GeneratorFixture.h"
#include "storage/MidiDataModel.h"
#include "support/ScriptedUserInteraction.h"
#include "support/ViewHarness.h"

// A generator-flavour model in a fresh home with the user's side scripted, and chord
// files and progression texts for the chooser page and its drop area.
class ChooserPageFixture : public GeneratorFixture
{
protected:
    ChordProgressionModel& cpm() { return gen().chordProgressionModel; }

    void useAlverine()
    {
        plugin.reset();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Alverine", "2" });
        ASSERT_TRUE (plugin->isAlverineIdentity);
    }

    // A chord file of C major then G major, a bar each, with a bass.
    static juce::File writeChordFile (const juce::File& file)
    {
        testmidi::Track track;

        for (int note : { 36, 60, 64, 67 })
            track.note (note, 100, 0, 383);

        for (int note : { 43, 59, 62, 67 })
            track.note (note, 100, 384, 767);

        return testmidi::write (file, juce::Array<testmidi::Track> { track });
    }

    // The same chords followed by a text event that makes the file bytes long.
    static juce::File writePaddedChordFile (const juce::File& file, int bytes)
    {
        testmidi::Track track;

        for (int note : { 36, 60, 64, 67 })
            track.note (note, 100, 0, 383);

        track.meta (juce::MidiMessage::textMetaEvent (1, juce::String::repeatedString ("x", bytes)).withTimeStamp (0));
        return testmidi::write (file, juce::Array<testmidi::Track> { track });
    }

    // A progression text (original "^" transformed) of one chord held for a bar.
    static juce::String progressionText (std::initializer_list<int> chord, const juce::String& scale = "C Major")
    {
        MidiDataModel data;
        data.ticksPerQuarterNote = 96;

        for (int note : chord)
        {
            data.sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (0));
            data.sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp (383));
        }

        data.sequence.updateMatchedPairs();
        data.scale.setFromScaleString (scale);
        const auto text = data.getString().trim();
        return text + "^" + text;
    }

    // The highest note the transformed progression holds: tells loaded texts apart.
    int highestTransformedNote()
    {
        int highest = -1;

        for (auto* e : cpm().transformedSequence)
            if (e->message.isNoteOn())
                highest = juce::jmax (highest, e->message.getNoteNumber());

        return highest;
    }

    juce::File folder (const juce::String& name) { return home.getChildFile (name); }

    testenv::ScriptedUserInteraction ui;
};
