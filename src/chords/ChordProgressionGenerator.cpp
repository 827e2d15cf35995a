/*
 * Reads text algorithms into rules and runs one to generate a chord progression. readRules turns
 * "key: value | value" lines into rules, and addAlgorithm and registerAlgorithms store them by
 * name and build the menu list. generateChordProgression makes a fresh ChordGenerationState and
 * walks the rules in order. For each rule it draws one value and hands it to the matching stage,
 * then writes the result.
 */
#include "chords/ChordProgressionGenerator.h"

#include "chords/BassLineBuilder.h"
#include "chords/ChordFlow.h"
#include "chords/ChordGenerationState.h"
#include "chords/ChordScaleRules.h"
#include "chords/ChordsFromBassNotes.h"
#include "chords/HarmonicRhythm.h"
#include "chords/ProgressionWriter.h"
#include "harmony/ScaleModel.h"

juce::Array<juce::StringArray> ChordProgressionGenerator::readRules (const juce::StringArray& lines, juce::String& givenName)
{
    juce::Array<juce::StringArray> rules;
    givenName = {};

    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();
        // Blank lines, lines starting with "- " and lines without a colon are skipped; the key
        // ends at the first colon.
        if (line.isEmpty() || line.startsWith ("- "))
            continue;

        const int colon = line.indexOfChar (':');
        if (colon < 0)
            continue;

        const auto key = line.substring (0, colon).trim();
        const auto valueText = line.substring (colon + 1).trim();

        // The last Name line wins; a Name line containing '|' is kept as an ordinary rule instead.
        if (key == "Name" && valueText.isNotEmpty() && ! valueText.containsChar ('|'))
        {
            givenName = valueText;
            continue;
        }

        juce::StringArray rule (key);
        juce::StringArray pieces;
        pieces.addTokens (valueText, "|", "");

        // Example: "Key: C | D |" gives {"Key", "C", "D"}; a rule left with no values is dropped.
        for (const auto& piece : pieces)
            if (piece.trim().isNotEmpty())
                rule.add (piece.trim());

        if (rule.size() > 1)
            rules.add (rule);
    }

    return rules;
}

bool ChordProgressionGenerator::addAlgorithm (const juce::String& name, const juce::StringArray& lines, bool listInMenu)
{
    // Names containing "---" are menu separators and get no stored rules.
    if (name.contains ("---"))
    {
        algorithmNames.add (name);
        return true;
    }

    juce::String givenName;
    const auto rules = readRules (lines, givenName);
    const auto finalName = givenName.isNotEmpty() ? givenName : name;

    if (rules.isEmpty() || finalName.isEmpty())
        return false;

    // A later algorithm of a name replaces the earlier one; the menu lists the name again.
    if (listInMenu)
        algorithmNames.add (finalName);

    algorithms.set (finalName, rules);
    return true;
}

void ChordProgressionGenerator::registerAlgorithms (ChordProgressionGenerator& generator,
                                                    const std::function<juce::String (const juce::String&)>& lookup)
{
    // The invisible list is read first, so a listed algorithm of the same name replaces it and
    // still appears in the menu.
    for (const bool listed : { false, true })
    {
        const auto list = lookup (listed ? "chordProgressionGenerators" : "chordProgressionGeneratorsInvisible");
        juce::StringArray items;
        items.addTokens (list, ";", "");

        for (auto item : items)
        {
            item = item.trim();
            if (item.isEmpty())
                continue;

            const auto text = lookup (item);

            if (text.isNotEmpty())
            {
                juce::StringArray lines;
                lines.addTokens (text, "\n", "");
                generator.addAlgorithm (item, lines, listed);
            }
            else if (listed && item.contains ("---"))
            {
                generator.algorithmNames.add ("---");
            }
        }
    }
}

void ChordProgressionGenerator::generateChordProgression (const juce::String& name, juce::MidiFile* midiFile,
                                                          juce::MidiMessageSequence* sequence, ScaleModel* scaleModel,
                                                          bool useCurrentScale)
{
    juce::Random system;
    system.setSeedRandomly();
    // A randomly seeded generator supplies the seed for the overload below.
    generateChordProgression (name, midiFile, sequence, scaleModel, useCurrentScale, system.nextInt64());
}

void ChordProgressionGenerator::generateChordProgression (const juce::String& name, juce::MidiFile* midiFile,
                                                          juce::MidiMessageSequence* sequence, ScaleModel* scaleModel,
                                                          bool useCurrentScale, juce::int64 seed)
{
    // Null targets or an unknown name change nothing.
    if (midiFile == nullptr || sequence == nullptr || scaleModel == nullptr || ! algorithms.contains (name))
        return;

    ChordGenerationState state (*scaleModel, seed, useCurrentScale);
    // The root bass note, 36..47, takes the first draw; each rule then draws once, so the draws
    // follow rule order.
    state.rootBassNote = 36 + state.random.nextInt (12);
    state.scaleNotes = scaleModel->getInitialArray();

    for (const auto& rule : algorithms[name])
    {
        if (rule.size() < 2)
            continue;

        state.rule = rule;
        const auto key = rule[0].toLowerCase();

        // The value below comes from state.rule, so any change lockScaleRule makes to it takes
        // effect.
        if (useCurrentScale && key == "scale")
            ChordScaleRules::lockScaleRule (state);

        // One uniform draw among the values, spent even when the key matches no stage.
        const auto value = state.rule[1 + state.random.nextInt (state.rule.size() - 1)];
        const auto lowered = value.toLowerCase();

        // Key, scale and bars-and-chords get the value in its written case; the other stages get
        // it lower-cased.
        if (key == "key")
            ChordScaleRules::applyKey (state, value);
        else if (key == "scale")
            ChordScaleRules::applyScale (state, value);
        else if (key == "modify")
            ChordScaleRules::applyModify (state, lowered);
        else if (key == "flow")
            ChordFlow::apply (state, lowered);
        else if (key == "harmonic rhythm style")
            HarmonicRhythm::applyStyle (state, lowered);
        else if (key == "bars and chords amount")
            BassLineBuilder::applyBarsAndChords (state, value);
        else if (key == "bass notes")
            BassLineBuilder::applyBassNotes (state, lowered);
        else if (key == "chords from bass notes")
            ChordsFromBassNotes::apply (state, lowered.trim());
    }

    // lastAlgorithmName changes only when writing succeeds.
    if (ProgressionWriter::write (state, *midiFile, *sequence))
        lastAlgorithmName = name;
}
