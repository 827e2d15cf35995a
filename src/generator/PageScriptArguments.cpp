/*
 * Reads one action's split values by shared rules: an index past the end reads, through
 * StringArray's bounds-checked operator[], as an empty string, and so as 0 or an empty list. The
 * static helpers turn source text into pattern and number lists, and targetFor decides whether the
 * action template runs its body.
 */
#include "generator/PageScriptArguments.h"

#include "generator/PageScriptActions.h"
#include "generator/PageScriptState.h"
#include "generator/PatternCollections.h"
#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"

PageScriptArguments::PageScriptArguments (const juce::String& arguments, bool quotes)
    : values (PageScriptActions::values (arguments, quotes))
{
}

int PageScriptArguments::integer (int index) const
{
    return LeadingNumbers::readInt (values[index]);
}

double PageScriptArguments::decimal (int index) const
{
    return LeadingNumbers::readDouble (values[index]);
}

bool PageScriptArguments::isOne (int index, bool whenMissing) const
{
    // Only an absent value gives whenMissing; a written value that is no number reads as 0, making
    // isOne and notZero false.
    return index < size() ? integer (index) == 1 : whenMissing;
}

bool PageScriptArguments::notZero (int index, bool whenMissing) const
{
    return index < size() ? integer (index) != 0 : whenMissing;
}

juce::String PageScriptArguments::withoutQuotes (int index) const
{
    return values[index].removeCharacters ("\"");
}

juce::StringArray PageScriptArguments::textList (int index) const
{
    // E.g. "\"1|3|5\"" gives "1", "3" and "5", which integerList reads as 1, 3 and 5.
    return juce::StringArray::fromTokens (withoutQuotes (index).trim(), "|", {});
}

juce::Array<int> PageScriptArguments::integerList (int index) const
{
    juce::Array<int> list;

    for (const auto& piece : textList (index))
        list.add (LeadingNumbers::readInt (piece));

    return list;
}

juce::Array<double> PageScriptArguments::decimalsFrom (int index) const
{
    juce::Array<double> list;

    for (int i = juce::jmax (0, index); i < size(); ++i)
        list.add (decimal (i));

    return list;
}

juce::StringArray PageScriptArguments::patternList (const PageScriptState& state, const juce::String& source)
{
    // Without the word the value is one pattern, kept even when empty after trimming; with it,
    // e.g. "useCollection bass" looks up the collection "bass".
    if (! source.contains ("useCollection"))
        return { source.removeCharacters ("\"").trim() };

    const auto* all = state.collections();
    const auto* list = all != nullptr ? all->find (StringTools::replaceAll (source, "useCollection", {}).trim()) : nullptr;
    return list != nullptr ? *list : juce::StringArray();
}

juce::Array<double> PageScriptArguments::decimalList (const juce::String& text)
{
    juce::Array<double> list;

    for (const auto& piece : juce::StringArray::fromTokens (text, ",", {}))
        list.add (LeadingNumbers::readDouble (piece));

    return list;
}

PatternTransformer* PageScriptArguments::targetFor (PageScriptState& state, int numValues, int atLeast, int atMost)
{
    // The body runs only with a pattern and a value count within atLeast..atMost.
    if (state.pattern() == nullptr || numValues < atLeast || numValues > atMost)
        return nullptr;

    return state.target.get();
}
