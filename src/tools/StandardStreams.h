#pragma once

#include <juce_core/juce_core.h>

// The standard descriptors of our programs. claim() comes first in main(): each of 0, 1
// and 2 that is closed is opened on /dev/null the one way it is not used (0 for writing,
// 1 and 2 for reading), so that no file opened later takes its number and gets what is
// printed or what "/dev/stdout" names, and printing to a closed output fails. std::cout
// then writes to descriptor 1 through a buffer that keeps the reason of a failed write,
// which finish() says. A write to a pipe whose reader is gone fails too (SIGPIPE is
// ignored from then on, also in the programs started later).
class StandardStreams
{
public:
    StandardStreams() = delete;

    static void claim();

    // Writes out what std::cout holds. Returns status, or 1 in place of 0 when the standard
    // output could not be written, which is then said on stderr after prefix
    // ("tonalyx chords: cannot write the standard output: No space left on device").
    static int finish (const juce::String& prefix, int status);
};
