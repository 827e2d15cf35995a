/*
 * Builds one flavour-"2" plug-in model for a chords command and works with its chord-progression
 * model. The constructor links the progression model back to its generator before any load can
 * happen. loadText hands text to that model and tells the reasons for a failure apart by whether
 * the recording interaction gained a box during the load. print writes both sequences and the data
 * string to standard output.
 */
#include "ChordProgressionSession.h"

#include <iostream>

#include "ToolBuildConfig.h"
#include "chords/ChordSequenceText.h"
#include "generator/GeneratorModel.h"

ChordProgressionSession::ChordProgressionSession()
{
    useToolFlavour ("2");
    plugin = std::make_unique<PluginModel> (toolBuildConfig());

    // The model reaches the generator's tempo and scale through this pointer.
    auto& generator = *plugin->generatorModel;
    generator.chordProgressionModel.generatorModel = &generator;
}

ChordProgressionSession::~ChordProgressionSession() = default;

ChordProgressionModel& ChordProgressionSession::model()
{
    return plugin->generatorModel->chordProgressionModel;
}

GeneratorModel& ChordProgressionSession::generator()
{
    return *plugin->generatorModel;
}

juce::String ChordProgressionSession::lastBoxMessage() const
{
    const auto* box = interaction.lastBox();
    // A null box means none was recorded, which gives an empty string.
    return box != nullptr ? box->message : juce::String();
}

int ChordProgressionSession::numBoxes() const
{
    return interaction.boxes.size();
}

juce::String ChordProgressionSession::loadText (const juce::String& text, const juce::File& source)
{
    // The box count before loading; a rise afterwards means the model refused the text by showing
    // a box.
    const int boxes = numBoxes();

    // What `chords generate` prints is the progression once; a saved one holds it as it was
    // made and as it was transformed, "^" between, and a fresh one is both.
    const bool onePart = ! text.containsChar ('^') && text.contains ("data:");

    // A bare printout with no "^", such as "data: X", becomes "data: X^data: X", so one
    // progression serves as both the original and the transformed one.
    if (model().loadChordProgressionFromDataString (onePart ? text + "^" + text : text, false))
        return {};

    if (numBoxes() > boxes)
        return lastBoxMessage();

    // With no box shown, a text without "data:" is reported as not a progression at all; one with
    // it is reported as holding no progression with notes.
    if (! text.contains ("data:"))
        return "no chord progression in " + source.getFullPathName()
               + ": expected the text that `tonalyx chords generate` prints or a .cps file holds";

    return "no chord progression with notes in " + source.getFullPathName();
}

void ChordProgressionSession::print()
{
    auto& cpm = model();

    std::cout << "original:\n";
    for (const auto& line : ChordSequenceText::describe (cpm.originalSequence))
        std::cout << line << "\n";

    std::cout << "transformed:\n";
    for (const auto& line : ChordSequenceText::describe (cpm.transformedSequence))
        std::cout << line << "\n";

    std::cout << "data: " << cpm.getChordProgressionDataString() << std::endl;
}
