#include "tools/OutputFile.h"

#include "tools/CleanupOnSignal.h"
#include "tools/NameSwapHook.h"
#include "tools/TemporaryFolder.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tools/RunInputs.h"
#include "tools/SameFile.h"
#include "tools/WorkingFolder.h"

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

// A name of length characters (at most nine) that no one would choose: hidden, unless it
// has only one character.
juce::String temporaryName (juce::Random& random, int length)
{
    const char* const letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    juce::String name (length > 1 ? "." : "");

    while (name.length() < length)
        name << juce::String::charToString ((juce::juce_wchar) letters[random.nextInt (36)]);

    return name;
}

// A new, empty file in the folder open at folderFd that no one else has opened (O_EXCL),
// open for reading and writing; -1 when none could be made. Its name is no longer than the
// target's: a target whose path just fits the system's limit still can be written. It is
// made as the shell makes a file (0666 less the umask, or as the folder's default ACL
// says), which newMode tells, and is private to its owner while it is written.
int createTemporary (int folderFd, int nameLength, juce::String& name, mode_t& newMode)
{
    juce::Random random;
    int lastError = EEXIST;

    for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt)
    {
        name = temporaryName (random, juce::jlimit (1, 9, nameLength));
        const int fd = ::openat (folderFd, name.toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        struct stat info {};

        if (fd >= 0 && ::fstat (fd, &info) == 0)
        {
            newMode = info.st_mode & 07777;
            (void) ::fchmod (fd, newMode & 0600);
        }

        if (fd >= 0)
            return fd;

        lastError = errno;
    }

    name.clear();
    errno = lastError;
    return -1;
}

// The name by which the process reopens what it holds open at fd, whatever its name is.
juce::String descriptorPath (int fd)
{
    return "/proc/self/fd/" + juce::String (fd);
}

// The descriptor of this process that path names: "/dev/stdout", "/dev/fd/3",
// "/proc/self/fd/1", or a link that leads to one of them; -1 when it names none. Followed
// to its end, such a path would name what the descriptor leads to (a log file the shell
// appends to), which must not be replaced.
int ownDescriptorOf (juce::String path)
{
    const juce::String ownFolder = "/proc/" + juce::String ((int) ::getpid()) + "/fd/";

    for (int hop = 0; hop < 40; ++hop)
    {
        if (path == "/dev/stdin")  return 0;
        if (path == "/dev/stdout") return 1;
        if (path == "/dev/stderr") return 2;

        for (const auto& folder : { juce::String ("/dev/fd/"), juce::String ("/proc/self/fd/"),
                                    juce::String ("/proc/thread-self/fd/"), ownFolder })
        {
            const auto number = path.fromFirstOccurrenceOf (folder, false, false);

            if (path.startsWith (folder) && number.isNotEmpty() && number.length() <= 9 && number.containsOnly ("0123456789"))
                return number.getIntValue();
        }

        char link[PATH_MAX];
        const auto length = ::readlink (path.toRawUTF8(), link, sizeof (link));

        if (length <= 0 || (size_t) length >= sizeof (link))
            return -1;

        const auto next = juce::String::fromUTF8 (link, (int) length);
        path = next.startsWithChar ('/') ? next : path.upToLastOccurrenceOf ("/", true, false) + next;
    }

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

using Clock = std::chrono::steady_clock;

// Writes every byte; the error, empty on success. With a time limit (limitSeconds > 0) it
// never blocks: it waits for room with poll until deadline, and a descriptor it may not
// make non-blocking (one shared with others) gets no more at a time than a pipe takes whole.
juce::String writeAllBy (int fd, const char* data, size_t size, int limitSeconds, Clock::time_point deadline)
{
    const bool nonBlocking = (::fcntl (fd, F_GETFL) & O_NONBLOCK) != 0;

    while (size > 0)
    {
        auto chunk = size;

        if (limitSeconds > 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
            pollfd room { fd, POLLOUT, 0 };
            const int ready = left > 0 ? ::poll (&room, 1, (int) left) : 0;

            if (ready < 0 && errno == EINTR)
                continue;

            if (ready < 0)
                return systemError (errno);

            if (ready == 0)
                return "it took less than the whole output within " + juce::String (limitSeconds)
                     + " seconds (the program at its other end does not read)";

            if (! nonBlocking)
                chunk = std::min (size, (size_t) PIPE_BUF);
        }

        const auto done = ::write (fd, data, chunk);

        if (done < 0 && errno == EAGAIN && limitSeconds == 0)
        {
            // A descriptor someone made non-blocking: without a limit, wait for room.
            pollfd room { fd, POLLOUT, 0 };
            ::poll (&room, 1, -1);
            continue;
        }

        if (done < 0 && (errno == EINTR || errno == EAGAIN))
            continue;

        if (done <= 0)
            return systemError (done < 0 ? errno : EIO);

        data += done;
        size -= (size_t) done;
    }

    return {};
}

juce::String writeAll (int fd, const char* data, size_t size, int limitSeconds)
{
    return writeAllBy (fd, data, size, limitSeconds, Clock::now() + std::chrono::seconds (limitSeconds));
}

// Writes the first size bytes of the file from (the finished output) into to, a piece of
// a fixed length at a time: an output of any length needs no more memory than one piece.
// A time limit holds for the whole output.
juce::String copyAll (int from, off_t size, int to, int limitSeconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds (limitSeconds);
    std::vector<char> piece ((size_t) 1 << 20);

    for (off_t at = 0; at < size;)
    {
        const auto got = ::pread (from, piece.data(), (size_t) std::min<off_t> ((off_t) piece.size(), size - at), at);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            return "the output could not be read back";

        if (const auto why = writeAllBy (to, piece.data(), (size_t) got, limitSeconds, deadline); why.isNotEmpty())
            return why;

        at += got;
    }

    return {};
}

// Opens the finished output for reading; -1 when it cannot be read, size set otherwise.
int openFinished (int held, off_t& size)
{
    const int fd = held < 0 ? -1 : ::fcntl (held, F_DUPFD_CLOEXEC, 0);
    struct stat info {};

    if (fd >= 0 && ::fstat (fd, &info) == 0)
    {
        size = info.st_size;
        return fd;
    }

    if (fd >= 0)
        ::close (fd);

    return -1;
}

// Why a write to file was cut short: a short write gives no reason, a write after it gives
// the system's (EFBIG, ENOSPC). Zeros go at the file's end, which is not put in place then.
// Empty when they could be written after all.
juce::String reasonForShortWrite (const juce::File& file)
{
    // A temporary file is named by the descriptor that holds it (a link of the system's).
    const auto path = file.getFullPathName();
    const int follow = path.startsWith ("/proc/self/fd/") ? 0 : O_NOFOLLOW;
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC | follow);

    if (fd < 0)
        return systemError (errno);

    static const char zeros[65536] {};
    juce::String why;

    for (size_t at = 0; at < sizeof (zeros) && why.isEmpty();)
    {
        const auto done = ::write (fd, zeros + at, sizeof (zeros) - at);

        if (done > 0)
            at += (size_t) done;
        else if (done == 0 || errno != EINTR)
            why = systemError (done < 0 ? errno : EIO);
    }

    ::close (fd);
    return why;
}

// Opens the device, the FIFO or the process's own descriptor that target names and gives
// it to send, with the time limit the rule sets for it; the error, empty on success.
juce::String sendThrough (const OutputFile::Target& target, OutputFile::Fifo fifo,
                          const std::function<juce::String (int fd, int limitSeconds)>& send)
{
    const bool mayWait = fifo == OutputFile::Fifo::waitForReader;
    int fd = -1;

    if (target.descriptor >= 0)
    {
        // A copy shares the offset and the flags the shell gave the descriptor (">>" appends).
        fd = ::fcntl (target.descriptor, F_DUPFD_CLOEXEC, 3);

        if (fd < 0)
            return systemError (errno);
    }
    else
    {
        // Without a reader a FIFO opened without waiting fails at once (ENXIO).
        const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (mayWait ? 0 : O_NONBLOCK);

        do
            fd = ::open (target.path.toRawUTF8(), flags);
        while (fd < 0 && errno == EINTR);

        if (fd < 0)
            return errno == ENXIO ? juce::String ("no program reads from it") : systemError (errno);

        struct stat info {};

        if (::fstat (fd, &info) != 0 || ! isThroughDevice (info.st_mode))
        {
            ::close (fd);
            return "it is no longer a device or a FIFO";
        }
    }

    juce::String why;
    {
        BrokenPipeAsError brokenPipe;
        why = send (fd, mayWait ? 0 : OutputFile::secondsForADevice);
    }

    if (::close (fd) != 0 && why.isEmpty() && errno != EINTR)
        why = systemError (errno);

    return why;
}
}

//==============================================================================
juce::String OutputFile::fileOfPath (const juce::String& text, juce::File& file)
{
    file = juce::File();

    if (text.isEmpty())
        return "an empty path names no file";

    if (text.endsWithChar ('/'))
        return "a path ending in \"/\" names a folder";

    juce::String path;

    if (const auto why = WorkingFolder::absolutePath (text, path); why.isNotEmpty())
        return why;

    // Up to its last "." or ".." part the file system reads the path; the rest has none.
    int end = -1;

    for (int start = 0; start < path.length();)
    {
        auto next = path.indexOfChar (start, '/');
        next = next < 0 ? path.length() : next;
        const auto part = path.substring (start, next);

        if (part == "." || part == "..")
            end = next;

        start = next + 1;
    }

    if (end < 0)
    {
        file = juce::File (path);
        return {};
    }

    char* resolved = ::realpath (path.substring (0, end).toRawUTF8(), nullptr);

    if (resolved == nullptr)
        return systemError (errno);

    file = juce::File (juce::String::fromUTF8 (resolved) + path.substring (end));
    std::free (resolved);
    return {};
}

OutputFile::Target OutputFile::inspect (const juce::File& file)
{
    Target result;
    result.path = file.getFullPathName();

    if (result.path.isEmpty())
    {
        result.refusal = "an empty path names no file";
        return result;
    }

    if (const int fd = ownDescriptorOf (result.path); fd >= 0)
    {
        const int flags = ::fcntl (fd, F_GETFL);

        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
            result.refusal = "descriptor " + juce::String (fd) + " of this program is not open for writing";
        else
            result.kind = Kind::throughDevice;

        result.descriptor = fd;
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

    // A file the run reads is never written, whatever name leads to it.
    if (S_ISREG (info.st_mode))
        result.refusal = RunInputs::refusalOf (result.path);

    if (result.refusal.isNotEmpty())
        return result;

    if (S_ISREG (info.st_mode) && ::faccessat (AT_FDCWD, result.path.toRawUTF8(), W_OK, AT_EACCESS) != 0)
        result.refusal = systemError (errno);
    else if (S_ISREG (info.st_mode))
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

void OutputFile::refuseBecause (const juce::String& why)
{
    target.kind = Kind::refused;
    target.refusal = why;
    error = why;
}

OutputFile::~OutputFile()
{
    releaseRoomInTarget();
    removeTemporaryFile();
    forgetNewFile();
}

bool OutputFile::temporaryStillNamed() const
{
    struct stat held {}, named {};
    return temporaryFd >= 0 && ::fstat (temporaryFd, &held) == 0
        && ::fstatat (folderFd, temporaryName.toRawUTF8(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void OutputFile::removeTemporaryFile()
{
    if (temporaryFd < 0)
        return;

    // Only while its name is still the file made: a name swapped meanwhile is not the run's.
    CleanupOnSignal::Guard guard;

    if (temporaryStillNamed())
        ::unlinkat (folderFd, temporaryName.toRawUTF8(), 0);

    closeTemporaryFile();
}

void OutputFile::closeTemporaryFile()
{
    CleanupOnSignal::forget (cleanupSlot);
    cleanupSlot = -1;

    if (temporaryFd >= 0)
        ::close (temporaryFd);

    if (folderFd >= 0)
        ::close (folderFd);

    temporaryFd = folderFd = -1;
    temporaryPath.clear();
    temporaryName.clear();
}

juce::String OutputFile::fail (const juce::String& why)
{
    if (error.isEmpty())
        error = why;

    return error;
}

int OutputFile::createTemporaryIn (const juce::String& folder, int nameLength)
{
    folderFd = ::open (folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderFd < 0)
        return -1;

    const int fd = createTemporary (folderFd, nameLength, temporaryName, newFileMode);

    if (fd < 0)
    {
        const int why = errno;
        ::close (folderFd);
        folderFd = -1;
        errno = why;
        return -1;
    }

    temporaryPath = juce::File::addTrailingSeparator (folder) + temporaryName;
    return fd;
}

int OutputFile::createTemporaryFile()
{
    if (error.isNotEmpty() || temporaryFd >= 0)
        return -1;

    // Beside the target, so that the rename stays on its file system; what goes through
    // a device, and what goes into a file in a folder the user may not write, waits in
    // the temporary folder. Made and registered at once: a signal never leaves it behind.
    // From here on the run reaches it through what it holds: the folder's descriptor and
    // the file's.
    CleanupOnSignal::Guard guard;
    const bool through = target.kind == Kind::throughDevice;
    const auto elsewhere = TemporaryFolder::get().getFullPathName();
    bool inElsewhere = through;
    int fd = createTemporaryIn (through ? elsewhere : juce::File (target.path).getParentDirectory().getFullPathName(),
                                through ? 9 : (int) juce::File (target.path).getFileName().getNumBytesAsUTF8());

    if (fd < 0 && target.kind == Kind::regularFile && (errno == EACCES || errno == EPERM))
    {
        fd = createTemporaryIn (elsewhere, 9);
        besideTarget = false;
        inElsewhere = true;
    }

    // Where the temporary folder is what fails, it is named.
    const int why = errno;
    struct stat info {};

    if (fd < 0 && inElsewhere)
        fail ("cannot make a temporary file in " + elsewhere + ": " + systemError (why));
    else if (fd < 0)
        fail (systemError (why));
    else if (::fstat (fd, &info) == 0)
        cleanupSlot = CleanupOnSignal::addHeldFile (folderFd, temporaryName.toRawUTF8(), info.st_dev, info.st_ino);

    temporaryFd = fd;
    return fd;
}

std::unique_ptr<juce::FileOutputStream> OutputFile::createStream()
{
    const int fd = createTemporaryFile();

    if (fd < 0)
        return nullptr;

    // Opened again through the descriptor, never by its name, which others may swap.
    auto stream = std::make_unique<juce::FileOutputStream> (juce::File (descriptorPath (fd)));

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

    const auto written = stream.getFile().getSize();

    if (written == expected)
        return {};

    const auto why = reasonForShortWrite (stream.getFile());
    return why.isNotEmpty() ? why : "only " + juce::String (written) + " of " + juce::String (expected) + " bytes could be written";
}

juce::String OutputFile::stage (const void* data, size_t size)
{
    if (error.isNotEmpty())
        return error;

    if (target.kind == Kind::throughDevice)
    {
        staged.replaceAll (data, size);
        isStaged = true;
        return {};
    }

    // Written straight to the descriptor: a write cut short then tells why (EFBIG, ENOSPC).
    const int fd = createTemporaryFile();

    if (fd < 0)
        return error;

    auto why = writeAll (fd, static_cast<const char*> (data), size, 0);

    return why.isEmpty() ? juce::String() : fail (why);
}

bool OutputFile::rewritesInPlace() const
{
    if (target.kind != Kind::regularFile || temporaryFd < 0)
        return false;

    struct stat info {};
    return ! besideTarget || (::stat (target.path.toRawUTF8(), &info) == 0 && info.st_nlink > 1);
}

juce::String OutputFile::checkBeforeCommit()
{
    if (error.isNotEmpty() || isStaged || temporaryFd < 0 || target.kind == Kind::throughDevice)
        return error;

    NameSwapHook::at (temporaryPath.toRawUTF8());

    if (! temporaryStillNamed())
        return fail ("its temporary file " + temporaryPath + " is no longer the file this run wrote (something else was put at its name)");

    const auto now = inspect (juce::File (target.path));

    if (now.kind != Kind::newFile && now.kind != Kind::regularFile)
        return fail (now.refusal.isNotEmpty() ? now.refusal : juce::String ("it is no longer a file"));

    return {};
}

juce::String OutputFile::commit()
{
    if (error.isNotEmpty())
        return error;

    if (isStaged)
    {
        isStaged = false;
        const auto why = writeThrough (staged.getData(), staged.getSize());
        staged.reset();
        return why;
    }

    if (temporaryFd < 0)
        return fail ("nothing was written");

    NameSwapHook::at (temporaryPath.toRawUTF8());

    if (target.kind == Kind::throughDevice)
        return copyThrough();

    // Whatever took the target's place meanwhile is renamed over only when it is a
    // regular file too.
    const auto now = inspect (juce::File (target.path));

    if (now.kind != Kind::newFile && now.kind != Kind::regularFile)
        return fail (now.refusal.isNotEmpty() ? now.refusal : juce::String ("it is no longer a file"));

    if (! besideTarget)
        return replaceInPlace();

    if (const auto why = giveTargetsOwnerAndMode (now.kind == Kind::regularFile); why.isNotEmpty())
        return why == "in place" ? replaceInPlace() : fail (why);

    return renameOverTarget (now.kind == Kind::regularFile);
}

juce::String OutputFile::giveTargetsOwnerAndMode (bool replaces)
{
    const auto name = juce::File (target.path).getFileName();
    struct stat old {}, made {};

    if (! replaces || ::fstatat (folderFd, name.toRawUTF8(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return ::fchmod (temporaryFd, newFileMode) == 0 ? juce::String() : systemError (errno);

    if (! S_ISREG (old.st_mode))
        return "it is no longer a file";

    // What the shell's "> file" keeps: every name of the file, its owner and group, and its
    // mode, set last, as a change of owner clears the set-id bits. A file the new one
    // cannot be given to (another user's, a group the user is not in) is written into
    // instead. Each is set on the file the run holds, never through its name.
    if (old.st_nlink > 1)
        return "in place";

    if (::fstat (temporaryFd, &made) != 0)
        return systemError (errno);

    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown (temporaryFd, old.st_uid, old.st_gid) != 0)
        return "in place";

    return ::fchmod (temporaryFd, old.st_mode & 07777) == 0 ? juce::String() : systemError (errno);
}

juce::String OutputFile::renameOverTarget (bool replaces)
{
    CleanupOnSignal::Guard guard;

    // Renamed only while its name is still the file the run wrote.
    if (! temporaryStillNamed())
        return fail ("its temporary file " + temporaryPath + " is no longer the file this run wrote (something else was put at its name)");

    if (::renameat (folderFd, temporaryName.toRawUTF8(), folderFd, juce::File (target.path).getFileName().toRawUTF8()) != 0)
        return fail (systemError (errno));

    // A new file can be taken back if another output fails; one that replaced a file cannot.
    if (! replaces && ::fstat (temporaryFd, &newFile) == 0)
        newFileFolderFd = ::fcntl (folderFd, F_DUPFD_CLOEXEC, 0);

    closeTemporaryFile();
    return {};
}

void OutputFile::takeBackNewFile()
{
    if (newFileFolderFd < 0)
        return;

    const auto name = juce::File (target.path).getFileName();

    if (SameFile::namedAt (newFileFolderFd, name.toRawUTF8(), newFile.st_dev, newFile.st_ino))
        ::unlinkat (newFileFolderFd, name.toRawUTF8(), 0);

    forgetNewFile();
}

void OutputFile::forgetNewFile()
{
    if (newFileFolderFd >= 0)
        ::close (newFileFolderFd);

    newFileFolderFd = -1;
}

juce::String OutputFile::writeThrough (const void* data, size_t size)
{
    const auto why = sendThrough (target, fifo, [data, size] (int fd, int limitSeconds)
    {
        return writeAll (fd, static_cast<const char*> (data), size, limitSeconds);
    });

    return why.isEmpty() ? juce::String() : fail (why);
}

juce::String OutputFile::copyThrough()
{
    off_t size = 0;
    const int from = openFinished (temporaryFd, size);

    if (from < 0)
        return fail ("the output could not be read back");

    // Its name goes at once; what was written stays readable through from.
    removeTemporaryFile();
    const auto why = sendThrough (target, fifo, [from, size] (int fd, int limitSeconds)
    {
        return copyAll (from, size, fd, limitSeconds);
    });

    ::close (from);
    return why.isEmpty() ? juce::String() : fail (why);
}

juce::String OutputFile::reserveInPlace()
{
    if (error.isNotEmpty() || inPlaceFd >= 0 || ! rewritesInPlace())
        return error;

    return takeRoomInTarget();
}

juce::String OutputFile::takeRoomInTarget()
{
    // Room for the whole output is taken in the file before a byte of it changes (also
    // where the file is longer but sparse), so a full disk or a size limit leaves the file
    // as it was; so does a run that fails later (releaseRoomInTarget).
    struct stat made {};

    if (::fstat (temporaryFd, &made) != 0)
        return fail (systemError (errno));

    CleanupOnSignal::Guard guard;
    const int fd = ::open (target.path.toRawUTF8(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);

    if (fd < 0)
        return fail (systemError (errno));

    if (::fstat (fd, &inPlaceBefore) != 0 || ! S_ISREG (inPlaceBefore.st_mode))
    {
        ::close (fd);
        return fail ("it is no longer a file");
    }

    inPlaceFd = fd;
    const int reserved = made.st_size > 0 ? ::posix_fallocate (fd, 0, made.st_size) : 0;

    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
    {
        releaseRoomInTarget();
        return fail (systemError (reserved));
    }

    return {};
}

void OutputFile::releaseRoomInTarget()
{
    if (inPlaceFd < 0)
        return;

    // What was taken past its end goes again; within it, taken room reads as before. A
    // truncation marks the file changed, also to its own length: only one that grew is
    // cut, and its times are put back.
    struct stat now {};

    if (::fstat (inPlaceFd, &now) == 0 && now.st_size != inPlaceBefore.st_size && ::ftruncate (inPlaceFd, inPlaceBefore.st_size) == 0)
    {
        const struct timespec times[2] { inPlaceBefore.st_atim, inPlaceBefore.st_mtim };
        (void) ::futimens (inPlaceFd, times);
    }

    ::close (inPlaceFd);
    inPlaceFd = -1;
}

juce::String OutputFile::replaceInPlace()
{
    off_t size = 0;
    const int from = openFinished (temporaryFd, size);

    if (from < 0)
        return fail ("the output could not be read back");

    if (inPlaceFd < 0)
        if (const auto why = takeRoomInTarget(); why.isNotEmpty())
        {
            ::close (from);
            removeTemporaryFile();
            return why;
        }

    // A signal meanwhile waits: the file is never left half rewritten.
    CleanupOnSignal::Guard guard;
    auto why = copyAll (from, size, inPlaceFd, 0);

    if (why.isEmpty() && ::ftruncate (inPlaceFd, size) != 0)
        why = systemError (errno);

    if (::close (inPlaceFd) != 0 && why.isEmpty())
        why = systemError (errno);

    inPlaceFd = -1;
    ::close (from);
    removeTemporaryFile();
    return why.isEmpty() ? juce::String() : fail (why);
}

//==============================================================================
juce::String OutputFile::write (const juce::File& file, const void* data, size_t size, Fifo fifo)
{
    OutputFile output (file, fifo);

    if (output.error.isNotEmpty())
        return output.error;

    if (output.target.kind == Kind::throughDevice)
        return output.writeThrough (data, size);

    const auto why = output.stage (data, size);
    return why.isNotEmpty() ? why : output.commit();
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
