#pragma once

#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "core/PluginModel.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace testenv
{
// A page in single-note mode whose first `patterns` patterns play as one group, each on a
// channel of its own (past 16 they share), over a triad and then a chord of ten notes:
// every step of the chord writes a note-off and a note-on for each pattern and note.
struct BusyPage
{
    const char* name;
    int patterns;
    std::vector<int> secondChord;
};

inline const BusyPage busyPages[] = {
    { "twenty patterns, a chord of ten", 20, { 48, 50, 52, 53, 55, 57, 59, 60, 62, 64 } },
    { "every pattern, a chord of twelve", PageModel::numPatterns, { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 } },
};

inline void playBusyPage (PluginModel& model, int patterns)
{
    for (auto* page : model.pages)
    {
        page->setPatternTriggerType (0);

        for (int slot = 0; slot < PageModel::numPatterns; ++slot)
        {
            auto* pattern = model.getPatternModelForId (page->patternIds[slot]);
            pattern->setActive (slot < patterns ? 1 : 0, true);
            pattern->setInputSource (slot == 0 ? 0 : -1);
        }
    }
}

// The triad from quarter 0 to 2, then the chord from 2 to 6 (times in quarters).
inline juce::MidiMessageSequence triadThenChord (const std::vector<int>& chord)
{
    juce::MidiMessageSequence sequence;

    for (int note : { 60, 64, 67 })
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
        sequence.addEvent (juce::MidiMessage::noteOff (1, note), 2.0);
    }

    for (int note : chord)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 2.0);
        sequence.addEvent (juce::MidiMessage::noteOff (1, note), 6.0);
    }

    sequence.sort();
    return sequence;
}
}
