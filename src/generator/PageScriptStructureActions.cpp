/*
 * Maps the names of a page script's structure actions to functions that change the current
 * target's pattern, the scratch page's chord settings, the six slots, the multi-string slot, the
 * tmp vars and the page random kept in PageScriptState. Actions that take plain text get the raw
 * argument text and check for a pattern themselves. The others go through Args::action, which
 * hands them parsed arguments and the target. Actions that pick from a collection advance the page
 * random, so their order in a script fixes what later picks return.
 */
#include "generator/PageScriptActions.h"

#include "generator/GeneratorModel.h"
#include "generator/PageScriptArguments.h"
#include "generator/PageScriptState.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderSettings.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "tools/LeadingNumbers.h"
#include "tools/MidiTools.h"
#include "tools/StringTools.h"

#include <cmath>
#include <limits>
#include <map>

namespace
{
using Args = PageScriptArguments;

// The variablesFromScript key that writeDeveloperInfo sets and appendToDebugDisplay reads and
// extends, so both write the same debug text.
constexpr const char* developerInfoKey = "developerInfoString";

int readInt (const juce::String& text) { return LeadingNumbers::readInt (text); }

// The slot a value names, limited to the six slots.
size_t slotIndex (const Args& values, int index)
{
    // Slot numbers out of range are clamped, not rejected: 9 names slot 5 and -1 names slot 0.
    return (size_t) juce::jlimit (0, 5, values.integer (index));
}

// int (value) limited to the int range; NaN gives 0.
juce::int64 truncated (double value)
{
    if (std::isnan (value))
        return 0;

    // Clamping to plus or minus 4e18 before the cast keeps infinities and huge values inside
    // int64, where casting them directly would be undefined.
    constexpr double limit = 4.0e18;
    return (juce::int64) std::trunc (juce::jlimit (-limit, limit, value));
}

int toInt (juce::int64 value)
{
    // Saturates rather than wraps: 3e9 gives INT_MAX.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}

//==============================================================================
// In developer mode an argument text that the developer map knows becomes the preset's
// developer information.
void writeDeveloperInfo (PageScriptState& state, const juce::String& argumentText)
{
    if (! state.devMode())
        return;

    const auto* map = state.developerMap();

    if (map == nullptr)
        return;

    const auto key = argumentText.trim();
    // The key is matched exactly after trimming, and its position in the keys indexes the values
    // array.
    const int index = map->getAllKeys().indexOf (key);

    if (index < 0)
        return;

    // The stored text is the map's value, " - ", then the key with both ticks-per-step
    // placeholders removed.
    state.preset.variablesFromScript.set (developerInfoKey,
                                          map->getAllValues()[index] + " - "
                                              + StringTools::replaceAll (StringTools::replaceAll (key, "[[ticksPerStep12]]", {}), "[[ticksPerStep24]]", {}));
}

// The section named name of the multi-string slot: from after the first "!!" + name to
// the next "!!" or the end; false when there is none.
bool findSection (const juce::String& slot, const juce::String& name, juce::String& section)
{
    const auto marker = "!!" + name;
    // Only the first occurrence counts, and the name matches as a prefix: "!!AB" also matches the
    // name "A" and gives a section starting with "B".
    const int start = slot.indexOf (marker);

    if (start < 0)
        return false;

    const int from = start + marker.length();
    // The search for the closing marker starts after the name, so the opening marker is not found
    // again: "!!A x!!B y" with the name A gives " x".
    const int end = slot.indexOf (from, "!!");
    section = slot.substring (from, end < 0 ? slot.length() : end);
    return true;
}

// The first value, unless a second one other than 0 asks to keep a value already set.
void setChordChangeValue (InputTransformer& transformer, const Args& v)
{
    // Unless the second argument counts as non-zero, the first always replaces the value; with it,
    // the value changes only while it is still 0: 5,1 over 3 keeps 3, and over 0 sets 5.
    if (! v.notZero (1, false) || transformer.chordChangeValue == 0)
        transformer.setChordChangeValue (v.integer (0));
}

// The chords as the built-in chord pages would play them: all notes, or for
// "chordsWithoutBass" every chord without its lowest note.
juce::MidiMessageSequence chordsForStatistic (const PageScriptState& state, const juce::String& source)
{
    juce::MidiMessageSequence chords;

    // The settings win over the generator; with neither, the sequence stays empty and the
    // statistic runs on no notes.
    if (state.settings != nullptr)
        chords = state.settings->chords;
    else if (state.generator != nullptr)
        chords = state.generator->chordProgressionModel.transformedSequence;

    if (source != "chordsWithoutBass")
        return chords;

    // First pass: the lowest note-on number at each whole-tick position, so a chord is the set of
    // note-ons that share a truncated timestamp.
    std::map<juce::int64, int> lowest;

    for (const auto* holder : chords)
        if (holder->message.isNoteOn())
        {
            const auto position = truncated (holder->message.getTimeStamp());
            const auto found = lowest.find (position);
            const int note = holder->message.getNoteNumber();

            if (found == lowest.end())
                lowest[position] = note;
            else
                found->second = juce::jmin (found->second, note);
        }

    juce::MidiMessageSequence withoutBass;

    for (const auto* holder : chords)
    {
        const auto& message = holder->message;

        // Second pass: every note-on equal to its position's lowest is dropped, duplicates of that
        // pitch included, while all note-offs pass through to MidiTools::withMatchedPairs.
        if (message.isNoteOn() && lowest[truncated (message.getTimeStamp())] == message.getNoteNumber())
            continue;

        withoutBass.addEvent (message);
    }

    withoutBass = MidiTools::withMatchedPairs (std::move (withoutBass));
    return withoutBass;
}

//==============================================================================
// The actions. The interpreter runs them only while the current target has a pattern;
// each checks again (or is made by Args::action) so that a direct call without one does
// nothing.

void replaceWithPattern (PageScriptState& state, const juce::String& arguments)
{
    if (auto* p = state.pattern())
    {
        // The whole argument text serves both as the developer-map key and as the pattern string.
        writeDeveloperInfo (state, arguments);
        p->setFromPatternString (arguments);
    }
}

void replaceMultiStringSlotWithString (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() == nullptr)
        return;

    writeDeveloperInfo (state, arguments);
    // Stored as it is; replaceWithPatternFromMultiStringSection later reads sections of it by
    // name.
    state.multiStringSlot = arguments;
}

void replaceWithPatternFromMultiStringSection (PageScriptState& state, const juce::String& arguments)
{
    juce::String section;

    // Without such a section the pattern is left unchanged.
    if (auto* p = state.pattern())
        if (findSection (state.multiStringSlot, arguments.trim(), section))
            p->setFromPatternString (section);
}

void multiplyLength (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() != nullptr)
        state.target->multiplyLength (readInt (arguments));
}

void tripletize (PageScriptState& state, const juce::String&)
{
    if (state.pattern() != nullptr)
        state.target->tripletize();
}

void shiftSteps (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.shiftSteps (v.integer (0), v.notZero (1, false));
}

void setOctave (PageScriptState& state, const juce::String& arguments)
{
    if (auto* p = state.pattern())
        p->setOctShift (readInt (arguments));
}

void shiftOctave (PageScriptState& state, const juce::String& arguments)
{
    auto* p = state.pattern();
    const int n = readInt (arguments);

    // The sum is formed in int64, so a huge argument cannot overflow before the clamp to -4..4; an
    // argument of 0 leaves setOctShift uncalled.
    if (p != nullptr && n != 0)
        p->setOctShift ((int) juce::jlimit ((juce::int64) -4, (juce::int64) 4, (juce::int64) p->octShift + n));
}

void setPageCFX (PageScriptState& state, const juce::String& arguments)
{
    // Needs both a target pattern and a scratch page, since the values go to the page's
    // transformer and not the pattern's.
    if (state.pattern() != nullptr && state.page != nullptr)
        state.page->inputTransformer.setValuesFromString (arguments);
}

void setPatternCFX (PageScriptState& state, const juce::String& arguments)
{
    if (auto* p = state.pattern())
        p->inputTransformer.setValuesFromString (arguments);
}

void setPageCFXChordChangeValue (PageScriptState& state, PatternTransformer&, const Args& v)
{
    if (state.page != nullptr)
        setChordChangeValue (state.page->inputTransformer, v);
}

void setPatternCFXChordChangeValue (PageScriptState&, PatternTransformer& t, const Args& v)
{
    setChordChangeValue (t.patternModel->inputTransformer, v);
}

void setPatternNoteLength (PageScriptState& state, const juce::String& arguments)
{
    auto* p = state.pattern();

    if (p == nullptr)
        return;

    const auto value = arguments.trim();

    // Only these two names are known, mapping to 24 and 12; any other text leaves the note length
    // as it is.
    if (value == "LENGTH_SIXTEENTH")
        p->setNoteLength (24);
    else if (value == "LENGTH_THIRTYSECOND")
        p->setNoteLength (12);
}

void setRndSource (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() == nullptr)
        return;

    const auto source = arguments.trim();
    // The preset name joined with the page index: "Bass" on page 2 gives "Bass2".
    const auto nameAndPage = state.preset.name + juce::String (state.record.pageIndex);
    const int hash = state.hashCodeForChordsAndScale();
    juce::String seedText;

    if (source == "RND_NAME")
        seedText = nameAndPage;
    else if (source == "RND_CHORDS")
        seedText = hash != 0 ? juce::String (hash) : juce::String();
    else if (source == "RND_CHORDS_AND_NAME")
        seedText = hash != 0 ? nameAndPage + juce::String (hash) : juce::String();
    else
        return;

    // The result now depends on the chords (or is declared to), even without a new seed.
    state.fixedResult = false;

    // With a chord hash of 0 the chord sources give an empty text: the result still counts as not
    // fixed, but the target keeps its seed and the page random is not reseeded.
    if (seedText.isNotEmpty())
        state.target->seed = state.seedFromText (seedText);
}

void appendRandomPatternFrom (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() == nullptr)
        return;

    // The pick draws from the page random; an empty pick, from a missing or empty collection,
    // appends nothing.
    const auto pick = state.randomPickFrom (arguments.trim());

    if (pick.isNotEmpty())
        state.target->appendPatternFromString (pick);
}

void fillAreaWithRandomPatternFrom (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    const auto pick = state.randomPickFrom (v.text (0).trim());

    // The fourth argument is optional and counts as 1 when absent.
    if (pick.isNotEmpty())
        t.fillAreaWithPatternFromString (v.decimal (1), v.decimal (2), pick, v.size() > 3 ? v.integer (3) : 1, 0);
}

void pasteRandomPatternAtPosition (PageScriptState& state, PatternTransformer& t, const Args& v, bool endAtPosition)
{
    const auto pick = state.randomPickFrom (v.text (1).trim());
    // Only the main part of the picked string is pasted; its data part is stripped first.
    const auto stripped = t.patternModel->removeDataPartFromPatternStringAndReturnMainString (pick, false);
    // Stops after pasting unless a third argument is given and is something other than "1".
    const bool stopAfter = v.size() < 3 || v.text (2).trim() == "1";

    if (stripped.isNotEmpty())
        t.pastePatternDataStringAtPosition (v.integer (0), stripped, endAtPosition, stopAfter, 0);
}

void pasteRandomPatternBeforePosition (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    pasteRandomPatternAtPosition (state, t, v, true);
}

void pasteRandomPatternAfterPosition (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    pasteRandomPatternAtPosition (state, t, v, false);
}

void setPatternLength (PageScriptState& state, const juce::String& arguments)
{
    auto* p = state.pattern();
    const int n = readInt (arguments);

    // A length above maxLength is ignored rather than clamped, and a pattern whose active is 0
    // keeps its length.
    if (p != nullptr && p->active != 0 && n <= PatternModel::maxLength)
        p->setLength (n);
}

void copyPatternAreaToSlot (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    auto* p = t.patternModel;

    // The start is measured on the length, the end on the last step.
    const auto first = truncated (v.decimal (0) * p->length);
    // The start scales by the length and the end by the length minus 1, so 0 and 1 on a 16-step
    // pattern copy steps 0 to 15, all 16 steps.
    const auto last = truncated (v.decimal (1) * (p->length - 1));
    state.slots[slotIndex (v, 2)] = p->getPatternStringForArea (toInt (first), toInt (last - first + 1));
}

void pastePatternFromSlotToPosition (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    auto* p = t.patternModel;
    // The position is the fraction times the length, truncated: 0.5 on 16 steps pastes at step 8.
    p->setToPositionFromPatternString (toInt (truncated (v.decimal (1) * p->length)), state.slots[slotIndex (v, 0)], false);
}

void pitchByUsingSlotData (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The second argument counts as 1 when absent.
    t.pitchByUsingPatternDataString (state.slots[slotIndex (v, 0)], v.size() > 1 ? v.integer (1) : 1);
}

void addValueToRndSeed (PageScriptState& state, const juce::String& arguments)
{
    // Wraps around like the 32-bit seed it is.
    if (state.pattern() != nullptr)
        state.target->seed = (int) ((juce::uint32) state.target->seed + (juce::uint32) readInt (arguments));
}

void multiplyLengthUntilMinimumLength (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() != nullptr)
        state.target->multiplyLengthUntilMinimumLength (readInt (arguments));
}

void multiplyLengthUntilLength (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() != nullptr)
        state.target->multiplyLengthUntilLength (readInt (arguments));
}

void stretchPatternByFactor (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() != nullptr)
        state.target->stretchPatternByFactor (readInt (arguments));
}

void shrinkPatternByFactor (PageScriptState& state, const juce::String& arguments)
{
    if (state.pattern() != nullptr)
        state.target->shrinkPatternByFactor (readInt (arguments));
}

// "noOperation" and "debug" are names a script may use; they change nothing.
void doNothing (PageScriptState&, const juce::String&) {}

void copyPatternToSlot (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The whole pattern, from step 0 over its full length, goes into the slot.
    state.slots[slotIndex (v, 0)] = t.patternModel->getPatternStringForArea (0, t.patternModel->length);
}

void appendToDebugDisplay (PageScriptState& state, PatternTransformer&, const Args& v)
{
    const auto text = v.text (0).trim();
    auto info = state.preset.getVariableFromScript (developerInfoKey, {});

    if (text == "txtClear")
    {
        // "txtClear", compared after trimming, empties the display.
        info = {};
    }
    else
    {
        const auto separator = juce::String (info.isNotEmpty() ? " ~ " : "");

        // Checked before appending, so a text that would pass maxTextLength stops the run and
        // leaves the display as it was.
        if (info.length() + separator.length() + text.length() > PageScriptState::maxTextLength)
        {
            state.stop ("the debug display would be longer than " + juce::String (PageScriptState::maxTextLength)
                        + " characters");
            return;
        }

        info << separator << text;
    }

    state.preset.variablesFromScript.set (developerInfoKey, info);
}

void pastePatternFromSlot (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    const auto& slot = state.slots[slotIndex (v, 0)];

    // A non-zero second argument overwrites only some aspects of the steps from the slot;
    // otherwise the slot replaces the whole pattern.
    if (v.notZero (1, false))
        t.patternModel->overwriteStepsWithCertainAspectsOfAnotherPatternString (slot, true, false);
    else
        t.patternModel->setFromPatternString (slot);
}

// A statistic of the render's chords into a tmp var, straight from the chord notes: no
// preset is rendered and no page of the model is touched.
void getChordsStatistic (PageScriptState& state, PatternTransformer&, const Args& v)
{
    const auto variable = v.text (0).trim();
    const auto chords = chordsForStatistic (state, v.text (1).trim());
    const auto value = juce::String ((int) MidiTools::getChordProgressionStatistic (chords, v.text (2).trim()));

    for (int i = 0; i < (int) state.tmpVars.size(); ++i)
        if (variable.contains (juce::String ("Var") + (char) ('A' + i)))
        {
            state.tmpVars[(size_t) i] = value;
            break;
        }

    state.fixedResult = false;
}

// The table findStructureAction searches by name; noOperation and debug both map to doNothing.
const Args::NamedAction structureActions[] = {
    { "replaceWithPattern", replaceWithPattern },
    { "replaceMultiStringSlotWithString", replaceMultiStringSlotWithString },
    { "replaceWithPatternFromMultiStringSection", replaceWithPatternFromMultiStringSection },
    { "multiplyLength", multiplyLength },
    { "tripletize", tripletize },
    { "shiftSteps", &Args::action<shiftSteps, false, 1> },
    { "setOctave", setOctave },
    { "shiftOctave", shiftOctave },
    { "setPageCFX", setPageCFX },
    { "setPatternCFX", setPatternCFX },
    { "setPageCFXChordChangeValue", &Args::action<setPageCFXChordChangeValue, false, 1> },
    { "setPatternCFXChordChangeValue", &Args::action<setPatternCFXChordChangeValue, false, 1> },
    { "setPatternNoteLength", setPatternNoteLength },
    { "setRndSource", setRndSource },
    { "appendRandomPatternFrom", appendRandomPatternFrom },
    { "fillAreaWithRandomPatternFrom", &Args::action<fillAreaWithRandomPatternFrom, false, 3> },
    { "pasteRandomPatternBeforePosition", &Args::action<pasteRandomPatternBeforePosition, false, 2> },
    { "pasteRandomPatternAfterPosition", &Args::action<pasteRandomPatternAfterPosition, false, 2> },
    { "setPatternLength", setPatternLength },
    { "copyPatternAreaToSlot", &Args::action<copyPatternAreaToSlot, false, 3, 3> },
    { "pastePatternFromSlotToPosition", &Args::action<pastePatternFromSlotToPosition, false, 2, 2> },
    { "pitchByUsingSlotData", &Args::action<pitchByUsingSlotData, false, 1> },
    { "addValueToRndSeed", addValueToRndSeed },
    { "multiplyLengthUntilMinimumLength", multiplyLengthUntilMinimumLength },
    { "multiplyLengthUntilLength", multiplyLengthUntilLength },
    { "stretchPatternByFactor", stretchPatternByFactor },
    { "shrinkPatternByFactor", shrinkPatternByFactor },
    { "noOperation", doNothing },
    { "copyPatternToSlot", &Args::action<copyPatternToSlot, false, 1, 1> },
    { "appendToDebugDisplay", &Args::action<appendToDebugDisplay, false, 1, 1> },
    { "debug", doNothing },
    { "pastePatternFromSlot", &Args::action<pastePatternFromSlot, false, 1> },
    { "getChordsStatistic", &Args::action<getChordsStatistic, false, 3> },
};
} // namespace

PageScriptActions::Action PageScriptActions::findStructureAction (const juce::String& name)
{
    return Args::find (structureActions, name);
}

juce::StringArray PageScriptActions::values (const juce::String& arguments, bool quotes)
{
    return StringTools::getStringArrayFromString (arguments, ",", quotes);
}
