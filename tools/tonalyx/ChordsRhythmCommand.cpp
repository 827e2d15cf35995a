/*
 * Reads the style, bar count, chord count and optional seed of `chords rhythm`, checking each
 * number against its range. It then asks HarmonicRhythm for the chord starts with a juce::Random
 * and prints them on one line. parse must succeed before run, which reads the fields it sets;
 * without --seed the Random is not seeded here.
 */
#include "ChordsRhythmCommand.h"

#include <iostream>
#include <limits>

#include "ToolArguments.h"
#include "chords/BassLineBuilder.h"
#include "chords/HarmonicRhythm.h"

namespace
{
// A whole decimal number of at most 18 digits in lo..hi, or an error text.
juce::String readNumber (const juce::String& option, const juce::String& text, juce::int64 lo, juce::int64 hi,
                         juce::int64& result)
{
    // The minus sign is stripped only for the digit check, so "-123" checks "123" and then reads
    // -123; the 18-digit cap keeps getLargeIntValue within int64.
    const auto digits = text.startsWith ("-") ? text.substring (1) : text;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 18)
        return "bad value for " + option + ": '" + text + "' (expected a whole number)";

    result = text.getLargeIntValue();
    if (result < lo || result > hi)
        return "bad value for " + option + ": " + text + " (expected " + juce::String (lo) + " to " + juce::String (hi) + ")";

    return {};
}
}

juce::String ChordsRhythmCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    if (auto error = arguments.parse (args, { { "--style", true }, { "--bars", true }, { "--chords", true }, { "--seed", true } });
        error.isNotEmpty())
        return error;

    // All three options are checked for presence before any value is read, so a missing option is
    // reported even when another one is malformed.
    for (const auto* required : { "--style", "--bars", "--chords" })
        if (! arguments.has (required))
            return juce::String (required) + " is required";

    style = arguments.value ("--style").trim();
    if (style.isEmpty())
        return "--style needs a word";

    juce::int64 value = 0;
    if (auto error = readNumber ("--bars", arguments.value ("--bars"), BassLineBuilder::minBars, BassLineBuilder::maxBars, value);
        error.isNotEmpty())
        return error;
    bars = (int) value;

    if (auto error = readNumber ("--chords", arguments.value ("--chords"), BassLineBuilder::minChords, BassLineBuilder::maxChords, value);
        error.isNotEmpty())
        return error;
    chords = (int) value;

    // --seed accepts the whole int64 range, so it fails only on text that is not a whole number of
    // at most 18 digits.
    seeded = arguments.has ("--seed");
    if (seeded)
        if (auto error = readNumber ("--seed", arguments.value ("--seed"), std::numeric_limits<juce::int64>::min(),
                                     std::numeric_limits<juce::int64>::max(), seed);
            error.isNotEmpty())
            return error;

    return {};
}

int ChordsRhythmCommand::run()
{
    juce::Random random;
    if (seeded)
        random.setSeed (ChordGenerationState::scrambleSeed (seed));

    juce::StringArray starts;
    // The style is lower-cased, so its case on the command line makes no difference to what
    // getChordStarts receives.
    for (auto start : HarmonicRhythm::getChordStarts (style.toLowerCase(), bars, chords, random))
        starts.add (juce::String (start));

    std::cout << "starts: " << starts.joinIntoString (" ") << std::endl;
    return 0;
}
