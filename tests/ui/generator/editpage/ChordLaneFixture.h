#pragma once

#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "generator/RenderRunFixture.h"
#include "support/ViewHarness.h"
#include "ui/generator/editpage/ChordProgressionDisplayComponent.h"

// A lane of 768 x 300 over four one-bar chords (C, A minor, F, G in close voicing):
// rows 36 to 60 of 10 pixels, the note area from y 25 to 275, one pixel about two ticks.
class ChordLaneFixture : public renderruns::RenderRunFixture
{
protected:
    static constexpr int width = 768, height = 300;

    void SetUp() override
    {
        RenderRunFixture::SetUp();
        loadChords ({ { 48, 52, 55 }, { 45, 48, 52 }, { 41, 45, 48 }, { 43, 47, 50 } });
        lane = std::make_unique<ChordProgressionDisplayComponent> (plugin.get());
        lane->setBounds (0, 0, width, height);
        lane->updateDisplayRange();
    }

    void TearDown() override
    {
        lane.reset();
        RenderRunFixture::TearDown();
    }

    ChordProgressionModel& cpm() { return gen().chordProgressionModel; }

    // One chord per bar, each note from the bar's start to one tick before its end.
    void loadChords (const std::vector<std::vector<int>>& chords)
    {
        juce::MidiMessageSequence sequence;

        for (size_t i = 0; i < chords.size(); ++i)
            for (int note : chords[i])
                ChordProgressionModel::addNote (sequence, note, 384.0 * (double) i, 384.0 * (double) i + 383.0);

        sequence.updateMatchedPairs();
        cpm().transformedSequence = sequence;
        cpm().setTransformedTrack();
    }

    // The notes of chord c, ascending, and its start and end tick.
    std::vector<int> notesOf (int c)
    {
        std::set<int> notes;
        for (auto* h : cpm().getHoldersForChordNumber (c))
            notes.insert (h->message.getNoteNumber());
        return { notes.begin(), notes.end() };
    }

    std::pair<int, int> spanOf (int c)
    {
        const auto holders = cpm().getHoldersForChordNumber (c);
        if (holders.isEmpty() || holders.getFirst()->noteOffObject == nullptr)
            return { -1, -1 };
        return { (int) holders.getFirst()->message.getTimeStamp(), (int) holders.getFirst()->noteOffObject->message.getTimeStamp() };
    }

    // x of a tick and y inside the row of a note, for the lane's current state.
    int xOf (double tick) { return (int) std::ceil (tick / cpm().transformedSequence.getEndTime() * width); }
    int yOf (int note) { return lane->getRowY (note) + 3; }

    void press (int x, int y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        lane->mouseMove (viewharness::mouseEventAt (*lane, { (float) x, (float) y }, {}));
        lane->mouseDown (viewharness::mouseEventAt (*lane, { (float) x, (float) y }, mods));
    }

    void drag (int x, int y) { lane->mouseDrag (viewharness::mouseEventAt (*lane, { (float) x, (float) y })); }
    void release (int x, int y) { lane->mouseUp (viewharness::mouseEventAt (*lane, { (float) x, (float) y }, {})); }

    std::unique_ptr<ChordProgressionDisplayComponent> lane;
};
