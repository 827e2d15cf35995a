#include "ChordsLoadCommand.h"

#include <iostream>

#include "ChordProgressionSession.h"
#include "storage/LoadSaveDataStrings.h"

juce::String ChordsLoadCommand::usage()
{
    return "usage: tonalyx chords load TEXT-FILE\n"
           "\n"
           "Loads the chord progression of a text file that holds a \"cps1\" data string (as\n"
           "copied to the clipboard) or the bare text form, and prints it as \"tonalyx chords\n"
           "tidy\" does.";
}

juce::String ChordsLoadCommand::parse (const juce::StringArray& args)
{
    if (args.size() != 1 || args[0].startsWith ("--"))
        return "expected one text file";

    source = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    return {};
}

int ChordsLoadCommand::run()
{
    auto fail = [] (const juce::String& reason)
    {
        std::cerr << "tonalyx chords load: " << reason << std::endl;
        return 1;
    };

    if (! source.existsAsFile())
        return fail ("no such file: " + source.getFullPathName());

    auto text = source.loadFileAsString().trim();
    const auto typeId = LoadSaveDataStrings::getTypeIdFromDatastring (text);

    if (typeId.isNotEmpty())
    {
        if (typeId != "cps1")
            return fail ("a data string of type \"" + typeId + "\", not \"cps1\"");

        // The payload comes in blocks of 16 between blanks, perhaps broken into lines.
        text = LoadSaveDataStrings::convertDatastringToString (text.removeCharacters (" \t\r\n"));

        if (text.isEmpty())
            return fail ("the \"cps1\" data string is damaged");
    }

    ChordProgressionSession session;

    if (! session.model().loadChordProgressionFromDataString (text, false))
        return fail ("no chord progression with notes in " + source.getFullPathName());

    session.print();
    return 0;
}
