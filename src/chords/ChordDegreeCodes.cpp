/*
 * Keeps three fixed lists of degree codes, digit strings whose digits are scale degrees, and turns
 * one code into bass notes. findFaults checks any three lists against the counts and placement
 * rules set for each kind, and findFaultsInShippedLists applies it to the lists below.
 * applyBassNotes picks a list and a code with state.random and repeats the code when the chords
 * outnumber its digits. It then cuts a window of chordCount digits, placed according to the list,
 * and converts each digit with BassLineBuilder::noteForDegreeDirect.
 */
#include "chords/ChordDegreeCodes.h"

#include <set>

#include "chords/BassLineBuilder.h"

// Each list opens with a few hand-picked lines; the rest were drawn once, with a fixed
// seed, among all codes of the list's kind, and kept as they came.
const juce::StringArray& ChordDegreeCodes::rootStartCodes()
{
    // Codes here must begin with 0 and follow the digit rules of hasProperDigits.
    static const juce::StringArray codes {
        "04535353", "04301301", "03403234", "04134525", "05434230", "04045431", "03241532", "04251203",
        "05324504", "01540241", "03430432", "04543513", "03410523", "02451014", "04123023", "01351545",
        "03235351", "01412343", "01241543", "01453043", "02401035", "01031035", "03010142", "04253214",
        "01253132", "03013402", "02042014", "04141342", "04035034", "01031024", "04230412", "02515043",
        "05240425", "02402343", "05034205", "03054242", "01434323", "05120302", "01015025", "04050145",
        "02153105", "04050412", "02054352", "05154035", "04350304", "02413515", "04514534", "01050514",
        "04234353", "01543104", "01034104", "05151312", "01420543", "02313012", "05102305", "04540341",
        "03050135", "01054352", "05313143", "05435051", "02015242", "01435031",
    };
    // A function-local static is built on the first call and shared by every later caller.
    return codes;
}

const juce::StringArray& ChordDegreeCodes::rootEndCodes()
{
    // Codes here must end with 0 and must not begin with it.
    static const juce::StringArray codes {
        "45341230", "43041340", "34534230", "54301010", "30404340", "51452010", "13150230", "31052140",
        "13052410", "43042320", "10103410", "30454340", "25310130", "41512050", "31410540", "31521240",
        "14323210", "23234530", "15043230", "53215410", "40540530", "53435410", "10250530", "54134040",
        "52543050", "10543420", "34135420", "53054520", "50103240", "20310350", "52541210", "53215350",
        "51032410", "42135320", "25012510", "21301040", "35450540", "35152030", "45451350", "31523010",
        "10430140", "34212350", "24514010", "21234030", "15352030", "15245120", "42504020", "31525040",
        "42302540", "52051420", "51421050", "51242350", "31021350", "31352420", "10412030", "23103140",
        "13521420", "20535310",
    };
    return codes;
}

const juce::StringArray& ChordDegreeCodes::freeCodes()
{
    // Codes here must neither begin nor end with 0. The number of them holding a 0 inside must
    // equal freeWithRootInside.
    static const juce::StringArray codes {
        "30451354", "53043453", "45304045", "34030303", "53401541", "54342305", "40210212", "53032534",
        "53252514", "25121353", "50301414", "54103025", "34342312", "45430345", "10151232", "32535134",
        "53015101", "20512105", "12353435", "21252352", "43123025", "42343523", "40403201", "34131045",
        "23423214", "32301353", "34242423", "30402531", "10450424", "40454042", "53041431", "13124214",
        "50340424", "35434305", "45405041", "35151051", "45253043", "54324134", "45141231", "32103503",
        "54053513", "10303242", "54325404", "31513425", "42042345", "43131543", "13052541", "35243241",
        "31204352", "51030321", "32320142", "42315034", "15353141", "15043215", "21431253", "41514142",
        "12151401", "30415135", "42421232", "35045135", "40514324", "34154342", "25242302", "43132315",
        "21234103", "50353203", "50231352", "31415452", "32024204", "50205434", "42351431", "21541052",
        "52354041", "20145413", "14043403", "24545053", "31025212", "53134545", "14304213", "21230303",
        "54532451", "51015125", "23514153", "23415354", "25034143", "40352124", "53240531", "13204531",
        "15145042", "31513232", "23151213", "13240413", "25152413", "52130432", "45254204", "25303125",
        "34202051", "12045201", "13523235", "25145324", "25015105", "34531351", "20454013", "42413423",
        "25253151", "53412421", "52323534", "10403215", "50105314", "20103524", "34135235", "15303435",
        "50524212", "41412423", "43240142", "21502423", "12410324", "43214213", "15243502", "12425203",
        "25434102", "43410243", "53434025", "15230101", "45215024", "51451342", "32405431", "21253523",
        "43413404", "15054253", "25023134", "12401421", "12105051", "50454235", "30531212", "30345013",
        "42502321", "14231204", "25353513", "10410351", "25131524", "40152305", "24531041", "25430303",
        "23254134", "14534145", "13145042", "42345312", "13124041", "35412514", "31214124", "25041303",
        "30154013", "34354251", "14253053", "32121324", "12301542", "21024515", "10141402", "12351424",
        "23503235", "30510323", "15431241", "25310142", "52302513", "50504135", "52432104", "23013102",
        "20312142", "15141423", "14514231", "31535305", "34504321", "54515432", "52042145", "23545353",
        "13251214", "41020415", "23501431", "13103135", "13152021", "21512404", "25252021", "51053453",
        "43205352", "31032425", "21402354", "52504054", "21501325", "40310123", "43131025", "35305045",
        "50540234", "30250152", "12502314", "30152303", "34025213", "10434125", "24521023", "25404024",
        "23104105", "20530252", "32505315", "21052452", "20143413", "41430245", "20343251", "30415321",
        "23242032", "35325042", "15401034", "40532314", "30514053", "51503012", "42103534", "30423501",
        "21023434", "43401343", "45350412", "40132314", "53123045", "25024254", "15124505", "43154501",
        "23403021", "23040514", "42102053", "45102145", "14041413", "25120121", "32024151", "15051315",
        "21203241", "30154232", "50412453", "23141014", "30103505", "10252142",
    };
    return codes;
}

namespace
{
bool hasProperDigits (const juce::String& code)
{
    // A code must have exactly codeLength characters, each 0 to 5, with no digit equal to the one
    // before it, so no degree repeats between neighbours within one code.
    if (code.length() != ChordDegreeCodes::codeLength || ! code.containsOnly ("012345"))
        return false;

    for (int i = 1; i < code.length(); ++i)
        if (code[i] == code[i - 1])
            return false;

    return true;
}

void checkCount (juce::StringArray& faults, const char* name, const juce::StringArray& codes, int expected)
{
    // A wrong count is reported, and the per-code checks still run over the list.
    if (codes.size() != expected)
        faults.add (juce::String (name) + ": " + juce::String (codes.size()) + " codes instead of " + juce::String (expected));
}

// Digits, neighbours and repeats of one list, and the codes whose root placement fails
// rootPlacementHolds.
template <typename Placement>
void checkCodes (juce::StringArray& faults, const char* name, const juce::StringArray& codes,
                 const char* placementText, Placement rootPlacementHolds)
{
    // The repeat check runs on every code, valid or not, and flags each repeat after the first.
    std::set<juce::String> seen;

    for (const auto& code : codes)
    {
        const auto prefix = juce::String (name) + ": \"" + code + "\" ";

        // A code failing the digit rules is not also checked for placement, so it gets one
        // message.
        if (! hasProperDigits (code))
            faults.add (prefix + "is not eight digits 0 to 5 without equal neighbours");
        else if (! rootPlacementHolds (code))
            faults.add (prefix + placementText);

        if (! seen.insert (code).second)
            faults.add (prefix + "is listed twice");
    }
}
}

juce::StringArray ChordDegreeCodes::findFaults (const juce::StringArray& rootStart, const juce::StringArray& rootEnd,
                                                const juce::StringArray& free)
{
    juce::StringArray faults;

    checkCount (faults, "rootStartCodes", rootStart, rootStartCount);
    checkCount (faults, "rootEndCodes", rootEnd, rootEndCount);
    checkCount (faults, "freeCodes", free, freeCount);

    // Each lambda states one list's placement rule, which runs only on codes with proper digits.
    checkCodes (faults, "rootStartCodes", rootStart, "does not begin with 0",
                [] (const juce::String& code) { return code[0] == '0'; });
    checkCodes (faults, "rootEndCodes", rootEnd, "does not end with 0 or begins with 0",
                [] (const juce::String& code) { return code.getLastCharacter() == '0' && code[0] != '0'; });
    checkCodes (faults, "freeCodes", free, "begins or ends with 0",
                [] (const juce::String& code) { return code[0] != '0' && code.getLastCharacter() != '0'; });

    int withRoot = 0;
    for (const auto& code : free)
        if (code.containsChar ('0'))
            ++withRoot;

    // Both counts appear in one message, so a mismatch shows how the codes with and without a 0
    // are split.
    if (withRoot != freeWithRootInside || free.size() - withRoot != freeCount - freeWithRootInside)
        faults.add ("freeCodes: " + juce::String (withRoot) + " codes hold 0 and " + juce::String (free.size() - withRoot)
                    + " none, instead of " + juce::String (freeWithRootInside) + " and "
                    + juce::String (freeCount - freeWithRootInside));

    const std::pair<const char*, const juce::StringArray*> lists[] = { { "rootStartCodes", &rootStart },
                                                                        { "rootEndCodes", &rootEnd },
                                                                        { "freeCodes", &free } };
    // Each pair of lists is compared once, first list against a later one, so a code shared by two
    // lists gives one fault.
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = a + 1; b < 3; ++b)
            for (const auto& code : *lists[a].second)
                if (lists[b].second->contains (code))
                    faults.add ("\"" + code + "\" is in both " + lists[a].first + " and " + lists[b].first);

    return faults;
}

juce::StringArray ChordDegreeCodes::findFaultsInShippedLists()
{
    // An empty result means the shipped lists follow every rule above.
    return findFaults (rootStartCodes(), rootEndCodes(), freeCodes());
}

void ChordDegreeCodes::applyBassNotes (ChordGenerationState& state)
{
    // 0 picks the root-start list and 1 the root-end list; 2 and 3 both pick the free list, so it
    // is used half of the time.
    const int listChoice = state.random.nextInt (4);
    const auto& codes = listChoice == 0 ? rootStartCodes() : listChoice == 1 ? rootEndCodes() : freeCodes();

    // Lines that touch the root are preferred: the first of 30 draws that holds a 0.
    juce::String code;
    // If no draw holds a 0, the last code drawn is kept. A root-list code that passes the checks
    // holds a 0, so for those lists the first draw is taken.
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        code = codes[state.random.nextInt (codes.size())];
        if (code.containsChar ('0'))
            break;
    }

    const int count = state.chordCount;
    // All draws above come before this check, so the source advances the same way whatever the
    // chord count.
    if (count <= 0)
        return;

    juce::String line = code;
    // With the eight-digit codes as listed, 12 chords give 12 / 8 + 1 = 2 copies, 16 digits long.
    // A count up to the code length uses the code unchanged.
    if (count > codeLength)
        line = juce::String::repeatedString (code, count / codeLength + 1);

    juce::String window;
    if (listChoice == 0)
    {
        // The window opens on the code's first digit, which is 0 for codes that pass the checks.
        window = line.substring (0, count);
    }
    else if (listChoice == 1)
    {
        // The last count digits, so the line ends on the code's final digit. For count 3 and
        // "45341230" this is "230".
        window = line.substring (line.length() - count);
    }
    else
    {
        const int firstRoot = line.indexOfChar ('0');
        // start lies between firstRoot - (count - 1) and firstRoot, clamped at 0, so the window
        // holds the first 0. Example: "30451354" with count 5 has firstRoot 1, so start is 1 or 0.
        const int start = firstRoot < 0 ? 0 : juce::jmax (0, firstRoot - state.random.nextInt (count));
        // Near the end of line the substring comes out shorter than count.
        window = line.substring (start, start + count);
    }

    // Positions past the window's end play the root.
    for (int p = 0; p < count; ++p)
        state.bassNotes.add (BassLineBuilder::noteForDegreeDirect (state.scaleNotes, p < window.length() ? window[p] - '0' : 0));
}
