/*
 * Ranks list words by closeness to a typed word: exact case-insensitive matches, then those within
 * an edit budget, then substring containment. editDistance gives the edit distance using a single
 * rolling row, and of sorts candidates stably by tier and distance.
 */
#include "ClosestWords.h"

#include <algorithm>
#include <vector>

namespace ClosestWords
{
int editDistance (const juce::String& a, const juce::String& b)
{
    // One row of n+1 cells replaces the full table, so memory grows with b's length only; it
    // starts as the cost of building each prefix of b from nothing.
    const auto n = (size_t) b.length();
    std::vector<int> row (n + 1);

    for (size_t j = 0; j <= n; ++j)
        row[j] = (int) j;

    auto pa = a.getCharPointer();

    for (int i = 1; ! pa.isEmpty(); ++i)
    {
        const auto ca = pa.getAndAdvance();
        // diagonal holds the previous row's upper-left cell before it is overwritten; row[0] = i
        // is deleting all i characters of a.
        int diagonal = row[0];
        row[0] = i;
        auto pb = b.getCharPointer();

        for (size_t j = 1; j <= n; ++j)
        {
            const auto above = row[j];
            // Minimum of deletion, insertion and match-or-replace: "cat" to "cut" ends at 1, from
            // the middle replacement.
            row[j] = std::min ({ above + 1, row[j - 1] + 1, diagonal + (ca == pb.getAndAdvance() ? 0 : 1) });
            diagonal = above;
        }
    }

    return row[n];
}

juce::StringArray of (const juce::String& typed, const juce::StringArray& words, int maxWords)
{
    struct Candidate
    {
        int tier, distance, index;
    };

    const auto lowered = typed.toLowerCase();
    // A third of the typed length, at least one: 2 characters allow 1 edit, 9 allow 3.
    const int allowed = juce::jmax (1, typed.length() / 3);
    std::vector<Candidate> candidates;
    juce::StringArray seen;

    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];

        // Only a word's first occurrence counts; seen compares case-sensitively, so "Foo" and
        // "foo" both stay.
        if (word.isEmpty() || seen.contains (word))
            continue;

        seen.add (word);
        const auto other = word.toLowerCase();

        // Tier 2 keeps its too-large distance so containment matches still sort nearest first;
        // under 3 typed characters no containment match is taken.
        if (other == lowered)
            candidates.push_back ({ 0, 0, i });
        else if (const auto distance = editDistance (lowered, other); distance <= allowed)
            candidates.push_back ({ 1, distance, i });
        else if (typed.length() >= 3 && (other.contains (lowered) || lowered.contains (other)))
            candidates.push_back ({ 2, distance, i });
    }

    std::stable_sort (candidates.begin(), candidates.end(), [] (const Candidate& x, const Candidate& y)
    {
        return x.tier != y.tier ? x.tier < y.tier : x.distance < y.distance;
    });

    juce::StringArray result;

    // When any exact match exists the front is tier 0 and only tier 0 passes; otherwise every
    // candidate is taken up to maxWords.
    for (const auto& c : candidates)
        if (result.size() < maxWords && (c.tier == 0 || candidates.front().tier > 0))
            result.add (words[c.index]);

    return result;
}
}
