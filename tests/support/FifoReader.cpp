#include "support/FifoReader.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace testenv
{
FifoReader::FifoReader (const juce::File& f) : fifo (f)
{
    // Without O_NONBLOCK the open would wait for a writer.
    fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd >= 0)
        thread = std::thread ([this] { read(); });
}

FifoReader::~FifoReader()
{
    finish();
}

void FifoReader::read()
{
    // Before any writer has come, poll reports nothing on a FIFO: the loop waits for
    // the first writer, then reads until the last one has gone.
    char buffer[65536];

    while (true)
    {
        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        const auto got = ::read (fd, buffer, sizeof (buffer));

        if (got > 0)
            bytes.append (buffer, (size_t) got);
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return;
    }
}

std::string FifoReader::finish()
{
    if (thread.joinable())
    {
        // A writer that opens and closes at once ends a wait that no real writer ended;
        // after a real writer it changes nothing. Opened through the reader's own
        // descriptor: the FIFO may have been removed or replaced meanwhile.
        const auto ownEnd = "/proc/self/fd/" + juce::String (fd);
        const int writer = ::open (ownEnd.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

        if (writer >= 0)
            ::close (writer);

        thread.join();
    }

    if (fd >= 0)
    {
        ::close (fd);
        fd = -1;
    }

    return bytes;
}
}
