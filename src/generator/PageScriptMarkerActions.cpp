#include "generator/PageScriptActions.h"

PageScriptActions::Action PageScriptActions::findMarkerAction (const juce::String&)
{
    return nullptr;
}
