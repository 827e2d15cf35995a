#pragma once

#include <juce_core/juce_core.h>

// One subcommand of the tonalyx tool. The tool reads the arguments first (parse), then
// sets up the home folder and the framework, then runs it on the main thread, which is
// the message thread. Results go to stdout; a failure prints the reason on stderr and
// returns non-zero.
class Subcommand
{
public:
    virtual ~Subcommand() = default;

    // The options after the subcommand's name, without --home and --help. Returns an
    // error text, empty when they are usable.
    virtual juce::String parse (const juce::StringArray& args) = 0;

    // The exit status.
    virtual int run() = 0;
};
