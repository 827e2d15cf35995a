#pragma once

#include <juce_core/juce_core.h>

// Makes the embedded collection text of the generator's preset library from its sources:
// a collection script (library.txt) whose pages name page files as "@name@", and the
// folder pages/ of those page files (name.pge). Each page file that the script names
// becomes one "DEFINE @name@: <page data string>" line at the top of the text, so the
// presets share the data strings instead of repeating them.
class LibraryText
{
public:
    static constexpr const char* scriptFileName = "library.txt";
    static constexpr const char* pagesFolderName = "pages";
    // The sources are read up to these sizes.
    static constexpr juce::int64 maxScriptBytes = 16 * 1024 * 1024;
    static constexpr juce::int64 maxPageFileBytes = 4 * 1024 * 1024;

    // The collection text, or an empty text and the reason in error.
    static juce::String build (const juce::File& sourceFolder, juce::String& error);

    // The page data string of one page file's text; empty and the reason in error when
    // the text is not a page with an active pattern, or its data string holds a word the
    // collection or page scripts would read.
    static juce::String pageDataString (const juce::String& pageFileText, juce::String& error);

    // The "@name@" references of a script, sorted, each once.
    static juce::StringArray pageReferences (const juce::String& script);
};
