/*
 * Runs the MIDI chord-file converter on one file and reports what it wrote. parse takes exactly
 * two positional paths. run records whether the output folder was fresh before converting, then
 * lists every file found below it afterwards, sorted. The exit status comes from the converter's
 * result and that list.
 */
#include "ChordsConvertCommand.h"

#include <iostream>

#include "ToolArguments.h"
#include "chords/MidiChordProgressionsConverter.h"

juce::String ChordsConvertCommand::usage()
{
    return "usage: tonalyx chords convert FILE.mid OUTDIR\n"
           "\n"
           "Writes the chord progression of FILE.mid, named \"KEY DESCRIPTION.mid\" (such as\n"
           "\"Am Sad Piano 2.mid\"), in 4 and 8 bars, two timings and all twelve keys as \".mid\"\n"
           "and \".cps\" files into OUTDIR, which must be new or empty. Prints one \"wrote: PATH\"\n"
           "line per file and \"files: N\".";
}

juce::String ChordsConvertCommand::parse (const juce::StringArray& args)
{
    // Exactly two arguments are accepted, and neither may look like an option.
    if (args.size() != 2 || args[0].startsWith ("--") || args[1].startsWith ("--"))
        return "expected a MIDI file and an output folder";

    if (auto error = ToolArguments::checkPaths (args); error.isNotEmpty())
        return error;

    source = ToolArguments::fileArgument (args[0]);
    outputFolder = ToolArguments::fileArgument (args[1]);
    return {};
}

int ChordsConvertCommand::run()
{
    // Only a new or empty folder is written to, so then everything below it is new.
    const bool fresh = MidiChordProgressionsConverter::checkOutputFolder (outputFolder).wasOk();
    const auto result = MidiChordProgressionsConverter::convertFile (source, outputFolder);

    juce::StringArray written;
    // The folder is listed only when it was fresh before the run, so files that were already there
    // are never counted as written.
    if (fresh && outputFolder.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (outputFolder, true, "*", juce::File::findFiles))
            written.add (entry.getFile().getRelativePathFrom (outputFolder));

    // false makes the sort case-sensitive.
    written.sort (false);

    for (const auto& path : written)
        std::cout << "wrote: " << path << "\n";

    std::cout << "files: " << written.size() << std::endl;

    // The listing is printed before a failure is reported, so any files a failed run left below
    // the folder still appear.
    if (result.failed())
    {
        std::cerr << "tonalyx chords convert: " << result.getErrorMessage() << std::endl;
        return 1;
    }

    // Files that went anywhere but below the output folder are not a conversion.
    if (written.isEmpty())
    {
        std::cerr << "tonalyx chords convert: no file was written into " << outputFolder.getFullPathName() << std::endl;
        return 1;
    }

    return 0;
}
