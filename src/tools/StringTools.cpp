/*
 * Small helpers over juce::String. They split text into tokens or a key and value, cut out text
 * between braces or tags, write numbers independent of the locale, decode Latin-1, and search
 * UTF-8 bytes for replaceAll and countOf. Each function works only on its arguments and returns a
 * new value. replaceAll and countOf share bytesOf and the same non-overlapping search from left to
 * right.
 */
#include "tools/StringTools.h"

#include <charconv>
#include <locale>
#include <vector>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/LeadingNumbers.h"

juce::StringArray StringTools::getStringArrayFromString (juce::String text, juce::String separators, bool useQuotes)
{
    juce::StringArray tokens;
    tokens.addTokens (text, separators, useQuotes ? "\"" : "");

    if (! tokens.isEmpty() && tokens[tokens.size() - 1].trim().isEmpty())
        tokens.remove (tokens.size() - 1);

    return tokens;
}

juce::StringArray StringTools::getKeyValueFromString (juce::String text, juce::String separator)
{
    juce::StringArray result;

    // These two empty entries come before the key and value added below, so the result has four
    // entries and KeyValueStringPair::fromString refuses it.
    if (! text.contains (separator))
    {
        result.add ({});
        result.add ({});
    }

    const int n = text.indexOf (separator);
    // A separator at index 0 gives an empty key, because the key needs n >= 1. Example: "a = b"
    // with "=" gives n = 2, so the key is "a" and the value "b" after trimming.
    const auto key = n >= 1 ? text.substring (0, n) : juce::String();
    const auto value = n >= 0 ? text.substring (n + 1) : text;

    result.add (key.trim());
    result.add (value.trim());
    return result;
}

juce::String StringTools::getStringValueFromStringWithBraces (juce::String text, juce::String openBrace, juce::String closeBrace)
{
    const int a = text.indexOf (openBrace);
    const int b = text.indexOf (closeBrace);

    // Both searches start at the beginning of the text. So "x[12]y" gives "12", while "]x[1]"
    // gives a = 2 and b = 0 and returns "".
    if (a >= 0 && a < b)
        return text.substring (a + 1, b);

    return {};
}

int StringTools::getIntValueFromStringWithBraces (juce::String text, juce::String openBrace, juce::String closeBrace)
{
    return LeadingNumbers::readInt (getStringValueFromStringWithBraces (text, openBrace, closeBrace));
}

juce::String StringTools::getContentBetweenTags (const juce::String& text, const juce::String& tag)
{
    const auto openTag = "<" + tag + ">";
    const auto closeTag = "</" + tag + ">";

    const int start = text.indexOf (openTag);
    const int end = text.indexOf (closeTag);

    if (start < 0 || end < 0 || start >= end)
        return {};

    const int contentStart = start + openTag.length();

    if (contentStart > end)
        return {};

    return text.substring (contentStart, end).trim();
}

KeyValueStringPair KeyValueStringPair::fromString (juce::String text, juce::String separator)
{
    const auto parts = StringTools::getKeyValueFromString (text, separator);

    if (parts.size() == 2)
        return { parts[0], parts[1] };

    return {};
}

juce::String StringTools::toGeneralNumberText (double value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    // With the default float field the output is in %g style: 1234567.0 prints as "1.23457e+06".
    out.precision (6);
    out << value;
    return juce::String (out.str());
}

juce::String StringTools::toExactNumberText (double value)
{
    // to_chars never looks at the locale, unlike printf.
    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 17);
    // to_chars writes no terminating zero, so the length is taken from result.ptr.
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

juce::String StringTools::fromLatin1 (const char* data, int size)
{
    std::vector<juce::juce_wchar> characters;
    characters.reserve ((size_t) juce::jmax (0, size) + 1);

    // Each byte goes through uint8, so 0xE9 becomes U+00E9 rather than a negative value. A null
    // data pointer gives an empty string.
    for (int i = 0; data != nullptr && i < size && data[i] != 0; ++i)
        characters.push_back ((juce::juce_wchar) (juce::uint8) data[i]);

    // The String constructor reads up to a zero character, which is why the terminator is added
    // and was counted in reserve.
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

namespace
{
std::string_view bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
}

// Byte-wise search is exact on UTF-8: a whole character sequence never matches in the
// middle of another character.
juce::String StringTools::replaceAll (const juce::String& text, const juce::String& word, const juce::String& replacement)
{
    const auto source = bytesOf (text);
    const auto needle = bytesOf (word);

    // When word is empty or not found, text itself is returned and no copy is built.
    if (needle.empty())
        return text;

    auto at = source.find (needle);

    if (at == std::string_view::npos)
        return text;

    const auto inserted = bytesOf (replacement);
    std::string result;
    size_t from = 0;

    for (; at != std::string_view::npos; at = source.find (needle, from))
    {
        result.append (source.substr (from, at - from)).append (inserted);
        // The search resumes after the replaced occurrence, so replacing "aa" with "b" in "aaa"
        // gives "ba" and the overlap never matches.
        from = at + needle.size();
    }

    result.append (source.substr (from));
    return juce::String (juce::CharPointer_UTF8 (result.data()), juce::CharPointer_UTF8 (result.data() + result.size()));
}

int StringTools::countOf (const juce::String& text, const juce::String& word)
{
    const auto source = bytesOf (text);
    const auto needle = bytesOf (word);
    int count = 0;

    // Occurrences are counted as replaceAll skips them: "aaa" holds "aa" once, and an empty word
    // counts 0.
    if (! needle.empty())
        for (auto at = source.find (needle); at != std::string_view::npos; at = source.find (needle, at + needle.size()))
            ++count;

    return count;
}

juce::String StringTools::shortened (const juce::String& text, int maxCharacters)
{
    // length() counts characters, not bytes, and the result can be up to maxCharacters + 3
    // characters long.
    return text.length() > maxCharacters ? text.substring (0, maxCharacters) + "..." : text;
}
