/*
 * Implements the codes check. parse accepts only the bare flag --check and requires it; run prints
 * each fault found in the shipped degree code lists, then the sizes of the three lists and a
 * verdict.
 */
#include "ChordsCodesCommand.h"

#include <iostream>

#include "ToolArguments.h"
#include "chords/ChordDegreeCodes.h"

juce::String ChordsCodesCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    if (auto error = arguments.parse (args, { { "--check", false } }); error.isNotEmpty())
        return error;

    // Parsing succeeds only when --check is present.
    return arguments.has ("--check") ? juce::String() : juce::String ("--check is required");
}

int ChordsCodesCommand::run()
{
    const auto faults = ChordDegreeCodes::findFaultsInShippedLists();

    for (const auto& fault : faults)
        std::cout << "fault: " << fault << "\n";

    std::cout << "rootStartCodes: " << ChordDegreeCodes::rootStartCodes().size() << "\n"
              << "rootEndCodes: " << ChordDegreeCodes::rootEndCodes().size() << "\n"
              << "freeCodes: " << ChordDegreeCodes::freeCodes().size() << "\n"
              << (faults.isEmpty() ? "ok" : "failed") << std::endl;

    // The exit status is 0 only when no fault was found.
    return faults.isEmpty() ? 0 : 1;
}
