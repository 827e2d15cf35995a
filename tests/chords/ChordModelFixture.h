/*
 * Test fixture that creates a flavour "2" PluginModel inside a fresh documents folder, points the
 * chord-progression model at that plugin's generator, and records the messages the model posts.
 * SetUp creates the plugin, links the model, flushes pending messages and only then attaches the
 * recorder, so construction messages are not recorded. TearDown undoes this in reverse order:
 * recorder first, then plugin, then the folder. The helpers in chordmodel build MIDI input from
 * single notes or from block chords, and render a sequence as text for comparison.
 */
#pragma once

// A flavour-"2" plug-in instance in a fresh home, for the chord-progression model, with
// the user's side scripted and the model's messages recorded.

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <vector>

#include "chords/ChordProgressionModel.h"
#include "chords/ChordSequenceText.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "storage/FreshDocumentsFolder.h"
#include "support/MessageRecorder.h"
#include "tools/RecordingUserInteraction.h"

namespace chordmodel
{
// One note as pitch, note-on tick and note-off tick, with velocity 100 unless set.
struct Note
{
    int note, on, off;
    int velocity = 100;
};

inline juce::MidiMessageSequence sequenceOf (std::initializer_list<Note> notes)
{
    juce::MidiMessageSequence s;

    for (const auto& n : notes)
    {
        // Every note uses channel 1, and its note-off has velocity 0.
        s.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity).withTimeStamp (n.on));
        s.addEvent (juce::MidiMessage::noteOff (1, n.note, (juce::uint8) 0).withTimeStamp (n.off));
    }

    // Links each note-on to its note-off, so the pairs can be read once the sequence is returned.
    s.updateMatchedPairs();
    return s;
}

// Chord i sounds from i * length to (i + 1) * length.
inline juce::MidiMessageSequence blockChords (const std::vector<std::vector<int>>& chords, int length = 384)
{
    // For example, chords {{60,64},{62}} with length 384 give 60 and 64 from 0 to 384, and 62 from
    // 384 to 768.
    juce::MidiMessageSequence s;

    for (size_t i = 0; i < chords.size(); ++i)
        for (int note : chords[i])
        {
            s.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp ((double) i * length));
            s.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp ((double) (i + 1) * length));
        }

    s.updateMatchedPairs();
    return s;
}

// "start-end [notes]" per chord, joined by ", ".
inline juce::String linesOf (const juce::MidiMessageSequence& s)
{
    return ChordSequenceText::describe (s).joinIntoString (", ");
}
}

class ChordModelFixture : public FreshDocumentsFolder
{
protected:
    void SetUp() override
    {
        FreshDocumentsFolder::SetUp();
        plugin = std::make_unique<PluginModel> (BuildConfig { "Tonalyx", "2" });
        ASSERT_NE (plugin->generatorModel, nullptr);
        // Linked before the recorder attaches, so the model works on this plugin's generator from
        // the start.
        cpm().generatorModel = &generator();
        // Flushes messages posted while the plugin was built, so the recorder created next does
        // not see them.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        recorder = std::make_unique<testenv::MessageRecorder> (cpm());
    }

    void TearDown() override
    {
        // The recorder is dropped before the plugin so it never outlives the model it watches.
        recorder.reset();
        EXPECT_TRUE (testenv::deliverPostedMessages());
        plugin.reset();
        FreshDocumentsFolder::TearDown();
    }

    GeneratorModel& generator() { return *plugin->generatorModel; }
    ChordProgressionModel& cpm() { return generator().chordProgressionModel; }

    // The model's messages since the last call, once the message loop has delivered them.
    juce::StringArray takeMessages()
    {
        // The model's messages are posted, so they reach the recorder only after the loop has
        // delivered them.
        EXPECT_TRUE (testenv::deliverPostedMessages());
        auto messages = recorder->messages;
        recorder->messages.clear();
        return messages;
    }

    juce::File writeFile (const juce::String& name, const juce::String& text)
    {
        // Files go under home/files. The folder is created first, and any existing file of that
        // name is overwritten.
        const auto file = home.getChildFile ("files").getChildFile (name);
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    RecordingUserInteraction interaction;
    std::unique_ptr<PluginModel> plugin;
    std::unique_ptr<testenv::MessageRecorder> recorder;
};
