#pragma once

#include <juce_core/juce_core.h>

#include "generator/PatternCollections.h"

class PatchModel;
class GeneratorModel;

// The generator's computed library as plain text: the pattern collections, then one block
// per preset with its fields and script. Values are percent-encoded where they would break
// the form ("%", "," and line breaks, "=" in variable names, blanks at either end), so every
// value comes back whole; the line encodingMarker tells a reader so. A text without it (the
// older form) is read as it stands, every "," ending an item.
class CollectionDataText
{
public:
    static constexpr const char* startMarker = "StartOfCollectionData";
    static constexpr const char* encodingMarker = "encoding=percent";

    static juce::String write (const PatternCollections& collections, const juce::OwnedArray<PatchModel>& presets);

    // Reads a text that begins with startMarker: the collections, and one preset per
    // block (made for generatorModel and the model it renders with, given init and its
    // fields; null: for none). False when the text does not begin with the marker.
    static bool read (const juce::String& text, PatternCollections& collections,
                      juce::OwnedArray<PatchModel>& presets, GeneratorModel* generatorModel);

    // Reads text back and compares it with the library it was written from: "" when every
    // field comes back as it was, else what differs.
    static juce::String checkRoundTrip (const juce::String& text, const PatternCollections& collections,
                                        const juce::OwnedArray<PatchModel>& presets);

    // What differs between two libraries, "" when nothing: the collections, and per preset
    // every field the text carries (the script by its lines that hold more than white
    // space, the gain factor as written, the variables whatever their order).
    static juce::String difference (const PatternCollections& collectionsA, const juce::OwnedArray<PatchModel>& presetsA,
                                    const PatternCollections& collectionsB, const juce::OwnedArray<PatchModel>& presetsB);

    // The lines from firstLine on, cut into blocks at the lines that read "-:-:-:-" after
    // trimming; a block without lines is left out.
    static juce::Array<juce::StringArray> splitIntoBlocks (const juce::StringArray& lines, int firstLine);

    static juce::String encodeValue (const juce::String& value);
    static juce::String decodeValue (const juce::String& value);
};
