/*
 * Lists the shipped algorithms. parse accepts no arguments; run registers them into a fresh
 * generator and prints the listed names, one per line.
 */
#include "ChordsListCommand.h"

#include <iostream>

#include "ShippedChordAlgorithms.h"

juce::String ChordsListCommand::parse (const juce::StringArray& args)
{
    // The first unexpected argument is named in the error.
    return args.isEmpty() ? juce::String() : "unexpected argument: " + args[0];
}

int ChordsListCommand::run()
{
    ChordProgressionGenerator generator;
    ShippedChordAlgorithms::registerAll (generator);

    for (const auto& name : ShippedChordAlgorithms::listedNames (generator))
        std::cout << name << "\n";

    std::cout.flush();
    return 0;
}
