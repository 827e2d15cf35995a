#pragma once

#include <juce_core/juce_core.h>
#include <vector>

#include "RunInputs.h"

// The files one run of a program reads and writes, checked before anything is written:
// an output must not be an input, lie inside a folder that is read (nor be a file of it by
// another name), hold an input when it is a folder, nor be another output of the run.
// Paths are compared as RunInputs compares them, the inputs known from the moment they
// are given; once the check passes they are remembered (RunInputs), so that every file
// the run writes is compared with them where it is written. An output that is written through (a
// device, a FIFO, a descriptor of the process) replaces nothing: it is compared with the
// inputs only where it leads to a regular file, and two such outputs are left alone, so
// "--out-midi /dev/null --out-wav /dev/null" stays a run.
class RunFiles
{
public:
    // A copy holds the same items, its inputs not yet remembered.
    RunFiles() = default;
    RunFiles (const RunFiles& other);
    RunFiles& operator= (const RunFiles& other);
    ~RunFiles();

    // what names the item in a refusal: "the input given with --midi".
    void input (const juce::File& file, const juce::String& what);
    void inputFolder (const juce::File& folder, const juce::String& what);
    // A file that answers a dialog: an open dialog reads it, a save dialog writes it. It
    // stands apart from the outputs as an input does, but the writer may write it.
    void answer (const juce::File& file, const juce::String& what);

    // given is the path as it was typed; it starts the refusal.
    void output (const juce::File& file, const juce::String& given, const juce::String& what);
    void outputFolder (const juce::File& folder, const juce::String& given, const juce::String& what);

    // The first refusal, such as "out.mid is the input given with --midi"; empty when
    // every output stands apart, and the inputs are then remembered while this lives.
    juce::String check() const;

private:
    struct Item
    {
        juce::File file;
        juce::String given;
        juce::String what;
        bool isFolder = false;
    };

    static juce::String checkAgainstInput (const Item& output, const RunInputs::Input& input);
    static juce::String checkAgainstOutput (const Item& output, const Item& earlier);

    std::vector<RunInputs::Input> inputs;
    std::vector<RunInputs::Input> answers;
    std::vector<Item> outputs;
    mutable bool remembered = false;
};
