#pragma once

#include <juce_core/juce_core.h>

// Small text cutters shared by the chord-progression code, the preset scripts, the MIDI
// sequence text and the news reader. Pure functions; safe on any thread.
class StringTools
{
public:
    StringTools() = delete;

    // Tokens split at any character of separators (empty tokens between adjacent
    // separators are kept, tokens are not trimmed). With useQuotes a double quote groups
    // a token and stays in it. One trailing token that is blank after trimming is dropped.
    static juce::StringArray getStringArrayFromString (juce::String text, juce::String separators, bool useQuotes);

    // [key, value] around the first separator, both trimmed. Without the separator the
    // result has four entries: "", "", "" and the whole text trimmed (callers accept
    // only a two-entry result as a pair).
    static juce::StringArray getKeyValueFromString (juce::String text, juce::String separator);

    // The untrimmed text between the first openBrace and the first closeBrace, "" when
    // either is missing or the closing one comes first.
    static juce::String getStringValueFromStringWithBraces (juce::String text, juce::String openBrace, juce::String closeBrace);

    // The leading integer of the text between the braces; 0 when there is none.
    static int getIntValueFromStringWithBraces (juce::String text, juce::String openBrace, juce::String closeBrace);

    // The trimmed text between the first "<tag>" and the first "</tag>" (case-sensitive,
    // no attributes, no nesting); "" when either is missing or they are out of order.
    static juce::String getContentBetweenTags (const juce::String& text, const juce::String& tag);

    // Six significant digits in the shortest general form ("1", "1.25", "1e+07"), with a
    // decimal point whatever locale a host has set.
    static juce::String toGeneralNumberText (double value);

    // Seventeen significant digits in the general form ("0.5", "0.10000000000000001",
    // "1e+21"), which reads back as the same double, with a decimal point whatever locale
    // a host has set.
    static juce::String toExactNumberText (double value);

    // Bytes as 8-bit characters (Latin-1), one per byte, up to the first zero byte.
    static juce::String fromLatin1 (const char* data, int size);

    // Every occurrence of word replaced, left to right, as juce::String::replace does, in
    // one pass: the framework's replace copies the whole text for each occurrence.
    static juce::String replaceAll (const juce::String& text, const juce::String& word, const juce::String& replacement);

    // The text, or its first maxCharacters characters and "..." when it is longer: a name
    // or path from outside shortened for a message.
    static juce::String shortened (const juce::String& text, int maxCharacters);

    // How many times word occurs, counted as replaceAll replaces (without overlaps).
    static int countOf (const juce::String& text, const juce::String& word);
};

// A key and a value, as cut by StringTools::getKeyValueFromString.
struct KeyValueStringPair
{
    juce::String key;
    juce::String value;

    // Both empty when the text does not hold the separator.
    static KeyValueStringPair fromString (juce::String text, juce::String separator);
};
