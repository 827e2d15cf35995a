#pragma once

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

#include "SameFile.h"

// What a run reads, known by device and inode once at its start, and the one comparison of
// a path it writes with it. While a run keeps its inputs (remember, until forget),
// OutputFile refuses to write into one of them wherever the output lies: a file of an
// output folder or of a folder below it, a dragged file copied into a folder. Remembered
// before the threads that write start; read by any thread, never the audio thread.
class RunInputs
{
public:
    RunInputs() = delete;

    // An input file or folder; what names it in a refusal ("the input given with --midi").
    struct Input
    {
        Input (const juce::File& file, const juce::String& what, bool isFolder);

        juce::File file;
        juce::String what;
        bool isFolder = false;
        SameFile::Identity identity;
        // A folder's files as the command reads them, by their path from it. A link to a
        // file counts as the file it leads to; a link to a folder is not walked (what lies
        // inside is walked anyway, and what lies outside is not the folder's).
        std::vector<std::pair<SameFile::Identity, juce::String>> files;
    };

    // Why an output (a folder when outputIsFolder) may not be at its place, as the rest of
    // a sentence that starts with its name: "is the input given with --midi", "lies inside
    // the folder given with --source", "is pages/a.pge in the folder given with --source",
    // "holds the input given with --midi"; empty when it stands apart.
    static juce::String overlap (const juce::File& output, bool outputIsFolder, const Input& input);

    // Whether the regular file of this identity is the input or one of its folder's files:
    // "is the input given with --chords", "is pages/a.pge in the folder given with
    // --source"; empty when it is neither.
    static juce::String fileOverlap (const SameFile::Identity& file, const Input& input);

    // Kept until forget is called with the same owner.
    static void remember (const void* owner, const std::vector<Input>& inputs);
    static void forget (const void* owner);

    // "it is the input given with --chords" when the regular file at path (after its
    // links) is one of the remembered inputs; empty when it is none.
    static juce::String refusalOf (const juce::String& path);
};
