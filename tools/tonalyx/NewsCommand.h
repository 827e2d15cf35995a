#pragma once

#include "Subcommand.h"

// `tonalyx news`: makes an instance in the home folder and one pass of its news service
// against a server of the caller's. Prints whether the service may ask the server, one
// line per request with its status, one per file the pass wrote and the message it
// announced.
class NewsCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::String base;
    bool dev = false;
    juce::int64 now = 0;      // 0: the clock's time
};
