/*
 * Implements `chords tidy`. parse takes exactly one file path, and run loads that file into a
 * ChordProgressionSession's model and prints the session. The extension chooses between the
 * model's MIDI loader and the text reader that `chords load` uses. Any loading problem goes to
 * stderr after the command name and makes run return 1.
 */
#include "ChordsTidyCommand.h"

#include <iostream>

#include "ChordProgressionSession.h"
#include "ChordsLoadCommand.h"
#include "ToolArguments.h"
#include "tools/FileBytes.h"
#include "tools/TextInput.h"

juce::String ChordsTidyCommand::usage()
{
    return "usage: tonalyx chords tidy FILE.mid|FILE.cps|FILE.txt\n"
           "\n"
           "Loads the chords of a MIDI file (tidied into block chords, a bass added and placed)\n"
           "or a chord-progression file (a \".cps\" file, or the text `chords generate` prints) and prints \"original:\" and \"transformed:\", each with\n"
           "one \"start-end [notes]\" line per chord in ticks of 96 per quarter, then \"data: \" and\n"
           "the progression's text form.";
}

juce::String ChordsTidyCommand::parse (const juce::StringArray& args)
{
    // A lone argument that begins with "--" is refused as an option rather than taken as a file
    // name.
    if (args.size() != 1 || args[0].startsWith ("--"))
        return "expected one MIDI or chord-progression file";

    if (auto error = ToolArguments::checkPaths (args); error.isNotEmpty())
        return error;

    source = ToolArguments::fileArgument (args[0]);
    return {};
}

int ChordsTidyCommand::run()
{
    auto fail = [] (const juce::String& reason)
    {
        std::cerr << "tonalyx chords tidy: " << reason << std::endl;
        return 1;
    };

    if (! source.existsAsFile())
        return fail ("no such file: " + source.getFullPathName());

    ChordProgressionSession session;
    auto& cpm = session.model();
    const auto extension = source.getFileExtension().toLowerCase();

    // The extension is compared lower-cased, so ".MID" also takes the MIDI path; every other
    // extension, ".cps" and ".txt" included, goes to the text reader.
    if (extension == ".mid" || extension == ".midi")
    {
        cpm.loadChordProgressionFromMidiFile (source.getFullPathName());

        // The MIDI loader's failure is seen only through the message text the session records, so
        // a non-empty message becomes the reason for failing.
        if (session.lastBoxMessage().isNotEmpty())
            return fail (session.lastBoxMessage());
    }
    else
    {
        // A ".cps" file, or the text that `chords generate` prints, as `chords load` reads them.
        juce::String error;
        const auto text = ChordsLoadCommand::readProgressionText (source, error);

        if (error.isNotEmpty())
            return fail (error);

        if (const auto why = session.loadText (text, source); why.isNotEmpty())
            return fail (why);
    }

    session.print();
    return 0;
}
