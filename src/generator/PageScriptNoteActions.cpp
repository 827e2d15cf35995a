#include "generator/PageScriptActions.h"

PageScriptActions::Action PageScriptActions::findNoteAction (const juce::String&)
{
    return nullptr;
}
