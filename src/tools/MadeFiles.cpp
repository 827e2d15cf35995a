#include "tools/MadeFiles.h"

#include "tools/CleanupOnSignal.h"
#include "tools/NameSwapHook.h"
#include "tools/OutputFile.h"
#include "tools/SameFile.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

MadeFiles::~MadeFiles()
{
    forgetAll();
}

void MadeFiles::forgetAll()
{
    // Forgotten before the descriptors they use close.
    for (const auto slot : cleanupSlots)
        CleanupOnSignal::forget (slot);

    cleanupSlots.clear();

    for (const auto fd : descriptors)
        ::close (fd);

    descriptors.clear();
    openFolders.clear();
}

void MadeFiles::keepOpen (const juce::File& folder, int fd)
{
    // Open until all is forgotten: what was recorded through an earlier one still uses it.
    descriptors.push_back (fd);
    openFolders[folder.getFullPathName()] = fd;
}

bool MadeFiles::holdsFolderAbove (const juce::File& folder) const
{
    for (auto f = folder.getParentDirectory(); ; f = f.getParentDirectory())
    {
        if (openFolders.count (f.getFullPathName()) > 0)
            return true;

        if (f.isRoot() || f.getParentDirectory() == f)
            return false;
    }
}

int MadeFiles::folderDescriptor (const juce::File& folder, bool make)
{
    const auto path = folder.getFullPathName();

    if (const auto found = openFolders.find (path); found != openFolders.end())
        return found->second;

    const auto parent = folder.getParentDirectory();
    const bool top = parent == folder;

    // Only a folder that nothing held leads to is opened by the path given.
    if (top || ! holdsFolderAbove (folder))
    {
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            keepOpen (folder, fd);
            return fd;
        }

        if (top || ! make || errno != ENOENT)
            return -1;
    }

    const int parentFd = folderDescriptor (parent, make);

    if (parentFd < 0)
        return -1;

    if (make)
        return makeFolderAt (parentFd, folder);

    const int fd = ::openat (parentFd, folder.getFileName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
        keepOpen (folder, fd);

    return fd;
}

namespace
{
// Whether the system can open the path at all: what is reached through a folder held but
// could not be opened by its name afterwards is never made.
bool fitsPathLimit (const juce::File& file)
{
    return file.getFullPathName().getNumBytesAsUTF8() < PATH_MAX;
}
}

bool MadeFiles::makeFolder (const juce::File& folder)
{
    return fitsPathLimit (folder) && folderDescriptor (folder, true) >= 0;
}

int MadeFiles::makeFolderAt (int parentFd, const juce::File& path)
{
    const auto name = path.getFileName();

    // Made and registered at once: a stop finds it registered or not made.
    CleanupOnSignal::Guard guard;
    const bool made = ::mkdirat (parentFd, name.toRawUTF8(), 0777) == 0;

    if (! made && errno != EEXIST)
        return -1;

    // One made now is never reached through a link; one there before is followed as found.
    const int fd = ::openat (parentFd, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (made ? O_NOFOLLOW : 0));
    struct stat info {};

    if (fd < 0 || ::fstat (fd, &info) != 0)
    {
        if (fd >= 0)
            ::close (fd);

        return -1;
    }

    keepOpen (path, fd);

    if (made)
    {
        folders.push_back ({ path, parentFd, info.st_dev, info.st_ino });
        cleanupSlots.add (CleanupOnSignal::addHeldFolderIfEmpty (parentFd, name.toRawUTF8(), info.st_dev, info.st_ino));
    }

    return fd;
}

namespace
{
juce::String systemError (int number)
{
    return juce::String::fromUTF8 (std::strerror (number));
}

// Writes all of data to fd. Returns 0 or the errno of the failing step.
int writeAll (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    for (size_t at = 0; at < size;)
    {
        const auto done = ::write (fd, bytes + at, size - at);

        if (done > 0)
            at += (size_t) done;
        else if (done == 0)
            return ENOSPC;
        else if (errno != EINTR)
            return errno;
    }

    return 0;
}
}

namespace
{
// Gives the whole file at staged in the folder its name, only where nothing has that name
// yet: the rename that never replaces; where the file system has none, a second link (which
// never replaces either) and the staged name taken away; where it has no links either (and
// so none another user could put there), a rename after a look that the name is free.
int putInPlace (int parentFd, const char* staged, const char* name)
{
    if (::renameat2 (parentFd, staged, parentFd, name, RENAME_NOREPLACE) == 0)
        return 0;

    if (errno != EINVAL && errno != ENOSYS)
        return errno;

    if (::linkat (parentFd, staged, parentFd, name, 0) == 0)
    {
        ::unlinkat (parentFd, staged, 0);
        return 0;
    }

    if (errno != EPERM && errno != EOPNOTSUPP)
        return errno;

    struct stat info {};
    if (::fstatat (parentFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;

    return ::renameat (parentFd, staged, parentFd, name) == 0 ? 0 : errno;
}

}

int MadeFiles::stageNew (int parentFd, const juce::File& staged)
{
    // Made and registered at once: a stop finds it registered or not made. Recorded by
    // what was opened, never by a second look at its name.
    CleanupOnSignal::Guard guard;
    const auto name = staged.getFileName();
    const int fd = ::openat (parentFd, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    struct stat info {};

    if (fd < 0)
        return -1;

    if (::fstat (fd, &info) != 0)
    {
        const int why = errno;
        ::close (fd);
        ::unlinkat (parentFd, name.toRawUTF8(), 0);
        errno = why;
        return -1;
    }

    files.push_back ({ staged, parentFd, info.st_dev, info.st_ino });
    cleanupSlots.add (CleanupOnSignal::addHeldFile (parentFd, name.toRawUTF8(), info.st_dev, info.st_ino));
    return fd;
}

void MadeFiles::dropLast()
{
    CleanupOnSignal::Guard guard;
    removeMade (files.back(), false);
    CleanupOnSignal::forget (cleanupSlots.getLast());
    cleanupSlots.removeLast();
    files.pop_back();
}

int MadeFiles::writeNew (int parentFd, const juce::File& file, const void* data, size_t size)
{
    // Written whole under a hidden name beside it first: under its own name a file is
    // never half written, not even after a kill.
    const auto staged = file.getSiblingFile (".tonalyx-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    const int fd = stageNew (parentFd, staged);

    if (fd < 0)
        return errno;

    int why = writeAll (fd, data, size);

    if (::close (fd) != 0 && why == 0)
        why = errno;

    if (why != 0)
    {
        dropLast();
        return why;
    }

    NameSwapHook::at (staged.getFullPathName().toRawUTF8());
    CleanupOnSignal::Guard guard;
    auto& made = files.back();

    if (! SameFile::namedAt (parentFd, staged.getFileName().toRawUTF8(), made.device, made.inode))
    {
        dropLast();
        return swappedAway;
    }

    if ((why = putInPlace (parentFd, staged.getFileName().toRawUTF8(), file.getFileName().toRawUTF8())) != 0)
    {
        dropLast();
        return why;
    }

    // Under its name now: the record and a stop's entry follow it.
    made.path = file;
    CleanupOnSignal::forget (cleanupSlots.getLast());
    cleanupSlots.getReference (cleanupSlots.size() - 1)
        = CleanupOnSignal::addHeldFile (parentFd, file.getFileName().toRawUTF8(), made.device, made.inode);

    if (! SameFile::namedAt (parentFd, file.getFileName().toRawUTF8(), made.device, made.inode))
    {
        dropLast();
        return swappedAway;
    }

    return 0;
}

juce::String MadeFiles::write (const juce::File& file, const void* data, size_t size)
{
    if (! fitsPathLimit (file))
        return systemError (ENAMETOOLONG);

    const int parentFd = folderDescriptor (file.getParentDirectory(), false);

    if (parentFd < 0)
        return "cannot open the folder " + file.getParentDirectory().getFullPathName() + ": " + systemError (errno);

    const int why = writeNew (parentFd, file, data, size);

    if (why == 0)
        return {};

    if (why == swappedAway)
        return "the file " + file.getFullPathName() + " was taken away while this run wrote it (something else was put at its name); nothing was put in its place";

    if (why != EEXIST)
        return systemError (why);

    // There before: replaced as any output, in the folder held, and left by a failed run.
    return OutputFile::write (juce::File ("/proc/self/fd/" + juce::String (parentFd) + "/" + file.getFileName()), data, size);
}

juce::File MadeFiles::through (const juce::File& file) const
{
    const auto held = [this] (const juce::File& folder)
    {
        const auto found = openFolders.find (folder.getFullPathName());
        return found == openFolders.end() ? juce::String() : "/proc/self/fd/" + juce::String (found->second);
    };

    if (const auto folder = held (file); folder.isNotEmpty())
        return juce::File (folder);

    // As text: a name starting with "~" is a name.
    const auto parent = held (file.getParentDirectory());
    return parent.isEmpty() ? file : juce::File (parent + "/" + file.getFileName());
}

juce::String MadeFiles::write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return write (file, bytes.getData(), bytes.getSize());
}

void MadeFiles::removeMade (const Made& made, bool isFolder)
{
    const auto name = made.path.getFileName();
    NameSwapHook::at (made.path.getFullPathName().toRawUTF8());

    if (SameFile::namedAt (made.parentFd, name.toRawUTF8(), made.device, made.inode))
        ::unlinkat (made.parentFd, name.toRawUTF8(), isFolder ? AT_REMOVEDIR : 0);
}

void MadeFiles::remove()
{
    // One entry at a time, never a recursive delete: a folder that holds anything else stays.
    for (const auto& file : files)
        removeMade (file, false);

    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        removeMade (*it, true);

    forgetAll();
    files.clear();
    folders.clear();
}
