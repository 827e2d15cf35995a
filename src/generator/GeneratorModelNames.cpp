// Unique preset names within one library.
#include "generator/GeneratorModel.h"

juce::String GeneratorModel::makeUniqueName (const juce::String& nameBase)
{
    // operator[] inserts a zero count for an unseen base, so the first request for a name returns
    // it unchanged and sets its count to 1.
    auto& count = nameCounts[nameBase];

    if (count <= 0)
    {
        count = 1;
        return nameBase;
    }

    ++count;
    const auto number = juce::String (count);
    // Later requests number from 2, padded to three digits: the second "Lead" gives "Lead 002",
    // the tenth "Lead 010", the hundredth "Lead 100".
    return nameBase + " " + juce::String (count <= 9 ? "00" : count <= 99 ? "0" : "") + number;
}

void GeneratorModel::resetNameCounts()
{
    nameCounts.clear();
}
