#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <thread>

namespace testenv
{
// The reading end of a FIFO, opened at once (a writer finds a reader there) and read on
// a thread of its own until the last writer has closed it. finish() lets go of a FIFO
// that no one wrote to, so that a test never waits for a writer that does not come.
class FifoReader
{
public:
    explicit FifoReader (const juce::File& fifo);
    ~FifoReader();

    bool isOpen() const { return fd >= 0; }

    // Every byte read; waits for the writers that came to close.
    std::string finish();

private:
    void read();

    juce::File fifo;
    int fd = -1;
    std::string bytes;
    std::thread thread;
};
}
