#pragma once

#include <juce_core/juce_core.h>

namespace testenv
{
// A program that opened a FIFO for reading and never reads: a writer finds a reader, and
// once the pipe is full (one page here, so that a small output fills it) a blocking
// writer waits for good. Makes the FIFO when nothing is at the path.
class StalledFifoReader
{
public:
    explicit StalledFifoReader (const juce::File& fifo);
    ~StalledFifoReader();

    bool isOpen() const { return fd >= 0; }
    // The bytes the pipe holds before a writer must wait; 0 when not open.
    int capacity() const;
    // The descriptor, for a child process to close.
    int descriptor() const { return fd; }

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (StalledFifoReader)
};
}
