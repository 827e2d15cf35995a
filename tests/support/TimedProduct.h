#pragma once

#include "core/PluginProcessor.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "support/RisingSixteenths.h"

#include <memory>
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
}
