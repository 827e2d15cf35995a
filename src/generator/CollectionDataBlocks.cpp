#include "generator/CollectionDataBlocks.h"

#include "generator/GeneratorModel.h"

namespace CollectionDataBlocks
{
void read (GeneratorModel&, const juce::String&) {}
}
