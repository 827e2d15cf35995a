#pragma once

#include <juce_core/juce_core.h>

class GeneratorModel;

// Reads the block-list form of the collection text ("StartOfCollectionData"): the header
// fills the generator's collections, each block becomes one preset appended to its list.
// A block that sets no field (the marker lines of an empty library) gives none. A text
// whose header carries the percent-encoding marker is the generator's own export and is
// read by its own rules (CollectionDataText).
namespace CollectionDataBlocks
{
void read (GeneratorModel& generator, const juce::String& text);
}
