/*
 * Two linear scans over a string's characters. removeEvery copies the runs between matches into a
 * result sized up front, and split cuts a text at one separator character, storing up to maxPieces
 * pieces while counting them all.
 */
#include "model/PatternTextTools.h"

juce::String PatternTextTools::removeEvery (const juce::String& text, const juce::String& what, bool ignoreCase)
{
    if (what.isEmpty() || (ignoreCase ? ! text.containsIgnoreCase (what) : ! text.contains (what)))
        return text;

    const int whatLength = what.length();
    const auto whatChars = what.getCharPointer();

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    auto t = text.getCharPointer();
    auto runStart = t;

    while (! t.isEmpty())
    {
        // After a match the scan jumps past it, so overlapping matches are not all removed:
        // removing "aa" from "aaa" leaves "a".
        const bool matches = ignoreCase ? t.compareIgnoreCaseUpTo (whatChars, whatLength) == 0
                                        : t.compareUpTo (whatChars, whatLength) == 0;

        if (matches)
        {
            result.appendCharPointer (runStart, t);
            t += whatLength;
            runStart = t;
        }
        else
        {
            ++t;
        }
    }

    result.appendCharPointer (runStart, t);
    return result;
}

int PatternTextTools::split (const juce::String& text, juce::juce_wchar separator, int maxPieces, juce::StringArray& pieces)
{
    pieces.clearQuick();

    if (text.isEmpty())
        return 0;

    int count = 0;
    auto t = text.getCharPointer();
    auto pieceStart = t;

    for (;;)
    {
        const auto c = *t;

        // The terminating zero closes the last piece, so "a||b" gives three pieces with an empty
        // middle one, and "a|" gives "a" and a final empty piece.
        if (c == separator || c == 0)
        {
            if (count < maxPieces)
                pieces.add (juce::String (pieceStart, t));

            ++count;

            if (c == 0)
                break;

            ++t;
            pieceStart = t;
        }
        else
        {
            ++t;
        }
    }

    return count;
}
