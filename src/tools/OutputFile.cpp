#include "tools/OutputFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String systemError (int number)
{
    return juce::String (std::strerror (number));
}

juce::String refusalOf (mode_t mode)
{
    if (S_ISDIR (mode))
        return "it is a folder";

    if (S_ISSOCK (mode))
        return "it is a socket";

    if (S_ISBLK (mode))
        return "it is a block device";

    return "it is not a file";
}

bool isThroughDevice (mode_t mode)
{
    return S_ISCHR (mode) || S_ISFIFO (mode);
}

// A new, empty file in folder that no one else has opened (O_EXCL), with the mode the
// framework gives the files it creates; -1 when none could be made.
int createTemporary (const juce::String& folder, juce::String& path)
{
    juce::Random random;
    int lastError = EEXIST;

    for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt)
    {
        // Short, so that a target whose path just fits the system's limit still can be written.
        path = juce::File::addTrailingSeparator (folder) + "."
             + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8);
        const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd >= 0)
            return fd;

        lastError = errno;
    }

    path.clear();
    errno = lastError;
    return -1;
}

// While it lives, a write to a FIFO whose reader has gone fails with EPIPE instead of
// ending the process (a host that holds the plug-in, say); a SIGPIPE raised meanwhile is
// taken back unless one was pending before.
class BrokenPipeAsError
{
public:
    BrokenPipeAsError()
    {
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        sigset_t pending;
        sigemptyset (&pending);
        wasPending = sigpending (&pending) == 0 && sigismember (&pending, SIGPIPE) == 1;
        pthread_sigmask (SIG_BLOCK, &pipeSignal, &previous);
    }

    ~BrokenPipeAsError()
    {
        if (! wasPending)
        {
            const timespec now {};
            while (sigtimedwait (&pipeSignal, nullptr, &now) > 0) {}
        }

        pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    }

private:
    sigset_t pipeSignal, previous;
    bool wasPending = false;
};

bool writeAll (int fd, const char* data, size_t size, int& failure)
{
    while (size > 0)
    {
        const auto done = ::write (fd, data, size);

        if (done < 0 && errno == EINTR)
            continue;

        if (done <= 0)
        {
            failure = done < 0 ? errno : EIO;
            return false;
        }

        data += done;
        size -= (size_t) done;
    }

    return true;
}
}

//==============================================================================
OutputFile::Target OutputFile::inspect (const juce::File& file)
{
    Target result;
    result.path = file.getFullPathName();

    if (result.path.isEmpty())
    {
        result.refusal = "an empty path names no file";
        return result;
    }

    struct stat info {};

    if (::lstat (result.path.toRawUTF8(), &info) != 0)
    {
        if (errno == ENOENT)
            result.kind = Kind::newFile;
        else
            result.refusal = systemError (errno);

        return result;
    }

    if (S_ISLNK (info.st_mode))
    {
        if (::stat (result.path.toRawUTF8(), &info) != 0)
        {
            result.refusal = errno == ENOENT ? juce::String ("it is a link to nothing") : systemError (errno);
            return result;
        }

        // The output goes where the link leads; the link itself stays.
        if (S_ISREG (info.st_mode))
        {
            char* resolved = ::realpath (result.path.toRawUTF8(), nullptr);

            if (resolved == nullptr)
            {
                result.refusal = systemError (errno);
                return result;
            }

            result.path = juce::String::fromUTF8 (resolved);
            std::free (resolved);
        }
    }

    if (S_ISREG (info.st_mode))
        result.kind = Kind::regularFile;
    else if (isThroughDevice (info.st_mode))
        result.kind = Kind::throughDevice;
    else
        result.refusal = refusalOf (info.st_mode);

    return result;
}

//==============================================================================
OutputFile::OutputFile (const juce::File& file, Fifo fifoRule)
    : target (inspect (file)), fifo (fifoRule), error (target.refusal)
{
}

OutputFile::~OutputFile()
{
    if (temporaryPath.isNotEmpty())
        ::unlink (temporaryPath.toRawUTF8());
}

juce::String OutputFile::fail (const juce::String& why)
{
    if (error.isEmpty())
        error = why;

    return error;
}

std::unique_ptr<juce::FileOutputStream> OutputFile::createStream()
{
    if (error.isNotEmpty() || temporaryPath.isNotEmpty())
        return nullptr;

    // Beside the target, so that the rename stays on its file system; what goes through
    // a device waits in the temporary folder.
    const auto folder = target.kind == Kind::throughDevice
                            ? juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName()
                            : juce::File (target.path).getParentDirectory().getFullPathName();
    const int fd = createTemporary (folder, temporaryPath);

    if (fd < 0)
    {
        fail (systemError (errno));
        return nullptr;
    }

    ::close (fd);
    auto stream = std::make_unique<juce::FileOutputStream> (juce::File (temporaryPath));

    if (! stream->openedOk())
    {
        fail (stream->getStatus().getErrorMessage());
        return nullptr;
    }

    return stream;
}

juce::String OutputFile::finishStream (juce::FileOutputStream& stream)
{
    stream.flush();

    if (stream.getStatus().failed())
        return stream.getStatus().getErrorMessage();

    const auto expected = stream.getPosition();

    if (const auto written = stream.getFile().getSize(); written != expected)
        return "only " + juce::String (written) + " of " + juce::String (expected) + " bytes could be written";

    return {};
}

juce::String OutputFile::commit()
{
    if (error.isNotEmpty())
        return error;

    if (temporaryPath.isEmpty())
        return fail ("nothing was written");

    if (target.kind == Kind::throughDevice)
        return copyThrough();

    // Whatever took the target's place meanwhile is renamed over only when it is a
    // regular file too.
    const auto now = inspect (juce::File (target.path));

    if (now.kind != Kind::newFile && now.kind != Kind::regularFile)
        return fail (now.refusal.isNotEmpty() ? now.refusal : juce::String ("it is no longer a file"));

    if (::rename (temporaryPath.toRawUTF8(), target.path.toRawUTF8()) != 0)
        return fail (systemError (errno));

    temporaryPath.clear();
    return {};
}

juce::String OutputFile::writeThrough (const void* data, size_t size)
{
    // Without a reader a FIFO opened without waiting fails at once (ENXIO).
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (fifo == Fifo::needsReader ? O_NONBLOCK : 0);
    int fd = -1;

    do
        fd = ::open (target.path.toRawUTF8(), flags);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return fail (errno == ENXIO ? juce::String ("no program reads from it") : systemError (errno));

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! isThroughDevice (info.st_mode))
    {
        ::close (fd);
        return fail ("it is no longer a device or a FIFO");
    }

    if ((flags & O_NONBLOCK) != 0)
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

    int failure = 0;
    bool written = false;
    {
        BrokenPipeAsError brokenPipe;
        written = writeAll (fd, static_cast<const char*> (data), size, failure);
    }

    if (::close (fd) != 0 && written)
    {
        written = false;
        failure = errno;
    }

    return written ? juce::String() : fail (systemError (failure));
}

juce::String OutputFile::copyThrough()
{
    juce::MemoryBlock bytes;

    if (! juce::File (temporaryPath).loadFileAsData (bytes))
        return fail ("the output could not be read back");

    ::unlink (temporaryPath.toRawUTF8());
    temporaryPath.clear();
    return writeThrough (bytes.getData(), bytes.getSize());
}

//==============================================================================
juce::String OutputFile::write (const juce::File& file, const void* data, size_t size, Fifo fifo)
{
    OutputFile output (file, fifo);

    if (output.error.isNotEmpty())
        return output.error;

    if (output.target.kind == Kind::throughDevice)
        return output.writeThrough (data, size);

    {
        auto stream = output.createStream();

        if (stream == nullptr)
            return output.error;

        if (! stream->write (data, size))
            return output.fail (stream->getStatus().failed() ? stream->getStatus().getErrorMessage() : juce::String ("the write failed"));

        if (const auto why = finishStream (*stream); why.isNotEmpty())
            return output.fail (why);
    }

    return output.commit();
}

juce::String OutputFile::write (const juce::File& file, const juce::MemoryBlock& bytes, Fifo fifo)
{
    return write (file, bytes.getData(), bytes.getSize(), fifo);
}

juce::String OutputFile::writeText (const juce::File& file, const juce::String& text, const char* lineEndings, Fifo fifo)
{
    juce::MemoryOutputStream bytes;
    bytes.writeText (text, false, false, lineEndings);
    return write (file, bytes.getData(), bytes.getDataSize(), fifo);
}
