// The flavour-"2" part of the block processing: the tile preview on the generator's tempo.
#include "core/PluginModel.h"
#include "core/ClockTickManager.h"
#include "generator/GeneratorModel.h"

#include <cmath>

void PluginModel::processBlockOutput (ClockTickManager& clock, int numSamples, const juce::MidiBuffer& input,
                                      juce::MidiBuffer& output)
{
    auto* generator = generatorModel.get();
    auto* player = generator != nullptr ? generator->generatorMidiPlayer.get() : nullptr;

    if (player == nullptr || numSamples <= 0)
        return;

    for (const auto metadata : input)
        if (metadata.numBytes >= 3 && (metadata.data[0] & 0xf0) == 0xb0 && metadata.data[1] == 123)
            player->requestStopFromAudioThread();

    // From the clock's prepared rate: the model's own sample rate serves the offline renders.
    const double generatorTempo = generator->bpm.load();
    const double tempo = generatorTempo > 0.0 ? generatorTempo : 120.0;
    const double samplesPerTick = juce::jmax (1.0, clock.transport.sampleRate() * 60.0 / tempo / tickClock.ticksPerQuarter());

    for (;;)
    {
        const int pos = (int) std::ceil (juce::jmax (0.0, nextGeneratorTickSample));

        if (pos >= numSamples)
            break;

        generatorTickMessages.clearQuick();
        player->advanceOneTick (generatorTickMessages);
        clock.emit (generatorTickMessages, &output, pos);
        nextGeneratorTickSample = juce::jmax (0.0, nextGeneratorTickSample) + samplesPerTick;
    }

    nextGeneratorTickSample -= numSamples;
}
