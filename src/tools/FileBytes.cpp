#include "tools/FileBytes.h"

#include <cerrno>
#include <cstring>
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

    // Reads at most limit bytes into bytes, straight into a block sized from the file's
    // size (grown when the file turns out longer); false on a read error. more tells
    // whether bytes were left after limit.
    bool readUpTo (int fd, juce::MemoryBlock& bytes, juce::int64 sizeHint, size_t limit, bool& more)
    {
        more = false;
        size_t filled = 0;
        bytes.setSize (juce::jmin ((size_t) juce::jmax<juce::int64> (sizeHint, 0), limit), false);

        while (true)
        {
            if (filled == bytes.getSize())
            {
                if (filled == limit)
                {
                    char probe = 0;
                    auto got = ::read (fd, &probe, 1);

                    while (got < 0 && errno == EINTR)
                        got = ::read (fd, &probe, 1);

                    more = got > 0;
                    return got >= 0;
                }

                bytes.setSize (juce::jmin (limit, juce::jmax (filled * 2, (size_t) 65536)), false);
            }

            const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            if (got == 0)
            {
                bytes.setSize (filled, false);
                return true;
            }

            filled += (size_t) got;
        }
    }

    // A regular file's bytes: all of them when whole (false when there are more than
    // limit), else its first limit bytes at most.
    bool readRegular (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 limit, bool whole)
    {
        bytes.reset();
        juce::int64 size = 0;
        const int fd = openRegular (file, size);

        if (fd < 0)
            return false;

        bool more = false;
        const bool ok = limit >= 0 && ! (whole && size > limit)
                        && readUpTo (fd, bytes, size, (size_t) limit, more) && ! (whole && more);
        ::close (fd);

        if (! ok)
            bytes.reset();

        return ok;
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
    return readRegular (file, bytes, maxBytes, true);
}

bool FileBytes::readStart (const juce::File& file, juce::MemoryBlock& bytes, size_t maxBytes)
{
    return readRegular (file, bytes, (juce::int64) maxBytes, false);
}

juce::String FileBytes::whyNotRead (const juce::File& file, juce::int64 maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return path.isEmpty() || errno == ENOENT ? juce::String ("no such file") : juce::String::fromUTF8 (std::strerror (errno));

    if (S_ISDIR (info.st_mode))
        return "it is a folder";

    if (! S_ISREG (info.st_mode))
        return "it is not a regular file";

    if ((juce::int64) info.st_size > maxBytes)
        return "it is larger than " + juce::String (maxBytes) + " bytes";

    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return juce::String::fromUTF8 (std::strerror (errno));

    ::close (fd);
    return "it could not be read";
}
