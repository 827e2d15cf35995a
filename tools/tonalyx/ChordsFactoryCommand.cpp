/*
 * Builds the factory chord progressions from a source text into three subfolders of a new or empty
 * output folder. run first refuses an existing file or a non-empty folder. It then reads the
 * source entries and builds them only if the read succeeded. Each entry's installed path is
 * printed only after the whole build has succeeded.
 */
#include "ChordsFactoryCommand.h"

#include <iostream>

#include "ToolArguments.h"
#include "chords/FactoryChordSources.h"

juce::String ChordsFactoryCommand::usage()
{
    return "usage: tonalyx chords factory SOURCES.txt OUTDIR\n"
           "\n"
           "Makes the factory chord progressions that SOURCES.txt describes: their MIDI files in\n"
           "OUTDIR/sources, the converter's output in OUTDIR/work and the \".cps\" files to install\n"
           "in OUTDIR/chord progressions. OUTDIR must be new or empty; a run that fails or is\n"
           "stopped removes the files and folders it made. Prints one \"installed: PATH\" line per\n"
           "progression.";
}

juce::String ChordsFactoryCommand::parse (const juce::StringArray& args)
{
    if (args.size() != 2 || args[0].startsWith ("--") || args[1].startsWith ("--"))
        return "expected a source text and an output folder";

    if (auto error = ToolArguments::checkPaths (args); error.isNotEmpty())
        return error;

    sources = ToolArguments::fileArgument (args[0]);
    outputFolder = ToolArguments::fileArgument (args[1]);
    return {};
}

int ChordsFactoryCommand::run()
{
    // An existing file at that path, or a folder with any child file or subfolder, is refused; a
    // path that does not exist yet passes.
    if (outputFolder.existsAsFile()
        || (outputFolder.isDirectory() && outputFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0))
    {
        std::cerr << "tonalyx chords factory: " << outputFolder.getFullPathName() << " is not a new or empty folder" << std::endl;
        return 1;
    }

    juce::Array<FactoryChordSources::Entry> entries;
    // A missing or unreadable sources file loads as an empty string; read decides what that means.
    auto result = FactoryChordSources::read (sources.loadFileAsString(), entries);

    // The build runs only after a successful read, and its result replaces the read's, so the
    // single check below covers both steps.
    if (result.wasOk())
        result = FactoryChordSources::build (entries, outputFolder.getChildFile ("sources"), outputFolder.getChildFile ("work"),
                                             outputFolder.getChildFile ("chord progressions"));

    if (result.failed())
    {
        std::cerr << "tonalyx chords factory: " << result.getErrorMessage() << std::endl;
        return 1;
    }

    // The entries are the ones read filled in, printed in their order.
    for (const auto& entry : entries)
        std::cout << "installed: " << FactoryChordSources::installedPath (entry) << "\n";

    // Flushes the lines written with "\n" rather than std::endl.
    std::cout << std::flush;
    return 0;
}
