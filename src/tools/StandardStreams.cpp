#include "tools/StandardStreams.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <streambuf>
#include <unistd.h>

namespace
{
// Buffers what is printed and writes it to descriptor 1; after a failed write it keeps the
// system's reason and takes nothing more.
class OutputDescriptorBuffer : public std::streambuf
{
public:
    OutputDescriptorBuffer() { setp (bytes.data(), bytes.data() + bytes.size()); }

    int error = 0;

protected:
    int_type overflow (int_type c) override
    {
        if (! drain())
            return traits_type::eof();

        if (! traits_type::eq_int_type (c, traits_type::eof()))
        {
            *pptr() = traits_type::to_char_type (c);
            pbump (1);
        }

        return traits_type::not_eof (c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        for (const char* next = pbase(); next < pptr() && error == 0;)
        {
            const auto written = ::write (STDOUT_FILENO, next, (size_t) (pptr() - next));

            if (written >= 0)
                next += written;
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                waitForRoom();
            else if (errno != EINTR)
                error = errno;
        }

        setp (bytes.data(), bytes.data() + bytes.size());
        return error == 0;
    }

    // A descriptor someone made non-blocking.
    static void waitForRoom()
    {
        pollfd descriptor { STDOUT_FILENO, POLLOUT, 0 };
        ::poll (&descriptor, 1, -1);
    }

    std::array<char, 8192> bytes {};
};

// Never destroyed: std::cout is flushed once more after every static object has gone.
OutputDescriptorBuffer* outputBuffer = nullptr;
}

void StandardStreams::claim()
{
    for (const int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
    {
        if (::fcntl (fd, F_GETFD) >= 0 || errno != EBADF)
            continue;

        // The lower ones are open by now, so the lowest free number is this one.
        const int opened = ::open ("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);

        if (opened >= 0 && opened != fd)
        {
            ::dup2 (opened, fd);
            ::close (opened);
        }
    }

    // A reader that went away (`| head -1`) makes a write fail with EPIPE, which finish()
    // says, instead of ending the program unsaid with its temporary files left behind.
    std::signal (SIGPIPE, SIG_IGN);

    if (outputBuffer == nullptr)
        outputBuffer = new OutputDescriptorBuffer();

    std::cout.flush();
    std::cout.rdbuf (outputBuffer);
}

int StandardStreams::finish (const juce::String& prefix, int status)
{
    std::cout.flush();

    const int error = outputBuffer != nullptr ? outputBuffer->error : (std::cout.fail() ? EIO : 0);

    if (error == 0)
        return status;

    std::cerr << prefix << "cannot write the standard output: " << std::strerror (error) << std::endl;
    return status != 0 ? status : 1;
}
