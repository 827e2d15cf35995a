#pragma once

#include <gtest/gtest.h>
#include <vector>

#include "core/CcTickManager.h"
#include "core/PluginModel.h"
#include "core/Sequencer.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

namespace seqtest
{
// One message a sequencer made, with the model tick of the call that returned it.
struct Event
{
    juce::int64 tick = 0;
    bool on = false;
    int note = 0;
    int channel = 0;
    int velocity = 0;
    double lead = 0.0;   // the message's time stamp
    int patternId = 0;

    bool operator== (const Event& o) const
    {
        return tick == o.tick && on == o.on && note == o.note && channel == o.channel && velocity == o.velocity;
    }
};

inline Event on (juce::int64 tick, int note, int velocity = 100, int channel = 1) { return { tick, true, note, channel, velocity }; }
inline Event off (juce::int64 tick, int note, int channel = 1) { return { tick, false, note, channel, 0 }; }

inline std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << (e.on ? "on(" : "off(") << e.tick << ", " << e.note << ", ch " << e.channel
              << ", v " << e.velocity << ", lead " << e.lead << ")";
}

// A model with page 0 cleared: every pattern inactive. A sequencer is driven directly,
// tick by tick, the way the block processing drives it.
struct Fixture
{
    Fixture()
    {
        page = model.pages[0];
        for (int slot = 0; slot < PageModel::numPatterns; ++slot)
            pattern (slot)->setActive (0, true);
        hostPlays (true);   // no start delay unless a test wants one
        output.ensureStorageAllocated (4096);
    }

    // A call of the host of one sample: the model's clock sees it play or stand, at the tempo.
    void hostPlays (bool playing, double tempo = 120.0)
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setIsPlaying (playing);
        position.setBpm (tempo);
        position.setPpqPosition (0.0);
        model.tickClock.transport.read (position, 1);
    }

    PatternModel* pattern (int slot) { return model.getPatternModelForId (page->patternIds[slot]); }
    int idOf (int slot) const { return page->patternIds[slot]; }

    PatternModel* setPattern (int slot, const juce::String& text, int inputSource = 0)
    {
        auto* p = pattern (slot);
        p->setFromPatternString (text);
        p->setInputSource (inputSource);
        p->setActive (1, true);
        return p;
    }

    void setCMajor() { page->scaleModel.setScaleNoteJumpArrayFromString ("0221222"); }

    void start (int triggerType, std::initializer_list<int> notes, int velocity = 100, juce::int64 tick = 0)
    {
        page->patternTriggerType = triggerType;
        sequencer.reset (&model, page, triggerType, tick, (juce::uint8) velocity);
        for (int n : notes)
            sequencer.addInputNote (n, (juce::uint8) velocity);
    }

    // Processes the ticks from..to (inclusive); a callback may act before each tick.
    std::vector<Event> run (juce::int64 from, juce::int64 to, std::function<void (juce::int64)> before = {})
    {
        std::vector<Event> events;
        for (auto t = from; t <= to; ++t)
        {
            if (before)
                before (t);
            output.clearQuick();
            sequencer.processNewTick (t, output);
            collect (t, events);
        }
        return events;
    }

    void collect (juce::int64 tick, std::vector<Event>& events)
    {
        for (auto& m : output)
        {
            const auto& msg = m.message;
            Event e;
            e.tick = tick;
            e.on = msg.isNoteOn();
            e.note = msg.getNoteNumber();
            e.channel = msg.getChannel();
            e.velocity = msg.isNoteOn() ? msg.getVelocity() : 0;
            e.lead = msg.getTimeStamp();
            e.patternId = m.patternId;
            EXPECT_EQ (m.owner, &sequencer);
            events.push_back (e);
        }
    }

    static std::vector<Event> onsOnly (const std::vector<Event>& events)
    {
        std::vector<Event> r;
        for (auto& e : events)
            if (e.on)
                r.push_back (e);
        return r;
    }

    PluginModel model { BuildConfig { "Tonalyx", "0" } };
    PageModel* page = nullptr;
    Sequencer sequencer;
    juce::Array<MidiMessageOwner> output;
};
}
