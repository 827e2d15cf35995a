#include "ChordsRhythmCommand.h"

// Still to come.
juce::String ChordsRhythmCommand::parse (const juce::StringArray&) { return "not available yet"; }
int ChordsRhythmCommand::run() { return 2; }
