#include "OutputFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ToolArguments.h"
#include "tools/CleanupOnSignal.h"
#include "tools/RunInputs.h"
#include "tools/SameFile.h"
#include "tools/TreeRemoval.h"

namespace
{
juce::String systemError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

// The first item below folder that the command would not write, links and anything
// that is neither a file nor a folder included, or a file that it reads under another
// name; empty when there is none.
juce::String foreignItem (const juce::File& folder, const OutputFolder::IsOwnItem& isOwnItem,
                          const std::vector<RunInputs::Input>& inputs)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        const auto relative = file.getRelativePathFrom (folder);
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return "cannot look at \"" + relative + "\" in it";

        const bool isFolder = S_ISDIR (info.st_mode);

        const auto identity = S_ISREG (info.st_mode) ? SameFile::of (file) : SameFile::Identity();

        for (const auto& input : inputs)
            if (auto why = RunInputs::fileOverlap (identity, input); why.isNotEmpty())
                return file.getFullPathName() + " " + why;

        if ((! isFolder && ! S_ISREG (info.st_mode)) || ! isOwnItem (relative, isFolder))
            return "it holds \"" + relative + "\", which this command does not write";
    }

    return {};
}
}

juce::String OutputFolder::checkReplaceable (const juce::File& folder, const juce::Array<juce::File>& inputs,
                                             const IsOwnItem& isOwnItem)
{
    if (folder == juce::File())
        return "an empty path names no folder";

    if (! ToolArguments::mayBeMadeAFolder (folder))
        return "something other than a folder is there";

    const auto target = SameFile::resolved (folder);
    const auto working = juce::File::getCurrentWorkingDirectory();

    if (SameFile::same (target, working))
        return "it is the working folder";

    if (SameFile::isInside (working, target))
        return "it holds the working folder";

    std::vector<RunInputs::Input> read;

    for (const auto& input : inputs)
        read.emplace_back (input, (input.isDirectory() ? "the folder " : "the file ") + input.getFullPathName() + ", which this command reads",
                           input.isDirectory());

    for (const auto& input : read)
        if (auto why = RunInputs::overlap (target, true, input); why.isNotEmpty())
            return "it " + why;

    return target.isDirectory() ? foreignItem (target, isOwnItem, read) : juce::String();
}

OutputFolder::~OutputFolder()
{
    removeHiddenFolder (building, cleanupSlot, buildingLock);
}

juce::String OutputFolder::replace (const juce::File& folder, const juce::Array<juce::File>& readInputs, const IsOwnItem& own)
{
    if (auto why = checkReplaceable (folder, readInputs, own); why.isNotEmpty())
        return why;

    place = folder;
    inputs = readInputs;
    isOwnItem = own;

    if (const auto made = folder.getParentDirectory().createDirectory(); made.failed())
        return made.getErrorMessage();

    removeStaleHiddenFolders();
    return makeHiddenFolder (building, cleanupSlot, buildingLock);
}

juce::String OutputFolder::hiddenPrefix() const
{
    auto name = place.getFileName();

    while (name.getNumBytesAsUTF8() > 200)
        name = name.dropLastCharacters (1);

    return "." + name + ".tonalyx-";
}

void OutputFolder::removeStaleHiddenFolders() const
{
    const auto prefix = hiddenPrefix();
    const auto parent = place.getParentDirectory();

    // Compared as text: a name may hold wildcard characters.
    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto name = entry.getFile().getFileName();

        if (! name.startsWith (prefix) || name.length() != prefix.length() + 6)
            continue;

        const auto path = entry.getFile().getFullPathName();
        struct stat info {};

        // Only a folder of this user's own, not a link; one that a live run holds stays.
        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
            continue;

        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            continue;

        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            TreeRemoval::remove (path.toRawUTF8());

        ::close (fd);
    }
}

juce::File OutputFolder::finalPlaceOf (const juce::File& file) const
{
    if (file == juce::File())
        return {};

    // As text: a name starting with "~" is a name.
    return juce::File (place.getFullPathName() + "/" + file.getRelativePathFrom (building));
}

juce::String OutputFolder::finish()
{
    // The earlier contents are removed now: they are checked where that happens.
    if (auto why = checkReplaceable (place, inputs, isOwnItem); why.isNotEmpty())
        return why;

    const auto from = building.getFullPathName();
    const auto to = place.getFullPathName();

    {
        // Done whole before a stop cleans up: the hidden folder holds the new contents or,
        // once they are in place, the old ones.
        CleanupOnSignal::Guard guard;
        struct stat info {};

        if (::lstat (to.toRawUTF8(), &info) != 0)
        {
            if (::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
                return systemError (errno);

            CleanupOnSignal::forget (cleanupSlot);
            cleanupSlot = -1;
            building = juce::File();
            ::close (buildingLock);
            buildingLock = -1;
            return {};
        }

        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_EXCHANGE) != 0)
        {
            // A file system without the exchange: the folder goes aside, onto a hidden
            // folder of its own, and the new one takes its place.
            if (errno != EINVAL && errno != ENOSYS)
                return systemError (errno);

            juce::File aside;
            int asideSlot = -1, asideLock = -1;

            if (auto why = makeHiddenFolder (aside, asideSlot, asideLock); why.isNotEmpty())
                return why;

            if (::rename (to.toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
            {
                const int error = errno;
                removeHiddenFolder (aside, asideSlot, asideLock);
                return systemError (error);
            }

            if (::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
            {
                const int error = errno;
                ::rename (aside.getFullPathName().toRawUTF8(), to.toRawUTF8());
                removeHiddenFolder (aside, asideSlot, asideLock);
                return systemError (error);
            }

            CleanupOnSignal::forget (cleanupSlot);
            ::close (buildingLock);
            building = aside;
            cleanupSlot = asideSlot;
            buildingLock = asideLock;
        }
    }

    const auto earlier = building;

    if (! removeHiddenFolder (building, cleanupSlot, buildingLock))
        return "its earlier contents could not be removed from " + earlier.getFullPathName();

    return {};
}

juce::String OutputFolder::makeHiddenFolder (juce::File& made, int& slot, int& lock) const
{
    const auto prefix = hiddenPrefix();
    const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    juce::Random random (juce::Time::getHighResolutionTicks() ^ ((juce::int64) ::getpid() << 32));

    // Made and registered at once: a signal never leaves it behind.
    CleanupOnSignal::Guard guard;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::String suffix;

        for (int i = 0; i < 6; ++i)
            suffix += letters[random.nextInt (letters.length())];

        const juce::File candidate (place.getParentDirectory().getFullPathName() + "/" + prefix + suffix);

        // With the mode the umask gives, as the folder itself would be made.
        if (::mkdir (candidate.getFullPathName().toRawUTF8(), 0777) == 0)
        {
            made = candidate;
            slot = CleanupOnSignal::addFolder (candidate.getFullPathName().toRawUTF8());

            // Held while this run lives: a later run removes only one that nobody holds, the
            // leftover of a run that was killed.
            lock = ::open (candidate.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (lock >= 0)
                ::flock (lock, LOCK_EX | LOCK_NB);

            return {};
        }

        if (errno != EEXIST)
            return systemError (errno);
    }

    return systemError (EEXIST);
}

bool OutputFolder::removeHiddenFolder (juce::File& folder, int& slot, int& lock)
{
    if (folder == juce::File())
        return true;

    const bool removed = TreeRemoval::remove (folder.getFullPathName().toRawUTF8());
    CleanupOnSignal::Guard guard;
    CleanupOnSignal::forget (slot);
    folder = juce::File();
    slot = -1;

    if (lock >= 0)
        ::close (lock);

    lock = -1;
    return removed;
}
