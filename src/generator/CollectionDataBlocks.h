#pragma once

#include <juce_core/juce_core.h>

class GeneratorModel;

// Reads the block-list form of the collection text ("StartOfCollectionData"): the header
// fills the generator's collections, each block becomes one preset appended to its list.
namespace CollectionDataBlocks
{
void read (GeneratorModel& generator, const juce::String& text);
}
