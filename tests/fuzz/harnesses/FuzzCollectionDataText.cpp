// The collection data text that a product's collection resource may hold: the input is
// read as the generator's library loader reads it; what it reads, written and read
// again, is the same library.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "generator/CollectionDataText.h"
#include "generator/PatchModel.h"

namespace
{
constexpr const char* harness = "collectionDataText";
// A library of a few hundred presets is some hundred kB; smaller inputs cover the form.
constexpr size_t maxInputBytes = 64 * 1024;
}

int fuzzCollectionDataText (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    PatternCollections collections;
    juce::OwnedArray<PatchModel> presets;

    if (! CollectionDataText::read (fuzzsupport::textOf (data, size), collections, presets, nullptr))
        return 0;

    const auto written = CollectionDataText::write (collections, presets);
    PatternCollections collectionsAgain;
    juce::OwnedArray<PatchModel> presetsAgain;

    if (! CollectionDataText::read (written, collectionsAgain, presetsAgain, nullptr))
        fuzzsupport::fail (harness, "the written text is not of the form:\n" + written);

    if (const auto difference = CollectionDataText::difference (collections, presets, collectionsAgain, presetsAgain);
        difference.isNotEmpty())
        fuzzsupport::fail (harness, difference + " differs after writing\n" + written);

    // The writer's own check agrees.
    if (const auto check = CollectionDataText::checkRoundTrip (written, collections, presets); check.isNotEmpty())
        fuzzsupport::fail (harness, "the round-trip check finds " + check);

    return 0;
}
