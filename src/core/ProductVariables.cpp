/*
 * Parses a line-based variables text into four maps keyed by name. Each assignment stores its raw
 * value text in the string map. When the value holds a type word, it is also converted into the
 * int, double or colour map. Lines are normalised and "//" comments are cut off; "+=" joins text
 * with a newline and adds numbers together. Each getter looks in its own map only and falls back
 * to the given default, and the header's setters likewise write only their own map.
 */
#include "core/ProductVariables.h"

#include "tools/LeadingNumbers.h"

namespace
{
enum class ValueType { text, integer, decimal, colour };

ValueType typeOf (const juce::String& value)
{
    // "contains", case-sensitive, in this order: a plain text holding such a word is typed too
    if (value.contains ("int "))    return ValueType::integer;
    // Because the int check comes first, a value such as "double int 2" is typed as an integer.
    if (value.contains ("double ")) return ValueType::decimal;
    if (value.contains ("colour ")) return ValueType::colour;
    return ValueType::text;
}

juce::String stripTypeWord (const juce::String& value, const char* word)
{
    // Every occurrence of the word is removed, not only a leading one: "int 3 int 4" becomes "3
    // 4", from which leadingInt reads 3.
    return value.replace (word, "").trim();
}

// Like C's atoi: optional sign and digits; anything else gives 0.
int leadingInt (const juce::String& text)
{
    auto s = text.trimStart();
    juce::int64 result = 0;
    int i = 0;
    bool negative = false;

    if (s[0] == '+' || s[0] == '-')
    {
        negative = s[0] == '-';
        ++i;
    }

    for (; juce::CharacterFunctions::isDigit (s[i]); ++i)
    {
        result = result * 10 + (s[i] - '0');
        // Stopping just past INT_MAX + 1 keeps the int64 from overflowing. The extra one lets
        // "-2147483648" survive the clamp exactly, while "99999999999" clamps to INT_MAX.
        if (result > (juce::int64) std::numeric_limits<int>::max() + 1)
            break;
    }

    result = negative ? -result : result;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), result);
}
}

void ProductVariables::parse (const juce::String& text)
{
    // "\r\n" is replaced first, so a Windows line end gives one break rather than two; a lone "\r"
    // then becomes "\n".
    auto normalised = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
    juce::StringArray lines;
    lines.addTokens (normalised, "\n", "");

    for (auto rawLine : lines)
    {
        auto line = rawLine.trim();
        if (line.isEmpty())
            continue;

        // A "//" anywhere cuts the line, even inside a value: "url = a//b" stores "a".
        const int comment = line.indexOf ("//");
        if (comment == 0)
            continue;
        if (comment > 0)
            line = line.substring (0, comment);

        juce::String name, value;
        bool append = false;

        // "+=" is looked for before "=", because splitting at "=" would turn "a += 1" into the
        // name "a +".
        if (const int p = line.indexOf ("+="); p >= 0)
        {
            name = line.substring (0, p).trim();
            value = line.substring (p + 2).trim();
            append = true;
        }
        else if (const int q = line.indexOf ("="); q >= 0)
        {
            name = line.substring (0, q).trim();
            value = line.substring (q + 1).trim();
        }
        else
        {
            continue;
        }

        if (append)
        {
            // Appending to an unknown name acts as a plain assignment. Appending to a known one
            // joins with a newline, so "x = a" then "x += b" stores "a\nb".
            auto it = stringVariables.find (name);
            if (it != stringVariables.end())
                it->second = it->second + "\n" + value;
            else
                stringVariables[name] = value;
        }
        else
        {
            stringVariables[name] = value;
        }

        // A text value leaves any earlier typed entry of the same name in place: after "n = int 3"
        // and then "n = hi", getInt still returns 3.
        switch (typeOf (value))
        {
            case ValueType::integer:
            {
                const int v = leadingInt (stripTypeWord (value, "int "));
                // operator[] creates a 0 entry for an absent name. So "n = int 3" then "n += int
                // 2" gives 5, and "n += int 2" alone gives 2.
                intVariables[name] = append ? intVariables[name] + v : v;
                break;
            }
            case ValueType::decimal:
            {
                const double v = LeadingNumbers::readDouble (stripTypeWord (value, "double "));
                doubleVariables[name] = append ? doubleVariables[name] + v : v;
                break;
            }
            case ValueType::colour:
                // An appended colour replaces the earlier one instead of combining with it.
                colourVariables[name] = juce::Colour::fromString (stripTypeWord (value, "colour "));
                break;
            case ValueType::text:
                break;
        }
    }
}

juce::String ProductVariables::getString (const juce::String& name, const juce::String& defaultValue) const
{
    auto it = stringVariables.find (name);
    return it != stringVariables.end() ? it->second : defaultValue;
}

int ProductVariables::getInt (const juce::String& name, int defaultValue) const
{
    auto it = intVariables.find (name);
    return it != intVariables.end() ? it->second : defaultValue;
}

double ProductVariables::getDouble (const juce::String& name, double defaultValue) const
{
    auto it = doubleVariables.find (name);
    return it != doubleVariables.end() ? it->second : defaultValue;
}

juce::Colour ProductVariables::getColour (const juce::String& name, const juce::String& defaultColour) const
{
    auto it = colourVariables.find (name);
    // On a miss, the default colour is parsed from its text on every call.
    return it != colourVariables.end() ? it->second : juce::Colour::fromString (defaultColour);
}
