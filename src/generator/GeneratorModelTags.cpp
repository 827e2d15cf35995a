#include "generator/GeneratorModel.h"

juce::String GeneratorModel::getTagClusterKeyForTag (const juce::String& tag) const
{
    const auto keys = tagClusters.getAllKeys();

    for (const auto& key : keys)
        if (tagClusters[key].contains (tag + ","))
            return key;

    return {};
}

void GeneratorModel::prepareTags() {}

juce::Colour GeneratorModel::getTagColour (const juce::String& tag) const
{
    return tagColours.contains (tag) ? tagColours[tag] : juce::Colours::aquamarine;
}

juce::Colour GeneratorModel::getTagTextColour (const juce::String& tag) const
{
    return tagTextColours.contains (tag) ? tagTextColours[tag] : juce::Colours::white;
}

void GeneratorModel::addAutomaticPatternTags (PatchModel&) {}
