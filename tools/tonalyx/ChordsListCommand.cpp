#include "ChordsListCommand.h"

// Still to come.
juce::String ChordsListCommand::parse (const juce::StringArray&) { return "not available yet"; }
int ChordsListCommand::run() { return 2; }
