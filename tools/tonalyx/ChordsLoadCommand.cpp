/*
 * Loads a chord progression from a text file and prints it. readProgressionText turns the file
 * into bare progression text, unwrapping a "cps1" data string, and reports any failure through its
 * error argument. run then loads that text into a fresh ChordProgressionSession and prints it,
 * returning 1 at the first failure.
 */
#include "ChordsLoadCommand.h"

#include <iostream>

#include "ChordProgressionSession.h"
#include "ToolArguments.h"
#include "storage/LoadSaveDataStrings.h"
#include "tools/FileBytes.h"
#include "tools/TextInput.h"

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

    if (auto error = ToolArguments::checkPaths (args); error.isNotEmpty())
        return error;

    source = ToolArguments::fileArgument (args[0]);
    return {};
}

juce::String ChordsLoadCommand::readProgressionText (const juce::File& file, juce::String& error)
{
    // A missing file is reported apart from one that exists but cannot be read.
    if (! file.exists())
    {
        error = "no such file: " + file.getFullPathName();
        return {};
    }

    juce::String text;

    if (! TextInput::readFile (file, text))
    {
        // The reason is derived using the same byte limit that readFile applies.
        error = "cannot read " + file.getFullPathName() + ": " + FileBytes::whyNotRead (file, TextInput::defaultMaxFileBytes);
        return {};
    }

    text = text.trim();
    const auto typeId = LoadSaveDataStrings::getTypeIdFromDatastring (text);

    // Text with no data-string type is taken as the bare text form and returned as it is.
    if (typeId.isEmpty())
        return text;

    if (typeId != "cps1")
    {
        error = "a data string of type \"" + typeId + "\", not \"cps1\"";
        return {};
    }

    // The payload comes in blocks of 16 between blanks, perhaps broken into lines.
    text = LoadSaveDataStrings::convertDatastringToString (text.removeCharacters (" \t\r\n"));

    // An empty result counts as damage; the empty text is still returned, which is why the caller
    // checks error before using it.
    if (text.isEmpty())
        error = "the \"cps1\" data string is damaged";

    return text;
}

int ChordsLoadCommand::run()
{
    auto fail = [] (const juce::String& reason)
    {
        std::cerr << "tonalyx chords load: " << reason << std::endl;
        return 1;
    };

    juce::String error;
    const auto text = readProgressionText (source, error);

    if (error.isNotEmpty())
        return fail (error);

    // The session is made only after the text was read, so a failed read never builds a plug-in
    // model.
    ChordProgressionSession session;

    if (const auto why = session.loadText (text, source); why.isNotEmpty())
        return fail (why);

    // Prints in the same layout as `tonalyx chords tidy`.
    session.print();
    return 0;
}
