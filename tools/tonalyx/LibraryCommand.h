#pragma once

#include "Subcommand.h"
#include "tools/RunFiles.h"

// `tonalyx library build`: makes the generator's embedded collection text from the
// library sources (see LibraryText) and writes it, or with --check compares it with the
// file that is there.
class LibraryCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File source, out;
    RunFiles files;
    bool check = false;
};
