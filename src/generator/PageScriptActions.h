#pragma once

#include <juce_core/juce_core.h>

struct PageScriptState;

// The actions a page-script statement can name. Each runs on the state's current target
// (the interpreter only calls one while a target with a pattern exists). Three groups,
// each in its own source file: pattern structure, slots, collections and page settings;
// notes, velocity, length and curves; markers.
class PageScriptActions
{
public:
    using Action = void (*) (PageScriptState& state, const juce::String& arguments);

    // Runs the named action; false when no action has that name.
    static bool run (PageScriptState& state, const juce::String& name, const juce::String& arguments);

    static Action findStructureAction (const juce::String& name);
    static Action findNoteAction (const juce::String& name);
    static Action findMarkerAction (const juce::String& name);

    // The argument text split at "," (a stretch in double quotes is one value when
    // quotes is set); a last value that is empty after trimming is dropped.
    static juce::StringArray values (const juce::String& arguments, bool quotes = false);
};
