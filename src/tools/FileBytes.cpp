#include "tools/FileBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Opens without blocking (a FIFO with no writer would hold open() forever) and keeps
    // the descriptor only when it is a regular file; -1 otherwise.
    int openRegular (const juce::File& file, juce::int64& size)
    {
        const auto path = file.getFullPathName();

        if (path.isEmpty())
            return -1;

        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (fd < 0)
            return -1;

        struct stat info {};

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            ::close (fd);
            return -1;
        }

        size = (juce::int64) info.st_size;
        return fd;
    }

    // Reads up to limit bytes; false on a read error. more tells whether bytes were left.
    bool readUpTo (int fd, juce::MemoryBlock& bytes, size_t limit, bool& more)
    {
        more = false;
        char buffer[65536];

        while (true)
        {
            const auto wanted = juce::jmin (sizeof (buffer), limit - bytes.getSize() + 1);
            const auto got = ::read (fd, buffer, wanted);

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            if (got == 0)
                return true;

            const auto room = limit - bytes.getSize();

            if ((size_t) got > room)
            {
                bytes.append (buffer, room);
                more = true;
                return true;
            }

            bytes.append (buffer, (size_t) got);
        }
    }
}

bool FileBytes::isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool FileBytes::read (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
{
    bytes.reset();
    juce::int64 size = 0;
    const int fd = openRegular (file, size);

    if (fd < 0)
        return false;

    bool ok = false;
    bool more = false;

    if (maxBytes >= 0 && size <= maxBytes)
    {
        bytes.ensureSize ((size_t) size);
        bytes.setSize (0);
        ok = readUpTo (fd, bytes, (size_t) maxBytes, more) && ! more;
    }

    ::close (fd);

    if (! ok)
        bytes.reset();

    return ok;
}

bool FileBytes::readStart (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes)
{
    bytes.reset();
    juce::int64 size = 0;
    const int fd = openRegular (file, size);

    if (fd < 0)
        return false;

    bool more = false;
    const bool ok = readUpTo (fd, bytes, maxBytes, more);
    ::close (fd);

    if (! ok)
        bytes.reset();

    return ok;
}
