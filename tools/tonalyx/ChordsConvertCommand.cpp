#include "ChordsConvertCommand.h"

// Still to come.
juce::String ChordsConvertCommand::parse (const juce::StringArray&) { return "not available yet"; }
int ChordsConvertCommand::run() { return 2; }
