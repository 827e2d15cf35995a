// The host's state of an instance of flavour "2": the input is the text of a "Generator"
// element, which goes to setStateInformation in the host's block format.
#include "chords/ChordProgressionModel.h"
#include "core/PluginProcessor.h"
#include "fuzz/ChordProgressionChecks.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderExecutor.h"
#include "support/ScriptedUserInteraction.h"
#include "tools/XmlInput.h"

namespace
{
constexpr const char* harness = "generatorState";
// The element holds settings and two progressions of a few kB each.
constexpr size_t maxInputBytes = 64 * 1024;

// The block a host gives back: a marker, the text's length, the text and a zero byte.
juce::MemoryBlock stateBlockOf (const uint8_t* text, size_t size)
{
    juce::MemoryBlock block;

    const auto appendInt = [&block] (juce::uint32 value)
    {
        const auto le = juce::ByteOrder::swapIfBigEndian (value);
        block.append (&le, sizeof (le));
    };

    appendInt (0x21324356);
    appendInt ((juce::uint32) size);
    block.append (text, size);
    block.append ("", 1);
    return block;
}

juce::String savedText (ArdentixAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto xml = XmlInput::parseStateBlock (block.getData(), block.getSize());

    if (xml == nullptr)
        fuzzsupport::fail (harness, "the instance writes a state that it cannot read");

    return xml->toString();
}

// The restore and its messages; the render of its active preset is left out: the state's
// reading is what is fuzzed here, and a render per input would keep the harness slow.
void restore (ArdentixAudioProcessor& p, const juce::MemoryBlock& block)
{
    auto& executor = *p.pluginModel.generatorModel->renderExecutor;
    executor.setRenderFunction ([] (RenderContext&, PatchModel&, const RenderSettings&,
                                    const CancellationToken&, RenderResult&) { return false; });
    p.setStateInformation (block.getData(), (int) block.getSize());
    fuzzsupport::deliverMessages();
    executor.cancelAndWait();
}

void checkSettings (const GeneratorModel& g)
{
    const auto& scale = g.scaleModel;
    const double bpm = g.bpm;
    juce::StringArray wrong;

    if (! (bpm >= 20.0 && bpm <= 400.0))
        wrong.add ("bpm " + juce::String (bpm));
    if (! (g.speedModificator >= 0.25 && g.speedModificator <= 4.0))
        wrong.add ("speed " + juce::String (g.speedModificator));
    if (g.currentPageIndex < 0 || g.currentPageIndex > 3)
        wrong.add ("page " + juce::String (g.currentPageIndex));
    if (g.swingType != 8 && g.swingType != 16)
        wrong.add ("swing grid " + juce::String (g.swingType));
    if (scale.rootNote < 0 || scale.rootNote > 11)
        wrong.add ("scale root " + juce::String (scale.rootNote));

    if (! wrong.isEmpty())
        fuzzsupport::fail (harness, "restored out of range: " + wrong.joinIntoString (", "));
}
}

int fuzzGeneratorState (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    auto& p = fuzzsupport::generatorProcessor();
    testenv::ScriptedUserInteraction ui;

    // Every input starts from the defaults: a block the instance refuses changes nothing.
    auto& generator = chordchecks::freshGenerator();
    restore (p, stateBlockOf (data, size));

    checkSettings (generator);
    chordchecks::checkScale (harness, generator.chordProgressionModel);
    chordchecks::checkWithinLongestProgression (harness, generator.chordProgressionModel);
    chordchecks::checkSequence (harness, generator.chordProgressionModel.originalSequence, "the restored original", false);
    chordchecks::checkSequence (harness, generator.chordProgressionModel.transformedSequence, "the restored transformed", false);

    // What the instance saves after any input, it restores to the same state.
    const auto saved = savedText (p);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    restore (p, block);

    if (const auto again = savedText (p); again != saved)
        fuzzsupport::fail (harness, "the saved state\n" + saved + "\nrestores as\n" + again);

    return 0;
}
