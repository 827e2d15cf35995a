/*
 * Applies the key, scale and modify rules of a generation to its ChordGenerationState. Under the
 * scale lock, it rewrites the scale rule to the current scale or to that scale's substitute from a
 * fixed table.
 */
#include "chords/ChordScaleRules.h"

#include "chords/BassLineBuilder.h"
#include "harmony/ScaleModel.h"
#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"

#include <cmath>

namespace
{
juce::String argumentInBraces (const juce::String& value)
{
    return StringTools::getStringValueFromStringWithBraces (value, "(", ")");
}
}

juce::String ChordScaleRules::getSubstituteScale (const juce::String& scaleName)
{
    // Names are matched exactly, case included; any other name has no substitute.
    static const char* const table[][2] = {
        { "Chromatic", "Major" },
        { "Major Pentatonic", "Major" },
        { "Minor Pentatonic", "Minor" },
        { "Blues", "Minor" },
        { "Dorian Pentatonic", "Dorian" },
        { "Mixolydian Pentatonic", "Mixolydian" },
    };

    for (const auto& entry : table)
        if (scaleName == entry[0])
            return entry[1];

    return {};
}

void ChordScaleRules::lockScaleRule (ChordGenerationState& state)
{
    const auto& scale = state.scaleModel;
    const auto current = scale.scaleNames[scale.scaleNumber];   // empty outside the list

    if (current.isEmpty())
        return;

    const auto substitute = getSubstituteScale (current);

    if (substitute.isNotEmpty())
        state.lockedScaleName = current;

    // The rule becomes the two entries "Scale" and the name, so it is then handled as a scale
    // rule.
    state.rule = juce::StringArray ("Scale", substitute.isNotEmpty() ? substitute : current);
}

void ChordScaleRules::applyKey (ChordGenerationState& state, const juce::String& value)
{
    auto& scale = state.scaleModel;

    if (! state.useCurrentScale)
    {
        // The lookup ignores case; an unknown name, or the root already set, leaves the scale
        // alone.
        const int root = ScaleModel::getRootNames().indexOf (value, true);
        if (root >= 0 && root != scale.rootNote)
            scale.setRootNote (root);
    }

    // The bass sits at 36 plus the root, for example root 2 gives 38.
    state.rootBassNote = 36 + scale.rootNote;
    state.scaleNotes = scale.getInitialArray();
}

void ChordScaleRules::applyScale (ChordGenerationState& state, const juce::String& value)
{
    state.scaleModel.setScaleNameFromString (value);
    state.scaleNotes = state.scaleModel.getInitialArray();
}

void ChordScaleRules::applyModify (ChordGenerationState& state, const juce::String& rawValue)
{
    const auto value = rawValue.toLowerCase();
    auto& methods = state.passingChordAlgorithms;

    if (value.startsWith ("remove passing chords algorithm"))
    {
        // Without an argument in parentheses the option does nothing.
        if (! value.containsChar ('('))
            return;

        const auto name = argumentInBraces (value);
        // "all" clears the list; the removal below then only acts if the list still holds the
        // name.
        if (name == "all")
            methods.clear();

        if (methods.contains (name))
        {
            // removeString drops every matching entry, and the loop after it drops entries that
            // are blank once trimmed.
            methods.removeString (name);
            for (int i = methods.size(); --i >= 0;)
                if (methods[i].trim().isEmpty())
                    methods.remove (i);
        }
    }
    else if (value.startsWith ("add passing chords algorithm"))
    {
        // An algorithm already in the list is not added twice.
        if (value.containsChar ('('))
            methods.addIfNotAlreadyThere (argumentInBraces (value));
    }
    else if (value.startsWith ("randomize chords starting from bar"))
    {
        // The value is already lower-cased, so this exact lower-case prefix is what replace
        // removes before the bar number is read.
        state.randomizeChordsFromBar = BassLineBuilder::readLeadingInteger (value.replace ("randomize chords starting from bar", "").trim());
    }
    else if (value.startsWith ("reset close notes algorithm after x bars"))
    {
        // the close-notes and lead steps divide bar indexes by it
        if (value.containsChar ('('))
            state.resetCloseNotesAfterBars = juce::jmax (1, StringTools::getIntValueFromStringWithBraces (value, "(", ")"));
    }
    else if (value.startsWith ("passing chord length in quarter notes"))
    {
        // "nan" reads as 0, an infinite length as none; the limit keeps the later tick
        // arithmetic within int
        if (value.containsChar ('('))
        {
            const auto length = LeadingNumbers::readDouble (argumentInBraces (value));
            // Example: a length of 1e9 is clamped to 1e6 and -5e7 to -1e6.
            state.passingChordLengthInQuarterNotes = std::isfinite (length) ? juce::jlimit (-1.0e6, 1.0e6, length) : 0.0;
        }
    }
}
