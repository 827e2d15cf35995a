/*
 * Tries the structure, note and marker tables in that order; the first table that knows the name
 * runs the action.
 */
#include "generator/PageScriptActions.h"

bool PageScriptActions::run (PageScriptState& state, const juce::String& name, const juce::String& arguments)
{
    for (auto find : { &findStructureAction, &findNoteAction, &findMarkerAction })
        if (auto action = find (name))
        {
            action (state, arguments);
            return true;
        }

    return false;
}
