/*
 * Tests ChordDegreeCodes in three areas. The first is its three shipped lists of eight-digit
 * degree codes: codes opening on the root, codes ending on it, and free codes. The second is the
 * fault check that guards their properties. The third is applyBassNotes, which draws one list and
 * plays a window of one of its codes as scale degrees. The drawn list is predicted by copying the
 * state's Random and replaying its first nextInt (4). Bass notes are read back as digits through
 * the direct form, note minus 36.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <functional>

#include "chords/ChordDegreeCodes.h"
#include "BassLineTestSupport.h"

using namespace basstest;
using namespace harmonytest;
using ::testing::IsEmpty;

namespace
{
enum class List
{
    rootStart,
    rootEnd,
    free
};

const juce::StringArray& codesOf (List list)
{
    return list == List::rootStart ? ChordDegreeCodes::rootStartCodes()
         : list == List::rootEnd   ? ChordDegreeCodes::rootEndCodes()
                                   : ChordDegreeCodes::freeCodes();
}

// The list the rule picks: its first draw below 4.
List listDrawnBy (juce::Random probe)
{
    // 0 picks rootStart, 1 picks rootEnd, and both 2 and 3 pick free, so the free list comes up
    // about half the time.
    const int drawn = probe.nextInt (4);
    return drawn == 0 ? List::rootStart : drawn == 1 ? List::rootEnd : List::free;
}
}

// The exact sizes pin the lists, so a code cannot be added or dropped without this test changing.
TEST (ChordDegreeCodes, TheShippedListsHaveEveryProperty)
{
    EXPECT_THAT (strings (ChordDegreeCodes::findFaultsInShippedLists()), IsEmpty());
    EXPECT_EQ (ChordDegreeCodes::rootStartCodes().size(), 62);
    EXPECT_EQ (ChordDegreeCodes::rootEndCodes().size(), 58);
    EXPECT_EQ (ChordDegreeCodes::freeCodes().size(), 238);
}

TEST (ChordDegreeCodes, TheNamedCodesStandInTheirLists)
{
    struct Case
    {
        List list;
        const char* code;
        int index;      // -1: anywhere in the list
    };
    const Case cases[] = {
        { List::rootStart, "04535353", 0 },
        { List::rootStart, "04301301", 1 },
        { List::rootStart, "03403234", 2 },
        { List::rootStart, "04134525", -1 },
        { List::rootStart, "05434230", -1 },
        { List::rootStart, "04045431", -1 },
        { List::rootEnd, "45341230", 0 },
        { List::rootEnd, "43041340", 1 },
        { List::rootEnd, "34534230", 2 },
        { List::rootEnd, "54301010", -1 },
        { List::rootEnd, "30404340", -1 },
        { List::free, "30451354", 0 },
        { List::free, "53043453", 1 },
        { List::free, "45304045", 2 },
        { List::free, "34030303", -1 },
        { List::free, "53401541", -1 },
        // Holds a 0 inside, so it counts with the 180 codes that do.
        { List::free, "54342305", -1 },
    };

    for (const auto& c : cases)
    {
        // indexOf gives -1 for a missing code, which fails both the exact and the anywhere check.
        const int found = codesOf (c.list).indexOf (c.code);
        if (c.index >= 0)
            EXPECT_EQ (found, c.index) << c.code;
        else
            EXPECT_GE (found, 0) << c.code;
    }
}

// Each case breaks fresh copies of the lists in one way. findFaults must then report a message
// containing the expected text; the check is a substring match, so only part of the message is
// pinned.
TEST (ChordDegreeCodes, TheCheckFindsEveryBrokenProperty)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::StringArray&, juce::StringArray&, juce::StringArray&)> breakLists;
        const char* fault;
    };
    // Index 0 of each list holds a known code, as the previous test checks, so replacing it
    // changes exactly one code.
    const auto replaceFirst = [] (juce::StringArray& codes, const juce::String& code) { codes.set (0, code); };
    // Returns the index of the first code without a 0. Setting it to a code that holds a 0 raises
    // the free list's count from 180 to 181.
    const auto firstWithout0 = [] (const juce::StringArray& codes) {
        for (int i = 0; i < codes.size(); ++i)
            if (! codes[i].containsChar ('0'))
                return i;
        return -1;
    };

    // Digits above 5 and letters fail the eight-digit check just as wrong lengths do. "30451554"
    // breaks only the rule against equal neighbours.
    const Case cases[] = {
        { "short code", [&] (auto& s, auto&, auto&) { replaceFirst (s, "0453535"); }, "\"0453535\" is not eight digits" },
        { "long code", [&] (auto&, auto& e, auto&) { replaceFirst (e, "453412301"); }, "\"453412301\" is not eight digits" },
        { "digit 6", [&] (auto& s, auto&, auto&) { replaceFirst (s, "04535356"); }, "\"04535356\" is not eight digits" },
        { "letter", [&] (auto&, auto&, auto& f) { replaceFirst (f, "3045x354"); }, "\"3045x354\" is not eight digits" },
        { "equal neighbours", [&] (auto&, auto&, auto& f) { replaceFirst (f, "30451554"); }, "without equal neighbours" },
        { "start without root", [&] (auto& s, auto&, auto&) { replaceFirst (s, "14535353"); }, "\"14535353\" does not begin with 0" },
        { "end without root", [&] (auto&, auto& e, auto&) { replaceFirst (e, "45341231"); }, "\"45341231\" does not end with 0" },
        { "end opening on root", [&] (auto&, auto& e, auto&) { replaceFirst (e, "05341230"); }, "\"05341230\" does not end with 0 or begins" },
        { "free opening on root", [&] (auto&, auto&, auto& f) { replaceFirst (f, "03451354"); }, "\"03451354\" begins or ends with 0" },
        { "free closing on root", [&] (auto&, auto&, auto& f) { replaceFirst (f, "30451350"); }, "\"30451350\" begins or ends with 0" },
        { "repeated code", [&] (auto&, auto& e, auto&) { e.set (1, e[0]); }, "rootEndCodes: \"45341230\" is listed twice" },
        { "missing code", [&] (auto& s, auto&, auto&) { s.remove (5); }, "rootStartCodes: 61 codes instead of 62" },
        { "extra code", [&] (auto&, auto&, auto& f) { f.add ("12121212"); }, "freeCodes: 239 codes instead of 238" },
        { "root inside moved", [&] (auto&, auto&, auto& f) { replaceFirst (f, "31451354"); },
          "freeCodes: 179 codes hold 0 and 59 none" },
        { "root inside added", [&] (auto&, auto&, auto& f) { f.set (firstWithout0 (f), "31405354"); },
          "freeCodes: 181 codes hold 0 and 57 none" },
        { "code in two lists", [&] (auto&, auto& e, auto& f) { f.set (5, e[3]); }, "is in both rootEndCodes and freeCodes" },
    };

    for (const auto& c : cases)
    {
        // Copies are made for each case, so one case's breakage never reaches the next.
        auto rootStart = ChordDegreeCodes::rootStartCodes();
        auto rootEnd = ChordDegreeCodes::rootEndCodes();
        auto free = ChordDegreeCodes::freeCodes();
        c.breakLists (rootStart, rootEnd, free);

        const auto faults = ChordDegreeCodes::findFaults (rootStart, rootEnd, free);
        bool named = false;
        for (const auto& fault : faults)
            named = named || fault.contains (c.fault);
        EXPECT_TRUE (named) << c.what << ": " << faults.joinIntoString ("\n");
    }
}

//==============================================================================
namespace
{
// Every start position in the code yields a window of the given length. A window that runs past
// the end is padded with '0', the root.
std::vector<juce::String> windowsOf (const juce::String& code, int length)
{
    std::vector<juce::String> windows;
    for (int start = 0; start < code.length(); ++start)
        windows.push_back (code.substring (start, start + length).paddedRight ('0', length));
    return windows;
}
}

// With 600 draws, the root lists should each get about a quarter and the free list about half.
TEST (ChordDegreeCodes, TheBassLineIsAWindowOfOneCode)
{
    std::map<List, int> seen;

    for (int chords : { 1, 3, 5, 8 })
    {
        for (juce::int64 seed = 0; seed < 150; ++seed)
        {
            ScaledState s (0, "Major", seed, chords);
            const auto list = listDrawnBy (s.probe());
            ChordDegreeCodes::applyBassNotes (*s.state);
            const auto digits = s.directDigits();
            const auto where = juce::String (chords) + " chords, seed " + juce::String (seed) + ": " + digits;
            ASSERT_EQ (digits.length(), chords) << where;
            ++seen[list];

            if (list == List::rootStart)
            {
                // The first chords of a code that opens on the root.
                EXPECT_EQ (digits[0], '0') << where;
                bool found = false;
                for (const auto& code : codesOf (list))
                    found = found || code.startsWith (digits);
                EXPECT_TRUE (found) << where;
            }
            else if (list == List::rootEnd)
            {
                EXPECT_EQ (digits.getLastCharacter(), '0') << where;
                bool found = false;
                for (const auto& code : codesOf (list))
                    found = found || code.endsWith (digits);
                EXPECT_TRUE (found) << where;
            }
            else
            {
                // Some window of a free code that holds its first 0; past the code's end
                // the root sounds.
                bool found = false;
                for (const auto& code : codesOf (list))
                {
                    const int firstRoot = code.indexOfChar ('0');
                    if (firstRoot < 0)
                        continue;
                    // Only windows that contain the code's first 0 are tried: starts from
                    // firstRoot - chords + 1 (clamped at 0) up to firstRoot. With firstRoot 2 and
                    // 3 chords, the starts are 0, 1 and 2.
                    for (int start = juce::jmax (0, firstRoot - chords + 1); start <= firstRoot && ! found; ++start)
                        found = code.substring (start, start + chords).paddedRight ('0', chords) == digits;
                }
                EXPECT_TRUE (found) << where;
            }

            // With eight chords, a root list's window is its whole code.
            if (chords == 8 && list != List::free)
                EXPECT_TRUE (codesOf (list).contains (digits)) << where;
        }
    }

    EXPECT_GT (seen[List::rootStart], 50);
    EXPECT_GT (seen[List::rootEnd], 50);
    EXPECT_GT (seen[List::free], 150);
}

// With 12 chords a root-start line plays its code and then its first four digits again. A root-end
// line plays its last four digits first and then the whole code. A free line is some 12-digit
// window of its code written twice, and it always includes a root.
TEST (ChordDegreeCodes, TwelveChordsPlayTheCodeTwiceOver)
{
    for (juce::int64 seed = 0; seed < 100; ++seed)
    {
        ScaledState s (0, "Major", seed, 12);
        const auto list = listDrawnBy (s.probe());
        ChordDegreeCodes::applyBassNotes (*s.state);
        const auto digits = s.directDigits();
        ASSERT_EQ (digits.length(), 12);

        if (list == List::rootStart)
        {
            EXPECT_TRUE (codesOf (list).contains (digits.substring (0, 8))) << digits;
            EXPECT_EQ (digits.substring (8), digits.substring (0, 4)) << digits;
        }
        else if (list == List::rootEnd)
        {
            EXPECT_TRUE (codesOf (list).contains (digits.substring (4))) << digits;
            EXPECT_EQ (digits.substring (0, 4), digits.substring (8)) << digits;
        }
        else
        {
            bool found = false;
            for (const auto& code : codesOf (list))
                for (const auto& window : windowsOf (code + code, 12))
                    found = found || window == digits;
            EXPECT_TRUE (found) << digits;
            EXPECT_TRUE (digits.containsChar ('0')) << digits;
        }
    }
}

// Zero and negative chord counts both give an empty line.
TEST (ChordDegreeCodes, NoChordsNoBassNotes)
{
    for (int chords : { 0, -1, -8 })
    {
        ScaledState s (0, "Major", 3, chords);
        ChordDegreeCodes::applyBassNotes (*s.state);
        EXPECT_TRUE (s.state->bassNotes.isEmpty()) << chords;
    }
}

// Digit 5 names a sixth degree that the five-note scale lacks, so it sounds as bare note 36.
TEST (ChordDegreeCodes, InAPentatonicScaleDigitFivePlaysNoteThirtySix)
{
    int missing = 0;

    for (juce::int64 seed = 0; seed < 100; ++seed)
    {
        ScaledState s (2, "Major Pentatonic", seed, 8);
        ChordDegreeCodes::applyBassNotes (*s.state);
        for (int note : s.state->bassNotes)
        {
            EXPECT_TRUE (note == 36 || s.state->scaleNotes.contains (note - 36)) << note;
            missing += note == 36 ? 1 : 0;
        }
    }

    EXPECT_GT (missing, 0);
}
