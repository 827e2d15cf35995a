#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <vector>

class GeneratorModel;

// Reads the script form of the collection text: preset templates with their defaults,
// macros, collections, tags and random actions; every closed template becomes presets
// appended to the generator's list. One object per reading run.
class CollectionScriptReader
{
public:
    // At most this many presets per template ("Spawn loop:").
    static constexpr int maxSpawnCount = 1000;
    // A macro that would make a line longer than this is not applied to it: macro values
    // that hold the names of shorter macros multiply a line's length with every macro.
    static constexpr int maxLineLength = 64 * 1024;
    // A template that grows beyond this makes no preset (its other lines still count).
    static constexpr int maxTemplateLength = 1024 * 1024;

    // devMode: the plug-in runs in developer mode.
    CollectionScriptReader (GeneratorModel& generator, bool generateTags, bool isAlverineIdentity, bool devMode);
    ~CollectionScriptReader();

    void read (const juce::String& text);

private:
    // Longer macro names first, so that a macro whose name holds another one's is applied
    // before the shorter one can break it up; equal lengths in name order.
    struct LongerNameFirst
    {
        bool operator() (const juce::String& a, const juce::String& b) const
        {
            return a.length() != b.length() ? a.length() > b.length() : a.compare (b) < 0;
        }
    };

    struct Action;
    using Pools = std::map<juce::String, juce::StringArray>;
    // Line number of an action to the lines of a template's text that begin with it.
    using ActionPlaces = std::multimap<int, int>;

    void readLine (const juce::String& line, int index);
    void closeTemplate (const juce::String& presetText);
    juce::String withHeaderDefaults (const juce::String& text) const;
    void resolveActions (juce::StringArray& lines, const ActionPlaces& places, int copyNumber, Pools& pools) const;
    void makePreset (const juce::String& text);
    juce::String valueOf (const juce::String& key, const juce::String& builtIn) const;

    GeneratorModel& generator;
    bool generateTags = false;
    bool isAlverineIdentity = false;
    bool devMode = false;

    std::map<juce::String, juce::String> defaultOverrides;
    std::map<juce::String, juce::String, LongerNameFirst> defines;
    // Every action line met so far in the run, in reading order.
    std::vector<Action> actions;
    // The template's text, line by line (joined once, when it is closed).
    juce::StringArray templateLines;
    int templateLength = 0;
    bool templateTooLong = false;
    int spawnCount = 1;
    bool reading = true;

    JUCE_DECLARE_NON_COPYABLE (CollectionScriptReader)
};
