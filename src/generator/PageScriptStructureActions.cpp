#include "generator/PageScriptActions.h"

PageScriptActions::Action PageScriptActions::findStructureAction (const juce::String&)
{
    return nullptr;
}

juce::StringArray PageScriptActions::values (const juce::String& arguments, bool)
{
    return juce::StringArray::fromTokens (arguments, ",", {});
}
