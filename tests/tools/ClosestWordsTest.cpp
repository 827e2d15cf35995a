#include <gtest/gtest.h>

#include "tools/ClosestWords.h"

TEST (ClosestWords, EditDistanceCountsInsertsRemovalsAndReplacements)
{
    const struct { const char* a; const char* b; int distance; } cases[] = {
        { "", "", 0 }, { "", "pop", 3 }, { "pop", "", 3 }, { "pop", "pop", 0 }, { "pop", "Pop", 1 },
        { "kitten", "sitting", 3 }, { "Albert", "Alberti", 1 }, { "ambiant", "ambient", 1 }, { "ab", "ba", 2 },
        { "caf\xc3\xa9", "cafe", 1 },
    };

    for (const auto& c : cases)
    {
        const auto a = juce::String::fromUTF8 (c.a), b = juce::String::fromUTF8 (c.b);
        EXPECT_EQ (ClosestWords::editDistance (a, b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ (ClosestWords::editDistance (b, a), c.distance) << c.b << " / " << c.a;
    }
}

TEST (ClosestWords, NamesTheWordsATypedOneComesClosestTo)
{
    const juce::StringArray tags { "Pop", "Hip Hop", "Ambient", "Bass", "Chords", "Pads", "Piano", "Bass", "Arp" };

    const struct { const char* typed; juce::StringArray closest; } cases[] = {
        { "pop", { "Pop" } },                         // the same ignoring case, and nothing else
        { "POP", { "Pop" } },
        { "ambiant", { "Ambient" } },                 // two edits allowed for seven characters
        { "chord", { "Chords" } },
        { "bas", { "Bass" } },                        // one edit allowed ("Pads" is two away); each word once
        { "hip", { "Hip Hop" } },                     // a part of the word
        { "piano roll", { "Piano" } },                // a word it holds
        { "ar", { "Arp" } },
        { "ho", {} },                                 // too short for a part of "Hip Hop"
        { "xylophone", {} },
        { "", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ClosestWords::of (c.typed, tags), c.closest) << c.typed;

    // No more than asked for, nearest first.
    EXPECT_EQ (ClosestWords::of ("bass", { "Bas", "Bs", "Base", "Bass2", "Bassoon" }, 2), juce::StringArray ({ "Bas", "Base" }));
}
