#include "generator/PageScriptActions.h"

#include "tools/StringTools.h"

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
