#pragma once

#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "support/RisingSixteenths.h"

#include <gtest/gtest.h>

#include <bitset>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

namespace testenv
{
// A processor of a flavour, prepared at a rate and block size, played call by call as a host
// plays it; the generator with a bar of rising sixteenths as its active preset.
struct TimedProduct
{
    TimedProduct (const char* flavour, double rate, int block) : processor (BuildConfig { "Tonalyx", flavour })
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);

        if (auto* generator = processor.pluginModel.generatorModel.get())
        {
            patch = std::make_unique<PatchModel> (&processor.pluginModel.getRenderModel(), generator);
            patch->name = "Sixteenths";
            patch->midiFile = risingSixteenths();
            generator->setActivePatchModel (patch.get(), true);
        }
    }

    ~TimedProduct()
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }

    // One call of `length` samples from host sample `at` (its play head set): the input
    // events (each with a host sample, on and note) that fall in it go in, the note events it
    // sends come out at their host samples.
    template <typename Input, typename Output>
    void playCall (juce::int64 at, int length, const std::vector<Input>& input, juce::AudioBuffer<float>& audio,
                   std::vector<Output>& out)
    {
        juce::MidiBuffer midi;
        if (length > 0)
            for (const auto& e : input)
                if (e.sample >= at && e.sample < at + length)
                    midi.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100)
                                        : juce::MidiMessage::noteOff (1, e.note),
                                   (int) (e.sample - at));

        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, length);
        {
            const juce::ScopedLock sl (processor.getCallbackLock());
            processor.processBlock (part, midi);
        }

        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            if (m.isNoteOnOrOff())
                out.push_back ({ at + meta.samplePosition, m.isNoteOn(), m.getNoteNumber() });
        }
    }

    ArdentixAudioProcessor processor;
    std::unique_ptr<PatchModel> patch;
};

// A note event at its tick (1/96 quarter note) from an origin on the musical time line.
struct TickNote
{
    juce::int64 tick;
    bool on;
    int note;

    bool operator== (const TickNote& o) const { return tick == o.tick && on == o.on && note == o.note; }
    bool operator< (const TickNote& o) const { return std::tie (tick, on, note) < std::tie (o.tick, o.on, o.note); }
};

inline std::ostream& operator<< (std::ostream& out, const TickNote& n)
{
    return out << (n.on ? "on " : "off ") << n.note << " @" << n.tick;
}

// Each note's events (each with a sample, on and note) go on, off, on, off, ... and nothing
// sounds at the end.
template <typename Event>
::testing::AssertionResult everyNoteEndsOnce (const std::vector<Event>& notes)
{
    std::bitset<128> on;
    for (const auto& n : notes)
    {
        if (on.test ((size_t) n.note) == n.on)
            return ::testing::AssertionFailure() << (n.on ? "note-on" : "note-off") << " of " << n.note
                                                 << " twice in a row, at sample " << n.sample;
        on.set ((size_t) n.note, n.on);
    }
    if (on.any())
        return ::testing::AssertionFailure() << on.count() << " note(s) left sounding";
    return ::testing::AssertionSuccess();
}
}
