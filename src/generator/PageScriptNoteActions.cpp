// The page-script actions on notes, velocity, length and curves. Each reads its values
// and hands them to one operation of the current target; a wrong number of values does
// nothing.

#include "generator/PageScriptActions.h"
#include "generator/PageScriptArguments.h"
#include "generator/PageScriptState.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"
#include "tools/LeadingNumbers.h"
#include "tools/StringTools.h"

#include <cmath>

namespace
{
using Args = PageScriptArguments;

//==============================================================================
// Stops, velocity and length

void removeStopSymbols (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.removeStopSymbols (v.decimal (0), v.decimal (1));
}

void removeVelocityChanges (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.removeVelocityChanges (v.decimal (0), v.decimal (1));
}

void multiplyVelocity (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.multiplyVelocity (v.decimal (0), v.decimal (1), v.decimal (2));
}

void setMaximumNoteLength (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The fourth argument is fixed at 1 and never read from the script, and the registration
    // demands exactly three values, so a fourth value can't change it.
    t.setMaximumNoteLength (v.decimal (0), v.decimal (1), v.integer (2), 1);
}

void setMinimumNoteLength (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // As in setMaximumNoteLength, the trailing 1 is fixed and a script can't reach it.
    t.setMinimumNoteLength (v.decimal (0), v.decimal (1), v.integer (2), 1);
}

void randomizeNoteLength (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.randomizeNoteLength (v.decimal (0), v.decimal (1), v.integer (2), v.integer (3));
}

void setLongNoteToCloseNoteValue (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.setLongNoteToCloseNoteValue (v.decimal (0), v.decimal (1), v.integer (2), v.integerList (3));
}

void randomizeVelocity (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.randomizeVelocity (v.decimal (0), v.decimal (1), v.decimal (2), v.integer (3));
}

void randomizeStrum (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The fifth value goes through isOne with false as its fallback, unlike the notZero flags used
    // elsewhere in this file.
    t.randomizeStrum (v.decimal (0), v.decimal (1), v.integer (2), v.integer (3), v.isOne (4, false));
}

void velocityRange (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.velocityRange (v.decimal (0), v.decimal (1), v.decimal (2), v.decimal (3));
}

//==============================================================================
// Adding, removing and clearing notes

void dontUseSameTriggerTwice (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.dontUseSameTriggerTwice (v.decimal (0), v.decimal (1), v.integer (2));
}

void reduceToMaximumAmountOfNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The fourth value is optional, and notZero is given true as its fallback.
    t.reduceToMaximumAmountOfNotes (v.decimal (0), v.decimal (1), v.integer (2), v.notZero (3, true));
}

// int (notes x fraction), at least 1 unless negative; 1 for fewer than two notes.
int relativeCount (int numNotes, double fraction)
{
    // With zero or one note, the result is 1 whatever the fraction, even a negative one.
    if (numNotes < 2)
        return 1;

    // The count is the product before truncation. For example, 10 notes times 0.25 gives 2.5,
    // which the cast turns into 2.
    const double count = (double) numNotes * fraction;
    int n = 0;

    // A NaN product skips the cast and leaves n at 0, which becomes 1. Any other value is clamped
    // into int range first, because converting an out-of-range double (or infinity) to int is
    // undefined behaviour.
    if (! std::isnan (count))
        n = (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), count);

    // A count that truncates to zero is raised to 1: 3 notes times 0.2 is 0.6, which casts to 0
    // and returns 1. Negative counts pass through, so -0.5 with 10 notes gives -5.
    return n == 0 ? 1 : n;
}

void reduceToRelativeMaximumAmountOfNotes (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The fraction comes from the third value. The note count is taken from the state's pattern
    // before any reduction.
    const int count = relativeCount (state.pattern()->getAmountOfNotes (0.0), v.decimal (2));
    // The relative count takes the place of the absolute maximum that reduceToMaximumAmountOfNotes
    // reads as its third value. The area values and the flag are read in the same positions as
    // there.
    t.reduceToMaximumAmountOfNotes (v.decimal (0), v.decimal (1), count, v.notZero (3, true));
}

void clearArea (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.clearArea (v.decimal (0), v.decimal (1), v.integer (2));
}

void keepOnlyArea (PageScriptState&, PatternTransformer& t, const Args& v)
{
    const double a = v.decimal (0), b = v.decimal (1);
    const int mode = v.integer (2);

    // Clearing before a is skipped when a is exactly 0, since there is nothing ahead of the area
    // to remove.
    if (a != 0.0)
        t.clearArea (0.0, a, mode);

    // The second clear starts 0.01 past b, so it does not begin exactly at b. For example, a =
    // 0.25 and b = 0.5 clear 0 to 0.25 and 0.51 to 1.0, and b = 1.0 skips this clear.
    if (b != 1.0)
        t.clearArea (b + 0.01, 1.0, mode);
}

void invertPattern (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.invertPattern (v.decimal (0), v.decimal (1));
}

void removeSomeNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.removeSomeNotes (v.decimal (0), v.decimal (1), v.decimal (2), v.notZero (3, true), v.notZero (4, true));
}

void addSomeNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The velocities count only as a pair.
    const bool velocities = v.size() >= 8;
    // With seven values the seventh is ignored and both velocities stay at 1.0, because only eight
    // or more values turn the pair on.
    t.addSomeNotes (v.decimal (0), v.decimal (1), v.integer (2), v.integer (3), v.integer (4), v.isOne (5, false),
                    velocities ? v.decimal (6) : 1.0, velocities ? v.decimal (7) : 1.0);
}

void makeFirstStepStopIfNeeded (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.makeFirstStepStopIfNeeded (v.decimal (0), v.decimal (1));
}

//==============================================================================
// Note values

void pitchNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.pitchNotes (v.decimal (0), v.decimal (1), v.integer (2));
}

void transformScaleTriggersFromScaleAtoB (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.transformScaleTriggersFromScaleAtoB (v.text (0), v.text (1), v.integer (2));
}

void changeNotesViaPitchStrings (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The third value names a pattern list resolved through the state. The sixth value falls back
    // to 1000 when absent, and values seven to eleven each have their own isOne fallback.
    t.changeNotesViaPitchStrings (v.decimal (0), v.decimal (1), Args::patternList (state, v.text (2)),
                                  v.isOne (3, false), v.isOne (4, true), v.size() > 5 ? v.integer (5) : 1000,
                                  v.isOne (6, true), v.isOne (7, false), v.isOne (8, true), v.isOne (9, false),
                                  v.isOne (10, true));
}

void resetNoteValues (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.resetNoteValues (v.decimal (0), v.decimal (1), v.notZero (2, true));
}

void makeFirstNoteZero (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.makeFirstNoteZero (v.decimal (0), v.decimal (1));
}

void changeSomeNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The sixth value is optional and has its quotes stripped, and "none" is passed when it is
    // missing.
    t.changeSomeNotes (v.decimal (0), v.decimal (1), v.decimal (2), v.integer (3), v.notZero (4, false),
                       v.size() > 5 ? v.withoutQuotes (5) : juce::String ("none"));
}

void changeSomeNotesViaNoteString (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The note string is trimmed after its quotes are removed, so spaces inside the quotes are
    // dropped too.
    t.changeSomeNotesViaNoteString (v.decimal (0), v.decimal (1), v.decimal (2), v.withoutQuotes (3).trim());
}

// The walk words, replaced in this order (a number may stand instead).
juce::String withWalkNumbers (juce::String mode)
{
    // Each word becomes a plain digit. Since no replacement contains letters, a later word can
    // never match inside an earlier replacement.
    static const std::pair<const char*, const char*> words[] = {
        { "UP_FROM_START", "0" }, { "UP_TO_END", "1" }, { "DOWN_FROM_START", "2" }, { "DOWN_FROM_ZERO", "9" },
        { "DOWN_TO_END", "3" }, { "UP_FROM_ZERO", "4" }, { "DOWN_TO_ZERO", "5" }, { "INCREASING_ADD", "6" },
        { "DECREASING_SUB", "7" }, { "NOTEWALK_NOTHING", "8" }
    };

    // Every occurrence of every word is replaced. A text that is already a number, such as "3",
    // passes through unchanged, and "DOWN_TO_ZERO" becomes "5".
    for (const auto& [word, number] : words)
        mode = StringTools::replaceAll (mode, word, number);

    return mode;
}

void noteWalkAtEnd (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // Only the leading number of the rewritten text becomes the mode, so "UP_TO_END" is read as 1.
    const int mode = LeadingNumbers::readInt (withWalkNumbers (v.text (3)));
    t.noteWalkAtEnd (v.decimal (0), v.decimal (1), v.integer (2), mode, v.withoutQuotes (4).trim());
}

void scramblePattern (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.scramblePattern (v.text (0).trim(), v.integer (1));
}

//==============================================================================
// Curves

// The points of a random entry of the named collection: the text after the entry's last
// "]]". None when the collection is missing or empty, so that the curve is left undone
// rather than drawn through the action's own values.
juce::Array<double> pointsFromCollection (PageScriptState& state, const juce::String& name)
{
    // The collection name is trimmed before the random pick, so spaces around it in the script do
    // not change which collection is used.
    auto entry = state.randomPickFrom (name.trim());

    // Only the part after the last "]]" is kept, so an entry "a]]b]]c" yields "c". An entry
    // without "]]" is used whole.
    if (entry.contains ("]]"))
        entry = entry.fromLastOccurrenceOf ("]]", false, false);

    // An empty entry, whether picked or returned for a missing collection, yields no points rather
    // than an attempt to parse empty text.
    if (entry.isEmpty())
        return {};

    return Args::decimalList (entry);
}

void pitchCurveWith (PatternTransformer& t, const Args& v, const juce::Array<double>& points)
{
    // Fewer than two points means nothing is drawn and no error is raised, which also covers an
    // empty collection.
    if (points.size() >= 2)
        t.pitchCurve (v.decimal (0), v.decimal (1), v.integer (2), v.integer (3), points);
}

void velocityCurveWith (PatternTransformer& t, const Args& v, const juce::Array<double>& points)
{
    // The velocity curve reads four decimals and two integers before its points, so its points
    // start two positions later than the pitch curve's.
    if (points.size() >= 2)
        t.velocityCurve (v.decimal (0), v.decimal (1), v.decimal (2), v.decimal (3), v.integer (4), v.integer (5), points);
}

void pitchCurve (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // Every value from the fifth onward becomes a curve point. With exactly the five values
    // required, there is one point and the curve is skipped.
    pitchCurveWith (t, v, v.decimalsFrom (4));
}

void pitchCurveFromCollection (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The fifth value here is a collection name instead of the first point, and the points come
    // from a random entry of that collection.
    pitchCurveWith (t, v, pointsFromCollection (state, v.text (4)));
}

void velocityCurve (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The points start at the seventh value. The table requires only five values, so with fewer
    // than eight values the curve is skipped by the two-point check.
    velocityCurveWith (t, v, v.decimalsFrom (6));
}

void velocityCurveFromCollection (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The seventh value names the collection, in the same place where velocityCurve's points
    // begin.
    velocityCurveWith (t, v, pointsFromCollection (state, v.text (6)));
}

//==============================================================================
const Args::NamedAction noteActions[] = {
    { "removeStopSymbols", &Args::action<removeStopSymbols, false, 2, 2> },
    { "removeVelocityChanges", &Args::action<removeVelocityChanges, false, 2, 2> },
    { "multiplyVelocity", &Args::action<multiplyVelocity, false, 3, 3> },
    { "setMaximumNoteLength", &Args::action<setMaximumNoteLength, false, 3, 3> },
    { "setMinimumNoteLength", &Args::action<setMinimumNoteLength, false, 3, 3> },
    { "randomizeNoteLength", &Args::action<randomizeNoteLength, false, 4, 4> },
    { "setLongNoteToCloseNoteValue", &Args::action<setLongNoteToCloseNoteValue, false, 4, 4> },
    { "randomizeVelocity", &Args::action<randomizeVelocity, false, 3> },
    { "randomizeStrum", &Args::action<randomizeStrum, false, 4> },
    { "dontUseSameTriggerTwice", &Args::action<dontUseSameTriggerTwice, false, 2> },
    { "reduceToMaximumAmountOfNotes", &Args::action<reduceToMaximumAmountOfNotes, false, 3> },
    { "reduceToRelativeMaximumAmountOfNotes", &Args::action<reduceToRelativeMaximumAmountOfNotes, false, 3> },
    { "clearArea", &Args::action<clearArea, false, 3, 3> },
    { "keepOnlyArea", &Args::action<keepOnlyArea, false, 3, 3> },
    { "invertPattern", &Args::action<invertPattern, false, 2, 2> },
    { "pitchNotes", &Args::action<pitchNotes, false, 3> },
    { "transformScaleTriggersFromScaleAtoB", &Args::action<transformScaleTriggersFromScaleAtoB, true, 2> },
    { "changeNotesViaPitchStrings", &Args::action<changeNotesViaPitchStrings, true, 3> },
    { "pitchCurve", &Args::action<pitchCurve, false, 5> },
    { "pitchCurveFromCollection", &Args::action<pitchCurveFromCollection, false, 5> },
    { "velocityRange", &Args::action<velocityRange, false, 4> },
    { "scramblePattern", &Args::action<scramblePattern, false, 2> },
    { "velocityCurve", &Args::action<velocityCurve, false, 5> },
    { "velocityCurveFromCollection", &Args::action<velocityCurveFromCollection, false, 5> },
    { "noteWalkAtEnd", &Args::action<noteWalkAtEnd, false, 4> },
    { "changeSomeNotes", &Args::action<changeSomeNotes, true, 5> },
    { "changeSomeNotesViaNoteString", &Args::action<changeSomeNotesViaNoteString, true, 4> },
    { "removeSomeNotes", &Args::action<removeSomeNotes, false, 3> },
    { "addSomeNotes", &Args::action<addSomeNotes, true, 6> },
    { "resetNoteValues", &Args::action<resetNoteValues, false, 2> },
    { "makeFirstNoteZero", &Args::action<makeFirstNoteZero, false, 2, 2> },
    { "makeFirstStepStopIfNeeded", &Args::action<makeFirstStepStopIfNeeded, false, 2, 2> }
};
}

PageScriptActions::Action PageScriptActions::findNoteAction (const juce::String& name)
{
    // Only note actions are searched here, and marker names are looked up separately by
    // findMarkerAction.
    return Args::find (noteActions, name);
}
