/*
 * Registers the chord-progression algorithms, looking up their variables in the embedded text
 * resource named after the current build's product identity. It also lists the registered
 * algorithm names.
 */
#include "ShippedChordAlgorithms.h"

#include "BinaryData.h"
#include "tools/BuildConfig.h"
#include "core/ProductVariables.h"

namespace ShippedChordAlgorithms
{
void registerAll (ChordProgressionGenerator& generator)
{
    // If the resource is missing or empty, variables stays empty and every lookup gets the empty
    // default.
    const auto name = "variables" + BuildConfig::current().productIdentity + "_txt";
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);

    ProductVariables variables;
    if (data != nullptr && size > 0)
        variables.parse (juce::String (juce::CharPointer_UTF8 (data), (size_t) size));

    ChordProgressionGenerator::registerAlgorithms (generator, [&variables] (const juce::String& variable)
    {
        return variables.getString (variable, {});
    });
}

juce::StringArray listedNames (const ChordProgressionGenerator& generator)
{
    juce::StringArray names;
    // Entries containing "---" are separators and are dropped; the rest keep the generator's
    // order.
    for (const auto& entry : generator.algorithmNames)
        if (! entry.contains ("---"))
            names.add (entry);
    return names;
}
}
