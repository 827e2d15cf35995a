#pragma once

#include "Subcommand.h"

// `tonalyx script`: runs one page text as the generator does before a render: a page file
// read into a scratch page, whose page data string comes before the script's text, run
// by the page-script interpreter for a preset of the given name and page index, over a
// render of the given length and the chord changes of a chord progression. Prints every
// active pattern of the resulting page, the page's settings and the page record's fields.
class ScriptCommand : public Subcommand
{
public:
    static juce::String usage();

    juce::String parse (const juce::StringArray& args) override;
    int run() override;

private:
    juce::File pageFile, scriptFile, chordsFile;
    juce::String name;
    int index = 0;
    bool hasLength = false;
    int length = 0;
    int hash = 0;
};
