#include "ChordsCodesCommand.h"

// Still to come.
juce::String ChordsCodesCommand::parse (const juce::StringArray&) { return "not available yet"; }
int ChordsCodesCommand::run() { return 2; }
