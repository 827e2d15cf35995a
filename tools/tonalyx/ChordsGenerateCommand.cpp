#include "ChordsGenerateCommand.h"

// Still to come.
juce::String ChordsGenerateCommand::parse (const juce::StringArray&) { return "not available yet"; }
int ChordsGenerateCommand::run() { return 2; }
