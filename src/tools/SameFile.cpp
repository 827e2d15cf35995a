/*
 * Identifies files by the device and inode that stat reports, which follows links. of and resolved
 * both walk up through getParentDirectory to the nearest path that answers. of uses it to key a
 * file that does not exist yet by that folder plus the missing names. resolved uses it to make
 * that existing part canonical with realpath. isInside resolves the path, then compares each
 * parent with the folder's device and inode; namedAt checks a single name in an open folder
 * without following its link.
 */
#include "SameFile.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
bool statOf (const juce::File& file, struct stat& info)
{
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0;
}
}

SameFile::Identity SameFile::of (const juce::File& file)
{
    if (file == juce::File())
        return {};

    juce::String rest;

    for (auto at = file;; at = at.getParentDirectory())
    {
        // Example: for "/t/new/a.txt" where only "/t" exists, rest becomes "new/a.txt" and the
        // identity is that of "/t". The type is 0 because the file itself was not found.
        if (struct stat info {}; statOf (at, info))
            return { true, info.st_dev, info.st_ino, rest, rest.isEmpty() ? (mode_t) (info.st_mode & S_IFMT) : (mode_t) 0 };

        // An empty path is its own parent (the working folder once it was removed).
        if (at.isRoot() || at == juce::File())
            return {};

        rest = rest.isEmpty() ? at.getFileName() : at.getFileName() + "/" + rest;
    }
}

bool SameFile::isInside (const juce::File& path, const juce::File& folder)
{
    struct stat wanted {};

    if (path == juce::File() || folder == juce::File() || ! statOf (folder, wanted) || ! S_ISDIR (wanted.st_mode))
        return false;

    const auto real = resolved (path);

    for (auto above = real.getParentDirectory();; above = above.getParentDirectory())
    {
        // The walk starts at the parent, so a path naming folder itself is not inside it.
        if (struct stat info {}; statOf (above, info) && info.st_dev == wanted.st_dev && info.st_ino == wanted.st_ino)
            return true;

        if (above.isRoot() || above == juce::File())
            return false;
    }
}

juce::File SameFile::resolved (const juce::File& file)
{
    for (auto existing = file;; existing = existing.getParentDirectory())
    {
        if (char* real = ::realpath (existing.getFullPathName().toRawUTF8(), nullptr))
        {
            const auto start = juce::String::fromUTF8 (real);
            std::free (real);
            // As text: a part starting with "~" is a name, not a home folder.
            return juce::File (existing == file ? start
                                                : juce::File::addTrailingSeparator (start) + file.getRelativePathFrom (existing));
        }

        if (existing.isRoot() || existing == juce::File())
            return file;
    }
}

bool SameFile::namedAt (int folderFd, const char* name, dev_t device, ino_t inode)
{
    struct stat info {};
    return ::fstatat (folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_dev == device && info.st_ino == inode;
}
