#pragma once
#include <juce_core/juce_core.h>

namespace testenv
{
// Points HOME at a new, empty folder of this process and recomputes the plug-in's
// static folders from it.
void useFreshHomeFolder();

// The home folder that useFreshHomeFolder made.
juce::File homeFolder();

// Folder of test data files shipped in tests/data.
juce::File dataFolder();

// What the test program sets up before its tests: the views in the view tests (the
// editor and the framework's dialogs), nothing in the engine's.
void prepareProgram();
}
