#pragma once

#include <juce_core/juce_core.h>

struct PageScriptState;

// The page-script language: lines, SelectJustOne blocks, conditions, line settings,
// statements, placeholders, targets, tmp vars and chord-change events. Actions are
// looked up in PageScriptActions.
class PageScriptInterpreter
{
public:
    // Runs the whole script of the state's record (the scratch page is already loaded).
    static void runScript (PageScriptState& state, const juce::String& script);
    static void runLine (PageScriptState& state, const juce::String& line);
    static void runStatement (PageScriptState& state, const juce::String& statement);
};
