#pragma once

#include <juce_core/juce_core.h>
#include <limits>

#include "generator/PageScriptActions.h"

struct PageScriptState;
class PatternTransformer;

// The values of one action's argument text, read the way every page-script action reads
// them: a value the text does not hold is empty, numbers are read leniently (no number
// reads as 0), a flag written "(=1)" is true only for 1 and one written "(!=0)" for any
// number but 0.
class PageScriptArguments
{
public:
    // Splits the text at "," (a stretch in double quotes stays one value when quotes is set).
    PageScriptArguments (const juce::String& arguments, bool quotes);

    int size() const noexcept { return values.size(); }
    // The value as written; empty when the text does not hold it.
    juce::String text (int index) const { return values[index]; }

    int integer (int index) const;
    double decimal (int index) const;
    bool isOne (int index, bool whenMissing) const;
    bool notZero (int index, bool whenMissing) const;
    // The value without any double quote (not trimmed).
    juce::String withoutQuotes (int index) const;
    // The value without double quotes, trimmed, split at "|": as integers or as texts.
    juce::Array<int> integerList (int index) const;
    juce::StringArray textList (int index) const;
    // The values from index on, as decimals.
    juce::Array<double> decimalsFrom (int index) const;

    // The pattern strings a source value names: with "useCollection", every entry of the
    // collection named by the rest (none when it does not exist); otherwise the value
    // itself without its double quotes, trimmed.
    static juce::StringArray patternList (const PageScriptState& state, const juce::String& source);
    // Decimals of a text split at ",".
    static juce::Array<double> decimalList (const juce::String& text);

    //==============================================================================
    // An action made of a body that gets the current target and the values: it does
    // nothing without a target with a pattern or with a number of values outside
    // atLeast..atMost.
    using Body = void (PageScriptState& state, PatternTransformer& target, const PageScriptArguments& values);
    static constexpr int any = std::numeric_limits<int>::max();

    template <Body* body, bool quotes, int atLeast, int atMost = any>
    static void action (PageScriptState& state, const juce::String& arguments)
    {
        const PageScriptArguments args (arguments, quotes);

        if (auto* target = targetFor (state, args.size(), atLeast, atMost))
            body (state, *target, args);
    }

    struct NamedAction
    {
        const char* name;
        PageScriptActions::Action action;
    };

    template <size_t N>
    static PageScriptActions::Action find (const NamedAction (&table)[N], const juce::String& name)
    {
        for (const auto& entry : table)
            if (name == entry.name)
                return entry.action;

        return nullptr;
    }

private:
    static PatternTransformer* targetFor (PageScriptState& state, int numValues, int atLeast, int atMost);

    juce::StringArray values;
};
