#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>

class ScaleModel;

// Makes a random chord progression from a named algorithm: a list of rules, each a key
// with one or more alternative values, run in their written order over one shared
// generation state, then written as one MIDI track.
//
// Algorithm text: one rule per line, "key: value | value | ...". Empty lines, lines
// starting with "- " and lines without ":" are skipped; "Name: X" names the algorithm.
class ChordProgressionGenerator
{
public:
    virtual ~ChordProgressionGenerator() = default;

    juce::String lastAlgorithmName;              // last algorithm that wrote a progression
    juce::StringArray algorithmNames;            // menu entries in order; "---" entries separate
    juce::HashMap<juce::String, juce::Array<juce::StringArray>> algorithms;

    // Registers the lines under name, or under the name of their "Name" line, replacing
    // the rules of an algorithm registered under it before (listed, the name is listed
    // again). A name holding "---" only adds a menu separator (true). Returns false and
    // changes nothing when the lines give no rule.
    bool addAlgorithm (const juce::String& name, const juce::StringArray& lines, bool listInMenu);

    // Runs the algorithm with a seed taken from the system.
    void generateChordProgression (const juce::String& name, juce::MidiFile* midiFile, juce::MidiMessageSequence* sequence,
                                   ScaleModel* scaleModel, bool useCurrentScale);

    // The same with every draw following from seed, so that a seed repeats its progression.
    void generateChordProgression (const juce::String& name, juce::MidiFile* midiFile, juce::MidiMessageSequence* sequence,
                                   ScaleModel* scaleModel, bool useCurrentScale, juce::int64 seed);

    // Registers the algorithms named by the two variable lists: every ";"-separated name
    // in "chordProgressionGeneratorsInvisible" (not listed), then in
    // "chordProgressionGenerators" (listed), each under its variable's name unless its
    // text names it. A listed item naming no text but holding "---" adds a separator.
    // lookup gives a variable's text, empty when there is none.
    static void registerAlgorithms (ChordProgressionGenerator& generator,
                                    const std::function<juce::String (const juce::String&)>& lookup);

    // The rules of one algorithm text and the name its "Name" line gives (empty without).
    static juce::Array<juce::StringArray> readRules (const juce::StringArray& lines, juce::String& givenName);
};
