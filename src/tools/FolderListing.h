#pragma once

#include <juce_core/juce_core.h>

// Lists the folders that users can fill (presets, concepts, sounds, packages). A name that
// is not valid UTF-8 is left out: the framework's own directory walk decodes such names
// unchecked and reads past their end.
class FolderListing
{
public:
    FolderListing() = delete;

    // The children of folder as juce::File::findChildFiles gives them: whatToLookFor is
    // juce::File::findFiles, findDirectories or both; names made only of dots are skipped,
    // hidden ones are not; wildcards such as "*.sf2;*.sf3" are matched under the
    // platform's letter-case rule; links count as what they point to. The order is the
    // file system's, each sub-folder's children (when recursive) right after the
    // sub-folder. Recursion follows folder links, but never into a folder it has
    // listed already.
    //
    // A recursive listing goes at most maxDepth folders down and keeps one folder open at a
    // time, however deep the tree.
    static juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive,
                                                   const juce::String& wildcards = "*");

    // The same; unlisted is set to the first folder whose children are missing from the
    // result (it could not be opened or read, or lies deeper than maxDepth), and to
    // juce::File() when every folder was listed.
    static juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive,
                                                   const juce::String& wildcards, juce::File& unlisted);

    // Far below any folder that users make or packages bring, and where a path of
    // ordinary names (64 bytes each) reaches the 4096 bytes a path may have here.
    static constexpr int maxDepth = 64;
};
