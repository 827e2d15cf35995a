/*
 * Makes a folder inside a parent folder and keeps both open, recording the new folder's device and
 * inode so that later steps can tell whether its name still leads to it. Making opens or
 * duplicates the parent, then makeIn creates, opens and stats the folder, and optionally registers
 * it with CleanupOnSignal under a guard. Removing and moving compare the name against the kept
 * identity before touching it. release() drops the registration before closing either descriptor,
 * and both remove() and moveTo() end with it.
 */
#include "HeldFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CleanupOnSignal.h"
#include "NameSwapHook.h"
#include "TreeRemoval.h"

namespace
{
juce::String systemError (int number)
{
    return juce::String::fromUTF8 (std::strerror (number));
}
}

HeldFolder::~HeldFolder()
{
    release();
}

juce::File HeldFolder::getPath() const
{
    // An empty name means nothing is held, so an empty File is returned.
    return name.isEmpty() ? juce::File() : juce::File (juce::File::addTrailingSeparator (parentPath) + name);
}

int HeldFolder::make (const juce::File& parent, const juce::String& newName, mode_t mode, bool removeOnStop)
{
    // Any folder held before is let go first (it stays on disc), so one object never holds two.
    release();
    const auto where = parent.getFullPathName();
    const int from = ::open (where.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    // makeIn takes over the descriptor and closes it on every failure.
    return from < 0 ? errno : makeIn (from, where, newName, mode, removeOnStop);
}

int HeldFolder::make (int folderFd, const juce::String& where, const juce::String& newName, mode_t mode, bool removeOnStop)
{
    release();
    // Duplicated so the caller's descriptor stays theirs; the copy is close-on-exec like the
    // path-opened one.
    const int from = ::fcntl (folderFd, F_DUPFD_CLOEXEC, 0);

    return from < 0 ? errno : makeIn (from, where, newName, mode, removeOnStop);
}

int HeldFolder::makeIn (int from, const juce::String& where, const juce::String& newName, mode_t mode, bool removeOnStop)
{
    // Made, opened and registered at once: a stop finds it held or not made.
    CleanupOnSignal::Guard guard;

    if (::mkdirat (from, newName.toRawUTF8(), mode) != 0)
    {
        // Saved before close(), which may overwrite errno.
        const int why = errno;
        ::close (from);
        return why;
    }

    // O_NOFOLLOW makes a link swapped in at the name fail to open instead of being followed.
    const int made = ::openat (from, newName.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};

    if (made < 0 || ::fstat (made, &info) != 0)
    {
        // Swapped before it could be opened: what is there now is not this run's.
        const int why = made < 0 ? errno : EIO;
        if (made >= 0)
            ::close (made);
        ::close (from);
        return why;
    }

    // Fields are set only after every step succeeded, so a failed make leaves the object released.
    parentPath = where;
    name = newName;
    parentFd = from;
    fd = made;
    device = info.st_dev;
    inode = info.st_ino;

    if (removeOnStop)
        cleanupSlot = CleanupOnSignal::addHeldFolder (parentFd, name.toRawUTF8(), fd, device, inode);

    return 0;
}

juce::String HeldFolder::checkName() const
{
    if (fd < 0)
        return "it is not held";

    NameSwapHook::at (getPath().getFullPathName().toRawUTF8());
    struct stat info {};

    // AT_SYMLINK_NOFOLLOW stats a link at the name itself, whose inode then differs from the kept
    // one.
    if (::fstatat (parentFd, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return getPath().getFullPathName() + " is gone: " + systemError (errno);

    if (info.st_dev != device || info.st_ino != inode)
        return getPath().getFullPathName() + " is no longer the folder this run made (something else was put at its name)";

    return {};
}

juce::String HeldFolder::remove()
{
    if (fd < 0)
        return {};

    // Still registered while it goes: a stop meanwhile removes what is left.
    if (! TreeRemoval::empty (fd))
        return "cannot remove all that " + getPath().getFullPathName() + " holds";

    if (const auto why = checkName(); why.isNotEmpty())
        return why;

    // A name that vanished between the check and the unlink counts as removed.
    if (::unlinkat (parentFd, name.toRawUTF8(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return systemError (errno);

    // Dropping the hold also drops the stop registration, since nothing is left to remove.
    release();
    return {};
}

juce::String HeldFolder::moveTo (int toFd, const juce::String& toName)
{
    if (const auto why = checkName(); why.isNotEmpty())
        return why;

    CleanupOnSignal::Guard guard;

    if (::renameat (parentFd, name.toRawUTF8(), toFd, toName.toRawUTF8()) != 0)
        return systemError (errno);

    // After the rename the kept name no longer leads to the folder, so it is let go.
    release();
    return {};
}

void HeldFolder::release()
{
    // Forgotten before its descriptors close: a stop never uses a closed one.
    CleanupOnSignal::Guard guard;
    CleanupOnSignal::forget (cleanupSlot);
    cleanupSlot = -1;

    if (fd >= 0)
        ::close (fd);

    if (parentFd >= 0)
        ::close (parentFd);

    fd = parentFd = -1;
    name.clear();
    parentPath.clear();
}

void HeldFolder::shareWithChildren()
{
    // Clearing the descriptor flags removes close-on-exec from the folder's own descriptor only;
    // the parent's stays close-on-exec.
    if (fd >= 0)
        ::fcntl (fd, F_SETFD, 0);
}
