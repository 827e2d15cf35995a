/*
 * Holds the generator and the tag and identity flags the reader is made with; destruction is the
 * default.
 */
#include "generator/CollectionScriptReader.h"

#include "generator/GeneratorModel.h"

CollectionScriptReader::CollectionScriptReader (GeneratorModel& g, bool tags, bool alverine)
    : generator (g), generateTags (tags), isAlverineIdentity (alverine)
{
}

CollectionScriptReader::~CollectionScriptReader() = default;

void CollectionScriptReader::read (const juce::String&) {}
