// A preset's patch script: read into a preset and rendered over two bars in the
// generator's render context.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/CancellationToken.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/RenderContext.h"
#include "generator/RenderResult.h"
#include "generator/RenderSettings.h"

namespace
{
constexpr const char* harness = "patchScript";
// Presets of the collections are a few kB; twelve pages of long scripts fit in this.
constexpr size_t maxInputBytes = 16 * 1024;

// Two bars of 4/4 at 96 ticks per quarter note.
juce::MidiMessageSequence progression()
{
    const std::vector<std::vector<int>> chords { { 48, 52, 55 }, { 45, 48, 52, 55 } };
    juce::MidiMessageSequence sequence;

    for (int bar = 0; bar < (int) chords.size(); ++bar)
        for (int note : chords[(size_t) bar])
        {
            sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (bar * 384));
            sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp ((bar + 1) * 384));
        }

    sequence.updateMatchedPairs();
    return sequence;
}

RenderSettings renderSettings (const GeneratorModel& generator)
{
    auto settings = generator.makeRenderSettings();
    settings.chords = progression();
    settings.chordFile.setTicksPerQuarterNote (96);
    settings.chordFile.addTrack (settings.chords);
    return settings;
}

void checkRendered (const RenderResult& result)
{
    juce::StringArray wrong;

    for (int t = 0; t < result.midiFile.getNumTracks(); ++t)
        for (const auto* holder : *result.midiFile.getTrack (t))
        {
            const auto& m = holder->message;
            const auto time = m.getTimeStamp();
            const auto where = "track " + juce::String (t) + " at " + juce::String (time) + ": ";

            if (! (time >= 0.0 && time <= (double) result.generationLength))
                wrong.add (where + "outside the render's length " + juce::String (result.generationLength));

            if (m.isNoteOnOrOff())
            {
                if (m.getNoteNumber() < 0 || m.getNoteNumber() > 127)
                    wrong.add (where + "note " + juce::String (m.getNoteNumber()));
                if (m.isNoteOn() && (m.getVelocity() < 1 || m.getVelocity() > 127))
                    wrong.add (where + "velocity " + juce::String (m.getVelocity()));
            }
        }

    if (! wrong.isEmpty())
        fuzzsupport::fail (harness, "the rendered file: " + wrong.joinIntoString (", "));
}

// Reads the script into a fresh preset and renders it; the bytes of the file it made.
juce::MemoryBlock render (ArdentixAudioProcessor& p, const juce::String& script)
{
    auto& generator = *p.pluginModel.generatorModel;
    PatchModel preset (&p.pluginModel.getRenderModel(), &generator);
    // The name is part of the preset's identity (its page seeds): the same one each time.
    generator.resetNameCounts();
    preset.setModelFromScript (script);

    if (preset.pages.size() > PatchModel::maxPages)
        fuzzsupport::fail (harness, "the script gave " + juce::String (preset.pages.size()) + " page records");

    RenderResult result;
    generator.getRenderContext().render (preset, renderSettings (generator), CancellationToken(), result);
    checkRendered (result);

    juce::MemoryOutputStream out;
    result.midiFile.writeTo (out);
    out << "length " << result.generationLength << " changes " << result.chordChanges.size();
    return out.getMemoryBlock();
}
}

int fuzzPatchScript (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& p = fuzzsupport::generatorProcessor();
    const auto script = fuzzsupport::textOf (data, size);
    const auto first = render (p, script);
    const auto second = render (p, script);

    fuzzsupport::deliverMessages();

    if (first != second)
        fuzzsupport::fail (harness, "the same script rendered " + juce::String ((int) first.getSize()) + " bytes, then "
                                        + juce::String ((int) second.getSize()) + " different ones");

    return 0;
}
