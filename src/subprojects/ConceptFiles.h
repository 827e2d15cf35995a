#pragma once

#include <juce_core/juce_core.h>

class LoadSave;
class PageModel;

// Concepts: named sources of pattern material for the chord-row sub-project. A concept is
// one page file "<name>.pge" or several numbered ones "<name> 01.pge", "<name> 02.pge" ...
// (two digits below 10) in a concept folder; each file is a variant of the concept.
class ConceptFiles
{
public:
    ConceptFiles() = delete;

    // The selector that asks for a concept with exactly one file.
    static constexpr int singleFileSelector = -42;

    // One variant of the concept in the folder (not its sub-folders): the plain file first,
    // then the numbered ones until three numbers in a row are missing (or after 999).
    // The selector seeds the choice (-1: a random seed); with -42 a concept of several
    // files gives no file. Without a variant the result is a file that does not exist.
    static juce::File getPatternForConceptName (const juce::File& folder, const juce::String& conceptName, int selector);

    // The concept names of the page files in the folder and its sub-folders, each once,
    // sorted without regard to case. A missing or empty folder gives an empty list.
    static juce::StringArray getAllConceptNamesForDirectory (const juce::File& folder);

    // The concept a file name (without extension) belongs to: split at blanks (double
    // quotes group a part), a last part of digits only dropped, joined with single blanks.
    static juce::String getConceptNameForFileName (const juce::String& fileNameWithoutExtension);

    // Reads a concept file into a page (its patterns, channels included, and unless
    // withPageSettings is clear the page's settings). False when the file is missing, does
    // not parse or is refused by the page reader. A "subProject" element in the file is
    // ignored: concepts supply patterns only.
    static bool readIntoPage (LoadSave& loadSave, PageModel& page, const juce::File& file, bool withPageSettings = true);
};
