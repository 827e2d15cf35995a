#include "tools/MadeFiles.h"

#include "tools/CleanupOnSignal.h"
#include "tools/NameSwapHook.h"
#include "tools/OutputFile.h"

#include <cerrno>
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

int MadeFiles::folderDescriptor (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    if (const auto found = openFolders.find (path); found != openFolders.end())
        return found->second;

    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
        keepOpen (folder, fd);

    return fd;
}

bool MadeFiles::makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    juce::Array<juce::File> missing;   // outermost first

    for (auto f = folder; ! f.exists() && ! f.isRoot(); f = f.getParentDirectory())
        missing.insert (0, f);

    // Each made inside the one made before, through its descriptor.
    int parentFd = missing.isEmpty() ? -1 : folderDescriptor (missing.getFirst().getParentDirectory());

    for (const auto& f : missing)
        if (parentFd >= 0)
            parentFd = makeFolderAt (parentFd, f);

    return folder.isDirectory();
}

int MadeFiles::makeFolderAt (int parentFd, const juce::File& path)
{
    const auto name = path.getFileName();

    // Made and registered at once: a stop finds it registered or not made.
    CleanupOnSignal::Guard guard;
    const bool made = ::mkdirat (parentFd, name.toRawUTF8(), 0777) == 0;

    if (! made && errno != EEXIST)
        return -1;

    const int fd = ::openat (parentFd, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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

juce::String MadeFiles::write (const juce::File& file, const void* data, size_t size)
{
    // A file that was there before is replaced, not made: a failed run leaves it.
    if (file.exists())
        return OutputFile::write (file, data, size);

    // A new file is put in place and registered at once: a stop finds it registered or
    // not there.
    CleanupOnSignal::Guard guard;
    const auto error = OutputFile::write (file, data, size);
    const int parentFd = error.isEmpty() ? folderDescriptor (file.getParentDirectory()) : -1;
    const auto name = file.getFileName();
    struct stat info {};

    if (parentFd >= 0 && ::fstatat (parentFd, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode))
    {
        files.push_back ({ file, parentFd, info.st_dev, info.st_ino });
        cleanupSlots.add (CleanupOnSignal::addHeldFile (parentFd, name.toRawUTF8(), info.st_dev, info.st_ino));
    }

    return error;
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
