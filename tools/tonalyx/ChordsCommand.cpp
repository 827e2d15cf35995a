/*
 * Dispatches `tonalyx chords` to one sub-command chosen by its first argument, through a fixed
 * table of names, usage texts and factories. parse makes the matching sub-command and hands it the
 * remaining arguments; run then runs it, so parse must be called first.
 */
#include "ChordsCommand.h"

#include <functional>

#include "ChordsCodesCommand.h"
#include "ChordsConvertCommand.h"
#include "ChordsFactoryCommand.h"
#include "ChordsGenerateCommand.h"
#include "ChordsListCommand.h"
#include "ChordsLoadCommand.h"
#include "ChordsRhythmCommand.h"
#include "ChordsTidyCommand.h"

namespace
{
// One table row: the word that selects the sub-command, its usage text and a factory for a fresh
// instance.
struct Entry
{
    const char* name;
    std::function<juce::String()> usage;
    std::function<std::unique_ptr<Subcommand>()> make;
};

// The order of this table is the order of the combined usage text and the order in which names are
// matched.
const Entry entries[] = {
    { "generate", [] { return ChordsGenerateCommand::usage(); }, [] { return std::make_unique<ChordsGenerateCommand>(); } },
    { "rhythm", [] { return ChordsRhythmCommand::usage(); }, [] { return std::make_unique<ChordsRhythmCommand>(); } },
    { "list", [] { return ChordsListCommand::usage(); }, [] { return std::make_unique<ChordsListCommand>(); } },
    { "codes", [] { return ChordsCodesCommand::usage(); }, [] { return std::make_unique<ChordsCodesCommand>(); } },
    { "convert", [] { return ChordsConvertCommand::usage(); }, [] { return std::make_unique<ChordsConvertCommand>(); } },
    { "factory", [] { return ChordsFactoryCommand::usage(); }, [] { return std::make_unique<ChordsFactoryCommand>(); } },
    { "tidy", [] { return ChordsTidyCommand::usage(); }, [] { return std::make_unique<ChordsTidyCommand>(); } },
    { "load", [] { return ChordsLoadCommand::usage(); }, [] { return std::make_unique<ChordsLoadCommand>(); } },
};
}

juce::String ChordsCommand::usage()
{
    juce::String text;

    for (const auto& entry : entries)
        text << entry.usage() << "\n";

    // trimEnd drops the newline after the last usage block.
    return text.trimEnd();
}

juce::String ChordsCommand::parse (const juce::StringArray& args)
{
    for (const auto& entry : entries)
    {
        // With no arguments, args[0] is an empty string, so no entry matches and the error below
        // reports a missing sub-command.
        if (args[0] == entry.name)
        {
            chosen = entry.make();
            juce::StringArray rest (args);
            rest.remove (0);
            // The chosen sub-command parses everything after its name, and its error, if any,
            // becomes this command's error.
            return chosen->parse (rest);
        }
    }

    return "unknown or missing sub-command: " + args[0] + "\n" + usage();
}

int ChordsCommand::run()
{
    // Returns 2 when parse matched no sub-command.
    return chosen != nullptr ? chosen->run() : 2;
}
