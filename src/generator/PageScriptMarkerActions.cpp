// The page-script actions on markers: setting markers on notes and then removing,
// keeping, re-pitching, replacing or copying the marked notes. All split their values
// with quotes; too few values do nothing.

#include "generator/PageScriptActions.h"
#include "generator/PageScriptArguments.h"
#include "generator/PageScriptState.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"

namespace
{
using Args = PageScriptArguments;

void noteValueToMarker (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The first two values are read as decimals and passed on in the order given, with nothing
    // clamped or checked here, so any range rules belong to PatternTransformer.
    t.noteValueToMarker (v.decimal (0), v.decimal (1));
}

void setRndNoteMarkers (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.setRndNoteMarkers (v.decimal (0), v.decimal (1), v.integer (2), v.integer (3), v.decimal (4), v.notZero (5, true));
}

void markNotesAtSpecialPositions (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // The fifth value is optional and counted by position: with four values the last argument is
    // 1, and with five values it is the fifth value read as an integer.
    t.markNotesAtSpecialPositions (v.decimal (0), v.decimal (1), v.integer (2), v.integer (3),
                                   v.size() > 4 ? v.integer (4) : 1);
}

void resetMarkers (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.resetMarkers (v.decimal (0), v.decimal (1));
}

void removeMarkedNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.removeMarkedNotes (v.integer (0));
}

void keepOnlyMarkedNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.keepOnlyMarkedNotes (v.integer (0));
}

void workOnMarkedTriggerBlocks (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.workOnMarkedTriggerBlocks (v.integer (0));
}

void rndPitchMarkedNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.rndPitchMarkedNotes (v.integer (0), v.textList (1), v.notZero (2, false));
}

void copyOnlyMarkedStepsToSlot (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The slot index is the second value, clamped into the slots that exist. For example, with
    // four slots a value of 7 becomes 3 and -2 becomes 0, so a script can't write past the end of
    // state.slots.
    const int slot = juce::jlimit (0, (int) state.slots.size() - 1, v.integer (1));
    // The first value is read as a list of integers, and the slot's previous string is replaced,
    // not added to. A later action that reads slots sees this pattern string.
    state.slots[(size_t) slot] = t.patternModel->getPatternStringForMarkedSteps (v.integerList (0));
}

void makeOneMarkedNoteThePeakIfNeeded (PageScriptState&, PatternTransformer& t, const Args& v)
{
    // Both trailing values are optional. A script giving only "2" calls the transformer with (2,
    // 1, 4), and one giving "2,3" calls it with (2, 3, 4).
    t.makeOneMarkedNoteThePeakIfNeeded (v.integer (0), v.size() > 1 ? v.integer (1) : 1, v.size() > 2 ? v.integer (2) : 4);
}

void walkOnMarkedNotes (PageScriptState&, PatternTransformer& t, const Args& v)
{
    t.walkOnMarkedNotes (v.integer (0), v.integer (1), v.integer (2), v.integer (3));
}

void rndReplaceMarkedNotesWithPattern (PageScriptState& state, PatternTransformer& t, const Args& v)
{
    // The second value is a name resolved through the state into a list of patterns. Each of the
    // three trailing flags has its own fallback passed to notZero.
    t.rndReplaceMarkedNotesWithPattern (v.integer (0), Args::patternList (state, v.text (1)),
                                        v.notZero (2, false), v.notZero (3, true), v.notZero (4, true));
}

// The script name must match a key here exactly, since Args::find searches this table by the name
// string.
const Args::NamedAction markerActions[] = {
    { "noteValueToMarker", &Args::action<noteValueToMarker, true, 2> },
    { "setRndNoteMarkers", &Args::action<setRndNoteMarkers, true, 4> },
    { "markNotesAtSpecialPositions", &Args::action<markNotesAtSpecialPositions, true, 2> },
    { "resetMarkers", &Args::action<resetMarkers, true, 2> },
    { "removeMarkedNotes", &Args::action<removeMarkedNotes, true, 1> },
    { "keepOnlyMarkedNotes", &Args::action<keepOnlyMarkedNotes, true, 1> },
    { "workOnMarkedTriggerBlocks", &Args::action<workOnMarkedTriggerBlocks, true, 0> },
    { "rndPitchMarkedNotes", &Args::action<rndPitchMarkedNotes, true, 2> },
    { "copyOnlyMarkedStepsToSlot", &Args::action<copyOnlyMarkedStepsToSlot, true, 2> },
    { "makeOneMarkedNoteThePeakIfNeeded", &Args::action<makeOneMarkedNoteThePeakIfNeeded, true, 1> },
    { "walkOnMarkedNotes", &Args::action<walkOnMarkedNotes, true, 1> },
    { "rndReplaceMarkedNotesWithPattern", &Args::action<rndReplaceMarkedNotesWithPattern, true, 2> }
};
}

PageScriptActions::Action PageScriptActions::findMarkerAction (const juce::String& name)
{
    // Only marker names are found here. Note actions are searched separately by findNoteAction, so
    // a name missing from this table is not looked for in the note table by this function.
    return Args::find (markerActions, name);
}
