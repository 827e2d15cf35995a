#pragma once

#include <juce_core/juce_core.h>

class GeneratorModel;

// Reads the script form of the collection text: preset templates with their defaults,
// macros, collections, tags and random actions; every closed template becomes presets
// appended to the generator's list. One object per reading run.
class CollectionScriptReader
{
public:
    // At most this many presets per template ("Spawn loop:").
    static constexpr int maxSpawnCount = 1000;

    CollectionScriptReader (GeneratorModel& generator, bool generateTags, bool isAlverineIdentity);
    ~CollectionScriptReader();

    void read (const juce::String& text);

private:
    GeneratorModel& generator;
    bool generateTags = false;
    bool isAlverineIdentity = false;

    JUCE_DECLARE_NON_COPYABLE (CollectionScriptReader)
};
