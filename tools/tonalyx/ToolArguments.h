#pragma once

#include <juce_core/juce_core.h>
#include <initializer_list>
#include <utility>
#include <vector>

// The options of one command line: "--name" switches and "--name value" pairs, in the
// order given. Only the options a subcommand declares are accepted.
class ToolArguments
{
public:
    struct Option
    {
        Option (const char* optionName, bool optionTakesValue, bool valueMayBeEmpty = false)
            : name (optionName), takesValue (optionTakesValue), mayBeEmpty (valueMayBeEmpty) {}

        const char* name;       // with the leading "--"
        bool takesValue;
        bool mayBeEmpty;        // a value that may be empty text (a search text)
    };

    // Returns an error text, empty when every argument is a declared option with its
    // value; a value is refused when it is empty, unless the option allows that.
    juce::String parse (const juce::StringArray& args, std::initializer_list<Option> options);

    bool has (const juce::String& name) const;
    // The last value given for the option; empty when it was not given.
    juce::String value (const juce::String& name) const;
    // The file an output option names, its path read as the system's open reads it;
    // returns "cannot write PATH: reason" when it names none.
    juce::String outputFile (const juce::String& name, juce::File& file) const;
    // Every value given for a repeatable option, in order.
    juce::StringArray values (const juce::String& name) const;
    // The options of these names with their values, in the order given.
    std::vector<std::pair<juce::String, juce::String>> inOrder (const juce::StringArray& names) const;

    // A path given on the command line: from the root when it starts with "/", else below
    // the current folder. The shell has expanded any "~" that meant a home folder, so a
    // "~" left is part of a name. An empty text names nothing: juce::File().
    static juce::File fileArgument (const juce::String& text);

    // The same path with its links and ".." taken as the file system takes them, as far as
    // it exists: "out/link/.." is the folder above the link's end, not "out". What does not
    // exist yet is taken as written. A link at the last name stays, so that a check can
    // refuse it. juce::File() for an empty text.
    static juce::File realFileArgument (const juce::String& text);

    // "PATH: why" for the first relative path the two above were given once the working
    // folder was gone (they then name nothing: juce::File()); empty while there was none.
    static juce::String pathRefusal();

    // Whether a folder the tool would empty and fill may be made there: nothing is at the
    // path, or a plain folder. A file, device or link in its place is to be left alone.
    static bool mayBeMadeAFolder (const juce::File& folder);

    // The refusal of paths given as plain arguments: empty when none of them is empty.
    static juce::String checkPaths (const juce::StringArray& paths);

    // An int of at most nine digits with an optional "-"; false when the text is not one.
    static bool readInt (const juce::String& text, int& result);

private:
    // The text from the root: as given when it starts with "/", else after the current folder;
    // empty, with the refusal kept for pathRefusal, when the current folder is gone.
    static juce::String fileArgumentText (const juce::String& text);

    std::vector<std::pair<juce::String, juce::String>> given;
};
