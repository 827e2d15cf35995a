/*
 * Makes and checks the per-user drag folder and writes MIDI files into it with POSIX calls.
 * prepare creates the folder or checks that an existing one is a real folder owned by this user,
 * narrows its mode, and clears stale files once per path per process. writeNewFile draws names
 * until an exclusive open succeeds, writes all bytes, and removes the file again when writing or
 * closing fails. Making a file or folder and registering it with CleanupOnSignal happen under one
 * Guard, so a signal cannot arrive between the two.
 */
#include "ui/generator/presetpage/MidiDragFileFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/CleanupOnSignal.h"

namespace
{
// Upper bound on drawn names; after 64 taken names writeNewFile gives up and returns juce::File().
constexpr int maxNameAttempts = 64;

bool isOwnPrivateFolder (const char* path)
{
    struct stat info {};

    // lstat judges a link at the path as itself rather than its target; a non-folder or one owned
    // by another user is refused.
    if (::lstat (path, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;

    // Ours, so only we can have opened it up; close it again.
    if ((info.st_mode & 077) != 0 && ::chmod (path, 0700) != 0)
        return false;

    return true;
}

bool writeAll (int fd, const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t left = bytes.getSize();

    while (left > 0)
    {
        // write may take fewer bytes than asked, so the loop moves on by what was written.
        const auto written = ::write (fd, data, left);

        if (written < 0)
        {
            // A call interrupted by a signal before any byte was written is simply tried again.
            if (errno == EINTR)
                continue;

            return false;
        }

        data += written;
        left -= (size_t) written;
    }

    return true;
}
}

juce::String MidiDragFileFolder::folderName()
{
    return "tonalyx-midi-" + juce::String ((juce::uint32) ::geteuid());
}

juce::File MidiDragFileFolder::prepare (const juce::File& root)
{
    if (root == juce::File())
        return {};

    const auto folder = root.getChildFile (folderName());
    const auto* path = folder.getFullPathName().toRawUTF8();

    {
        // One this process made goes again with a stop, when no other left a file in it.
        CleanupOnSignal::Guard guard;

        // mkdir fails with EEXIST when anything already has the name; the ownership check below
        // then decides. Only a folder this call made is registered.
        if (::mkdir (path, 0700) == 0)
            CleanupOnSignal::addFolderIfEmpty (path);
        else if (errno != EEXIST)
            return {};
    }

    if (! isOwnPrivateFolder (path))
        return {};

    // Shared by every thread of the process, under the lock: the folders already cleared.
    static std::mutex clearedLock;
    static std::set<juce::String> cleared;
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock (clearedLock);
        // insert reports true only the first time a path is added, so only one call per path
        // clears it.
        first = cleared.insert (folder.getFullPathName()).second;
    }

    if (first)
        removeFilesOlderThan (folder, juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (staleAfterMs));

    return folder;
}

juce::String MidiDragFileFolder::fileNameFor (juce::uint32 number)
{
    // 255 gives "midi-ff.mid".
    return "midi-" + juce::String::toHexString (number) + ".mid";
}

juce::File MidiDragFileFolder::writeNewFile (const juce::File& folder, const juce::MemoryBlock& bytes,
                                             const std::function<juce::uint32()>& nextNumber)
{
    if (folder == juce::File() || ! nextNumber)
        return {};

    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        const auto file = folder.getChildFile (fileNameFor (nextNumber()));
        const auto* path = file.getFullPathName().toRawUTF8();

        // Made only when nobody has the name yet; a link at the name is never followed.
        // A program stopped by a signal removes it: made and registered at once.
        int fd = -1, openError = 0;
        {
            CleanupOnSignal::Guard guard;
            // With O_EXCL the open fails with EEXIST when the name is taken, and O_NOFOLLOW
            // refuses a link there; errno is kept at once.
            fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            openError = errno;

            if (fd >= 0)
                CleanupOnSignal::addFile (path);
        }

        if (fd < 0)
        {
            // A taken name is left alone and another one drawn.
            if (openError == EEXIST)
                continue;

            return {};
        }

        const bool written = writeAll (fd, bytes);
        // close is checked too, since a failed close can report a write that did not complete.
        const bool closed = ::close (fd) == 0;

        if (written && closed)
            return file;

        // The part-written file is removed, so none of ours stays behind.
        removeFile (file);
        return {};
    }

    return {};
}

void MidiDragFileFolder::removeFile (const juce::File& file)
{
    // Unlinking and unregistering happen under one guard, so a signal handler never sees one
    // without the other.
    CleanupOnSignal::Guard guard;
    ::unlink (file.getFullPathName().toRawUTF8());
    CleanupOnSignal::forgetFile (file.getFullPathName().toRawUTF8());
}

int MidiDragFileFolder::removeFilesOlderThan (const juce::File& folder, juce::Time olderThan)
{
    int removed = 0;

    // Not recursive and files only; the lstat below also skips links.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "midi-*.mid", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        struct stat info {};

        // Plain files only: links and anything else are left alone.
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        // Counted only when the delete succeeded.
        if (entry.getModificationTime() < olderThan && file.deleteFile())
            ++removed;
    }

    return removed;
}
