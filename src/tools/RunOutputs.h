#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

#include "MadeOutputFolder.h"
#include "OutputFile.h"

// The files of one run that are put in place together: each is written whole first
// (OutputFile), and none replaces what was there before all of them are, so that a run that
// fails leaves every output as it was. What goes through a device, a FIFO or a descriptor
// of the process is sent first, as that write may still fail and cannot be taken back; of
// the files, every one is checked before any moves, new ones go first (taken back if a
// later one fails), then those renamed over a file, and those written into where they are
// get their room first and are written last, so that a failure before leaves them as
// they were. The folder an output goes into is made with its missing
// parents when it is added; a folder the run made goes again, with what it holds, when the
// run fails or is stopped (MadeOutputFolder). Not thread-safe; never the audio thread.
class RunOutputs
{
public:
    RunOutputs() = default;

    // Outputs not put in place leave nothing behind, nor the folders made for them.
    ~RunOutputs();

    // A new output, to be written through the OutputFile (createStream or stage) and put
    // in place with the others. what names it in a failure ("state file /x/s.bin").
    OutputFile& add (const juce::File& file, OutputFile::Fifo fifo, const juce::String& what);

    // Sends out the outputs that go through a device, a FIFO or a descriptor. Returns
    // "cannot write WHAT: REASON" for the first that fails, empty when all went.
    juce::String sendThrough();

    // sendThrough(), then every file put in place; once all are, the folders made for them
    // stay. Returns the failure as sendThrough does.
    juce::String putInPlace();

private:
    struct Output
    {
        std::unique_ptr<OutputFile> file;
        std::unique_ptr<MadeOutputFolder> folder;
        juce::String what;
        bool done = false;
    };

    juce::String commit (Output& output);
    // 0: a new file, 1: a rename over a file, 2: written where it is.
    static int stepOf (const OutputFile& file);

    std::vector<Output> outputs;
    bool inPlace = false;

    JUCE_DECLARE_NON_COPYABLE (RunOutputs)
};
