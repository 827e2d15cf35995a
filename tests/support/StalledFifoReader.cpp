/*
 * Opens a FIFO for reading without ever reading and shrinks its pipe to one page.
 */
#include "support/StalledFifoReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv
{
StalledFifoReader::StalledFifoReader (const juce::File& fifo)
{
    const auto path = fifo.getFullPathName();

    // The mkfifo result is not checked; a failed open leaves fd at -1.
    if (! fifo.exists())
        ::mkfifo (path.toRawUTF8(), 0666);

    // Without O_NONBLOCK the open would wait for a writer.
    fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    // The kernel rounds the requested size up to at least one page.
    if (fd >= 0)
        ::fcntl (fd, F_SETPIPE_SZ, 4096);
}

StalledFifoReader::~StalledFifoReader()
{
    if (fd >= 0)
        ::close (fd);
}

int StalledFifoReader::capacity() const
{
    return fd >= 0 ? ::fcntl (fd, F_GETPIPE_SZ) : 0;
}
}
