#include "OutputFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ToolArguments.h"
#include "tools/CleanupOnSignal.h"
#include "tools/NameSwapHook.h"
#include "tools/RunInputs.h"
#include "tools/SameFile.h"
#include "tools/TreeRemoval.h"

namespace
{
juce::String systemError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

// Puts `from` (in the folder open at fromFd) in the place of `to` (in the one open at
// toFd), which is there: the two exchanged in one step or, on a file system without the
// exchange, `to` moved to `aside` (in fromFd's folder) first and put back when the second
// move fails. exchanged: which of the two happened. Returns the error, empty on success.
juce::String exchangeOrSetAside (int fromFd, const char* from, int toFd, const char* to, const char* aside, bool& exchanged)
{
    exchanged = ::renameat2 (fromFd, from, toFd, to, RENAME_EXCHANGE) == 0;

    if (exchanged)
        return {};

    if (errno != EINVAL && errno != ENOSYS)
        return systemError (errno);

    if (::renameat (toFd, to, fromFd, aside) != 0)
        return systemError (errno);

    if (::renameat (fromFd, from, toFd, to) != 0)
    {
        const int error = errno;
        ::renameat (fromFd, aside, toFd, to);
        return systemError (error);
    }

    return {};
}

// Puts back what finish kept in the folder open at intoFd into the place of `to` (in the
// folder open at toFd): the earlier contents, exchanged into the contents' place or put
// aside on a file system without the exchange; where there were none, the new contents
// leave for intoFd's folder.
juce::String takeBackFrom (int intoFd, int toFd, const char* to)
{
    struct stat info {};
    const char* earlier = nullptr;

    for (const char* name : { "contents", "earlier" })
        if (::fstatat (intoFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            earlier = name;

    CleanupOnSignal::Guard guard;

    if (earlier == nullptr)
        return ::renameat (toFd, to, intoFd, "new") == 0 || errno == ENOENT ? juce::String() : systemError (errno);

    bool exchanged = false;
    return exchangeOrSetAside (intoFd, earlier, toFd, to, "new", exchanged);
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
    // Not put in place: the run failed, and leaves things as they were.
    removeStagingFolder();
    parentMade.discard();

    for (const int fd : { folderFd, keptFd, keptContentsFd })
        if (fd >= 0)
            ::close (fd);
}

juce::String OutputFolder::workIn (int fd)
{
    const int copy = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);

    if (copy < 0)
        return systemError (errno);

    if (folderFd >= 0)
        ::close (folderFd);

    folderFd = copy;
    return {};
}

juce::File OutputFolder::folderToActIn() const
{
    return folderFd >= 0 ? juce::File ("/proc/self/fd/" + juce::String (folderFd)) : place.getParentDirectory();
}

juce::File OutputFolder::placeToActOn() const
{
    // As text: a name starting with "~" is a name.
    return folderFd >= 0 ? juce::File (folderToActIn().getFullPathName() + "/" + place.getFileName()) : place;
}

juce::String OutputFolder::replace (const juce::File& folder, const juce::Array<juce::File>& readInputs, const IsOwnItem& own)
{
    place = folder;
    inputs = readInputs;
    isOwnItem = own;

    if (auto why = checkReplaceable (placeToActOn(), readInputs, own); why.isNotEmpty())
        return why;

    // A folder the run holds is there; one it makes is worked in through what it holds.
    if (folderFd < 0)
        if (const auto why = makeParent(); why.isNotEmpty())
            return why;

    removeStaleStagingFolders();
    return makeStagingFolder();
}

juce::String OutputFolder::makeParent()
{
    const auto parent = place.getParentDirectory();

    if (const auto why = parentMade.make (parent); why.isNotEmpty())
        return why;

    const auto reached = parentMade.through (parent);

    if (reached == parent)
        return {};

    const int fd = ::open (reached.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return systemError (errno);

    const auto why = workIn (fd);
    ::close (fd);
    return why;
}

juce::String OutputFolder::hiddenPrefix() const
{
    return hiddenPrefixOf (place);
}

juce::String OutputFolder::hiddenPrefixOf (const juce::File& folder)
{
    auto name = folder.getFileName();

    while (name.getNumBytesAsUTF8() > 200)
        name = name.dropLastCharacters (1);

    return "." + name + ".tonalyx-";
}

namespace
{
// What a staging folder holds besides the new contents: its mark, the full name of the
// folder it is for.
const char* const markName = "target";
const char* const contentsName = "contents";

// Removes every item in the folder open at fd but the one named kept, each on its own:
// one that cannot be removed leaves the others to go. False when anything of them stays.
bool removeEachItemAt (int fd, const char* kept)
{
    const int listed = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir (listed);

    if (listing == nullptr)
    {
        if (listed >= 0)
            ::close (listed);

        return false;
    }

    ::rewinddir (listing);
    juce::StringArray names;

    while (const auto* entry = ::readdir (listing))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0
            && (kept == nullptr || std::strcmp (entry->d_name, kept) != 0))
            names.add (juce::String::fromUTF8 (entry->d_name));

    ::closedir (listing);
    bool removed = true;

    for (const auto& name : names)
        removed = TreeRemoval::removeAt (fd, name.toRawUTF8()) && removed;

    return removed;
}

// Empties a staging folder open at fd, as much of it as can go (each folder kept aside in
// its contents on its own), all but its mark: one that cannot go whole stays marked, for a
// later run to remove once it can. True when only the mark is left.
bool emptyMarkedFolder (int fd)
{
    bool removed = true;
    const int contents = ::openat (fd, contentsName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (contents >= 0)
    {
        removed = removeEachItemAt (contents, nullptr);
        ::close (contents);
    }
    else if (errno != ENOENT)
    {
        removed = false;
    }

    return removeEachItemAt (fd, markName) && removed;
}

// Whether the folder open at fd is marked as the staging folder of a target of that name.
bool isMarkedFor (int fd, const juce::String& targetName)
{
    const int mark = ::openat (fd, markName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

    if (mark < 0)
        return false;

    struct stat info {};
    char text[1024];
    ssize_t got = -1;

    if (::fstat (mark, &info) == 0 && S_ISREG (info.st_mode) && info.st_size < (off_t) sizeof (text))
        while ((got = ::read (mark, text, sizeof (text))) < 0 && errno == EINTR) {}

    ::close (mark);
    const auto* wanted = targetName.toRawUTF8();
    return got >= 0 && (size_t) got == std::strlen (wanted) && std::memcmp (text, wanted, (size_t) got) == 0;
}
}

namespace
{
// Empties the stale staging folder open at fd through it, then removes its name (path) while
// that still is the same folder.
bool removeStaleFolder (int fd, const struct stat& opened, const juce::String& path)
{
    if (! emptyMarkedFolder (fd) || ! TreeRemoval::removeAt (fd, markName))
        return false;

    const auto parent = juce::File (path).getParentDirectory().getFullPathName();
    const int parentFd = ::open (parent.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto name = juce::File (path).getFileName();
    struct stat now {};
    bool removed = false;

    if (parentFd >= 0 && ::fstatat (parentFd, name.toRawUTF8(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)
        removed = ::unlinkat (parentFd, name.toRawUTF8(), AT_REMOVEDIR) == 0;

    if (parentFd >= 0)
        ::close (parentFd);

    return removed;
}
}

void OutputFolder::removeStaleStagingFolders()
{
    const auto prefix = hiddenPrefix();
    const auto parent = folderToActIn();

    // Compared as text: a name may hold wildcard characters.
    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto name = entry.getFile().getFileName();

        if (! name.startsWith (prefix) || name.length() != prefix.length() + 6)
            continue;

        const auto path = entry.getFile().getFullPathName();
        struct stat info {}, opened {};

        // Only a folder of this user's own, not a link; one that a live run holds stays.
        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
            continue;

        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            continue;

        // A run marks its folder only once it holds it: one marked and free was left by a
        // run that ended without removing it. Removed only while it is still the one held.
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0 && isMarkedFor (fd, place.getFileName())
            && ::fstat (fd, &opened) == 0 && ::lstat (path.toRawUTF8(), &info) == 0
            && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino
            && ! removeStaleFolder (fd, opened, path))
            leftOver.add ("a hidden folder that an earlier run left could not be removed: " + path);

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

juce::String OutputFolder::finish (const juce::File& earlierInto)
{
    // The earlier contents are removed now: they are checked where that happens.
    if (auto why = checkReplaceable (placeToActOn(), inputs, isOwnItem); why.isNotEmpty())
        return why;

    // The new contents go from the staging folder the run holds, never through its name.
    if (auto why = held.checkName(); why.isNotEmpty())
        return why;

    const auto to = place.getFileName();
    const int toFd = held.parentDescriptor();
    const int fromFd = held.descriptor();

    {
        // Done whole before a stop cleans up: the staging folder holds the new contents or,
        // once they are in place, the old ones; the folders the run made above it stay
        // once the new contents are in place.
        CleanupOnSignal::Guard guard;
        struct stat info {};
        bool exchanged = false;
        bool setAside = false;

        if (::fstatat (toFd, to.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (::renameat (fromFd, contentsName, toFd, to.toRawUTF8()) != 0)
                return systemError (errno);
        }
        else
        {
            // On a file system without the exchange the folder goes aside, into the staging
            // folder, and the new one takes its place.
            if (auto why = exchangeOrSetAside (fromFd, contentsName, toFd, to.toRawUTF8(), "earlier", exchanged); why.isNotEmpty())
                return why;

            setAside = ! exchanged;
        }

        if (earlierInto != juce::File())
            if (auto why = moveStagingFolder (earlierInto, exchanged, setAside); why.isNotEmpty())
                return why;

        building = juce::File();
        parentMade.keep();
    }

    if (earlierInto != juce::File())
        return {};

    // The new contents are in place whatever becomes of the earlier ones.
    const auto hidden = staging;

    if (! removeStagingFolder())
        leftOver.add (earlierContentsLeftIn (place, hidden));

    return {};
}

juce::String OutputFolder::earlierContentsLeftIn (const juce::File& folder, const juce::File& hidden)
{
    return "the earlier contents of " + folder.getFullPathName() + " could not be removed; they are left in "
         + hidden.getFullPathName();
}

juce::StringArray OutputFolder::takeLeftOver()
{
    auto taken = leftOver;
    leftOver.clear();
    return taken;
}

bool OutputFolder::removeHiddenFolder()
{
    return removeStagingFolder();
}

void OutputFolder::leaveHiddenFolder()
{
    held.release();
    staging = building = juce::File();
}

juce::String OutputFolder::checkHandOver (const juce::File& into, const juce::File& keeper)
{
    OutputFolder probe;
    return probe.holdHandOver (into, keeper);
}

int OutputFolder::openHandOver (const juce::File& into)
{
    // Followed as given: the run of every flavour hands over a path through the descriptor
    // it holds, which leads to its folder whatever the folder's name now leads to.
    const auto kept = into.getParentDirectory().getParentDirectory().getFullPathName();
    const int fd = ::open (kept.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int contents = fd < 0 ? -1 : ::openat (fd, contentsName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int why = errno;

    if (contents < 0)
    {
        if (fd >= 0)
            ::close (fd);

        return why;
    }

    for (const int old : { keptFd, keptContentsFd })
        if (old >= 0)
            ::close (old);

    keptFd = fd;
    keptContentsFd = contents;
    handOver = into;
    return 0;
}

juce::String OutputFolder::holdHandOver (const juce::File& into, const juce::File& keeper)
{
    const auto path = into.getParentDirectory().getParentDirectory().getFullPathName();

    if (into.getParentDirectory().getFileName() != contentsName)
        return into.getFullPathName() + " is no place that a run of " + keeper.getParentDirectory().getFullPathName() + " keeps";

    if (openHandOver (into) != 0)
        return path + " is no folder of this user's";

    if (auto why = checkHeldHandOver (keeper); why.isNotEmpty())
        return why;

    // The output's folder is the one the kept folder is in, which is still the folder named.
    const int up = ::openat (keptFd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat opened {}, named {};
    const bool same = up >= 0 && ::fstat (up, &opened) == 0
                   && ::stat (keeper.getParentDirectory().getFullPathName().toRawUTF8(), &named) == 0
                   && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    const auto why = same ? workIn (up) : path + " is no place that a run of " + keeper.getParentDirectory().getFullPathName() + " keeps";

    if (up >= 0)
        ::close (up);

    return why;
}

juce::String OutputFolder::checkHeldHandOver (const juce::File& keeper) const
{
    if (keptFd < 0)
        return handOver.getFullPathName() + " is not held";

    const auto path = handOver.getParentDirectory().getParentDirectory().getFullPathName();
    auto why = refusalOfKeptFolder (keptFd, path, keeper);
    return why.isNotEmpty() ? why : refusalOfNewName (keptContentsFd, handOver);
}

juce::String OutputFolder::refusalOfKeptFolder (int fd, const juce::String& path, const juce::File& keeper)
{
    struct stat info {}, parent {}, keeperParent {};

    if (::fstat (fd, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return path + " is no folder of this user's";

    const int up = ::openat (fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool beside = up >= 0 && ::fstat (up, &parent) == 0
                     && ::stat (keeper.getParentDirectory().getFullPathName().toRawUTF8(), &keeperParent) == 0
                     && parent.st_dev == keeperParent.st_dev && parent.st_ino == keeperParent.st_ino;

    if (up >= 0)
        ::close (up);

    if (! beside)
        return path + " is no place that a run of " + keeper.getParentDirectory().getFullPathName() + " keeps";

    // Marked for the keeper and held by the run that keeps it, which is alive: the lock of
    // this new opening waits for that run's.
    const int again = ::openat (fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool marked = isMarkedFor (fd, keeper.getFileName());
    const bool held = again >= 0 && ::flock (again, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;

    if (again >= 0)
        ::close (again);

    if (! marked || ! held)
        return path + " is not held by a live run of " + keeper.getParentDirectory().getFullPathName();

    return {};
}

juce::String OutputFolder::refusalOfNewName (int contentsFd, const juce::File& into)
{
    struct stat info {};
    const bool free = contentsFd >= 0 && ::fstatat (contentsFd, into.getFileName().toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0
                   && errno == ENOENT;

    return free ? juce::String() : into.getFullPathName() + " is there already";
}

juce::String OutputFolder::moveStagingFolder (const juce::File& earlierInto, bool exchanged, bool setAside)
{
    const auto to = place.getFileName();
    const int toFd = held.parentDescriptor();
    const int fromFd = held.descriptor();

    // Into the folder held for it since the hand-over was checked, else opened once now.
    const int opened = keptContentsFd >= 0 && handOver == earlierInto ? 0 : openHandOver (earlierInto);
    auto why = opened != 0 ? systemError (opened) : held.moveTo (keptContentsFd, earlierInto.getFileName());

    if (why.isEmpty())
    {
        // The caller's now, earlier contents and all.
        staging = juce::File();
        return {};
    }

    // Put back as it was: the new contents into the staging folder, the earlier ones (or
    // nothing) in place.
    if (exchanged)
        ::renameat2 (fromFd, contentsName, toFd, to.toRawUTF8(), RENAME_EXCHANGE);
    else if (::renameat (toFd, to.toRawUTF8(), fromFd, contentsName) == 0 && setAside)
        ::renameat (fromFd, "earlier", toFd, to.toRawUTF8());

    return why;
}

juce::String OutputFolder::takeBack (int folderParentFd, const juce::String& folderName, const juce::String& keptName)
{
    // Checked right where it is used; all that follows goes through descriptors.
    if (auto why = held.checkName(); why.isNotEmpty())
        return why;

    const int contents = ::openat (held.descriptor(), contentsName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int into = contents < 0 ? -1 : ::openat (contents, keptName.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;

    if (contents >= 0)
        ::close (contents);

    if (into < 0)
        return error == ENOENT ? juce::String() : systemError (error);

    const auto why = takeBackFrom (into, folderParentFd, folderName.toRawUTF8());
    ::close (into);
    return why;
}

juce::String OutputFolder::keepAside (const juce::File& folder)
{
    place = folder;
    removeStaleStagingFolders();
    const auto why = makeStagingFolder();

    // The runs this one starts put what they keep aside into it through contents().
    if (why.isEmpty())
        held.shareWithChildren();

    return why;
}

juce::String OutputFolder::makeStagingFolder()
{
    const auto prefix = hiddenPrefix();
    const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    juce::Random random (juce::Time::getHighResolutionTicks() ^ ((juce::int64) ::getpid() << 32));

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::String suffix;

        for (int i = 0; i < 6; ++i)
            suffix += letters[random.nextInt (letters.length())];

        // Made, held and registered at once: a signal never leaves it behind, and from
        // now on the run reaches it only through the descriptor it holds.
        const auto parentPath = place.getParentDirectory().getFullPathName();
        const int made = folderFd >= 0 ? held.make (folderFd, parentPath, prefix + suffix, 0700, true)
                                       : held.make (place.getParentDirectory(), prefix + suffix, 0700, true);

        if (made != 0)
        {
            if (made != EEXIST)
                return systemError (made);

            continue;
        }

        staging = held.getPath();

        // Held (flock) before it is marked, and while this run lives. A sweep of another
        // run that holds it now only reads that it is not marked yet: the lock is waited for.
        int locked = -1;

        while ((locked = ::flock (held.descriptor(), LOCK_EX)) != 0 && errno == EINTR) {}

        juce::String why;
        const auto name = place.getFileName().toStdString();
        const int fd = locked == 0 ? ::openat (held.descriptor(), markName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
        const auto wrote = fd >= 0 ? ::write (fd, name.data(), name.size()) : -1;

        if (wrote < 0)
            why = systemError (errno);
        else if ((size_t) wrote != name.size())
            why = systemError (ENOSPC);

        if (fd >= 0 && ::close (fd) != 0 && why.isEmpty())
            why = systemError (errno);

        // The new contents get the mode the umask gives, as the folder itself would be made.
        // They are written through the descriptor the run holds: a name swapped meanwhile
        // never leads them elsewhere.
        building = juce::File ("/proc/self/fd/" + juce::String (held.descriptor()) + "/" + contentsName);

        if (why.isEmpty() && ::mkdirat (held.descriptor(), contentsName, 0777) != 0)
            why = systemError (errno);

        if (why.isNotEmpty())
            removeStagingFolder();

        return why;
    }

    return systemError (EEXIST);
}

bool OutputFolder::removeStagingFolder()
{
    if (! held.isHeld())
        return true;

    // Through the descriptor: whatever its name leads to now is never reached. A name that
    // is no longer the folder made is left, and said.
    bool removed = emptyMarkedFolder (held.descriptor());

    if (removed)
        if (const auto why = held.remove(); why.isNotEmpty())
        {
            leftOver.add ("the hidden folder was not removed: " + why);
            removed = false;
        }

    held.release();
    staging = juce::File();
    building = juce::File();
    return removed;
}
