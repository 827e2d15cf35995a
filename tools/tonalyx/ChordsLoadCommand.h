#pragma once

#include "Subcommand.h"

// `tonalyx chords load TEXT-FILE`: loads a chord progression from the text a user would
// paste (a "cps1" data string, or the bare text form) and prints it as `chords tidy`
// does. A text that gives no progression prints why and returns 1.
class ChordsLoadCommand : public Subcommand
{
public:
    static juce::String usage();

    // The text form of the progression in a file holding a "cps1" data string or the bare
    // text form; empty with error set when it holds neither.
    static juce::String readProgressionText (const juce::File& file, juce::String& error);

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File source;
};
