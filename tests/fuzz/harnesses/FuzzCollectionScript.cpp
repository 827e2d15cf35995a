// The collection text of a product's collection resource, in either of its forms (a
// collection script with templates and random actions, or a block list): read into the
// generator's library twice. Both readings give the same library, within its bounds.
#include "core/PluginProcessor.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"

namespace
{
constexpr const char* harness = "collectionScript";
// Every template may spawn up to a thousand presets, and every copy resolves every action
// line read so far: a few kB and a few spawn lines cover the language.
constexpr size_t maxInputBytes = 8 * 1024;
constexpr int maxSpawnLines = 4;

int spawnLines (const juce::String& text)
{
    int count = 0;

    for (const auto& line : juce::StringArray::fromLines (text))
        count += line.trim().startsWith ("Spawn ") ? 1 : 0;

    return count;
}

// The library as text: every preset's fields and page records, then the collections.
juce::String describe (const GeneratorModel& generator)
{
    juce::StringArray lines;

    for (const auto* patch : generator.patchModels)
    {
        if (patch->pages.size() > PatchModel::maxPages)
            fuzzsupport::fail (harness, patch->name + " has " + juce::String (patch->pages.size()) + " page records");

        lines.add ("preset " + patch->name + " | " + patch->nameBase + " | " + patch->getParentPackage() + " | "
                   + patch->tags.joinIntoString (",") + " | " + patch->input);
        lines.add (patch->script);

        for (const auto* page : patch->pages)
            lines.add ("page " + juce::String (page->pageIndex) + ": " + page->originalScript);
    }

    juce::StringArray names;

    for (juce::HashMap<juce::String, juce::StringArray>::Iterator it (generator.collections); it.next();)
        names.add (it.getKey());

    names.sort (false);

    for (const auto& name : names)
        lines.add ("collection " + name + " = " + generator.collections[name].joinIntoString ("\n"));

    return lines.joinIntoString ("\n");
}
}

int fuzzCollectionScript (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    const auto text = fuzzsupport::textOf (data, size);

    if (spawnLines (text) > maxSpawnLines)
        return 0;

    auto& generator = *fuzzsupport::generatorProcessor().pluginModel.generatorModel;
    generator.loadFullListOfPatches (text);
    const auto first = describe (generator);

    generator.loadFullListOfPatches (text);
    const auto second = describe (generator);

    if (second != first)
        fuzzsupport::fail (harness, "the same text read twice gave two libraries:\n" + first + "\n----\n" + second);

    // The instance is shared: leave it with an empty library.
    generator.loadFullListOfPatches (juce::String());
    fuzzsupport::deliverMessages();
    return 0;
}
