#include "tools/MadeFiles.h"

#include "tools/CleanupOnSignal.h"
#include "tools/NameSwapHook.h"
#include "tools/OutputFile.h"

#include <cerrno>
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

int MadeFiles::writeNew (int parentFd, const juce::File& file, const void* data, size_t size)
{
    const auto name = file.getFileName();
    Made made { file, parentFd, 0, 0 };
    int fd = -1;

    {
        // Made and registered at once: a stop finds it registered or not made. Recorded by
        // what was opened, never by a second look at its name.
        CleanupOnSignal::Guard guard;
        fd = ::openat (parentFd, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        struct stat info {};

        if (fd < 0)
            return errno;

        if (::fstat (fd, &info) != 0)
        {
            const int why = errno;
            ::close (fd);
            ::unlinkat (parentFd, name.toRawUTF8(), 0);
            return why;
        }

        made.device = info.st_dev;
        made.inode = info.st_ino;
        files.push_back (made);
        cleanupSlots.add (CleanupOnSignal::addHeldFile (parentFd, name.toRawUTF8(), made.device, made.inode));
    }

    int why = writeAll (fd, data, size);

    if (::close (fd) != 0 && why == 0)
        why = errno;

    // Half a file is never left: it goes at once, while its name still is it.
    if (why != 0)
    {
        CleanupOnSignal::Guard guard;
        removeMade (made, false);
        CleanupOnSignal::forget (cleanupSlots.getLast());
        cleanupSlots.removeLast();
        files.pop_back();
    }

    return why;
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
    struct stat info {};

    if (::fstatat (made.parentFd, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == made.device
        && info.st_ino == made.inode)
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
