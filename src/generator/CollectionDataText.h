#pragma once

#include <juce_core/juce_core.h>

#include "generator/PatternCollections.h"

class PatchModel;
class PluginModel;
class GeneratorModel;

// The generator's computed library as plain text: the pattern collections, then one block
// per preset with its fields and script. Values are percent-encoded where they would break
// the form ("%", "," and line breaks), so every value comes back whole.
class CollectionDataText
{
public:
    static constexpr const char* startMarker = "StartOfCollectionData";

    static juce::String write (const PatternCollections& collections, const juce::OwnedArray<PatchModel>& presets);

    // Reads a text that begins with startMarker: the collections, and one preset per
    // block (made for pluginModel and generatorModel, given init and its fields).
    // False when the text does not begin with the marker.
    static bool read (const juce::String& text, PatternCollections& collections,
                      juce::OwnedArray<PatchModel>& presets, PluginModel* pluginModel,
                      GeneratorModel* generatorModel);

    static juce::String encodeValue (const juce::String& value);
    static juce::String decodeValue (const juce::String& value);
};
