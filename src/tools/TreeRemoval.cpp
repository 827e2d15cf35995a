#include "TreeRemoval.h"

#include "DirectoryEntries.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// A folder deeper than this is left; each level takes one listing buffer of the stack.
constexpr int deepestLevel = 128;

// Passes over one folder before it is given up: more means another thread keeps filling it.
constexpr int passesPerFolder = 1000;

struct Walk
{
    TreeRemoval::Step step;
    void* context;
};

bool removeEntry (int folderFd, const char* name, const Walk& walk, int level);

bool isDotOrDotDot (const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Removes what the folder open at fd holds, listing it again until a listing finds it empty.
bool empty (int fd, const Walk& walk, int level)
{
    alignas (8) char buffer[4096];

    for (int pass = 0; pass < passesPerFolder; ++pass)
    {
        if (::lseek (fd, 0, SEEK_SET) != 0)
            return false;

        bool found = false;

        for (;;)
        {
            const long got = ::syscall (SYS_getdents64, fd, buffer, sizeof (buffer));

            if (got < 0 && errno == EINTR)
                continue;

            // A folder removed while it was open lists nothing more.
            if (got < 0)
                return errno == ENOENT;

            if (got == 0)
                break;

            for (long at = 0; at < got;)
            {
                const auto* entry = reinterpret_cast<const DirectoryEntry*> (buffer + at);
                at += entry->length;

                if (isDotOrDotDot (entry->name))
                    continue;

                found = true;

                if (! removeEntry (fd, entry->name, walk, level))
                    return false;
            }
        }

        if (! found)
            return true;
    }

    return false;
}

bool removeEntry (int folderFd, const char* name, const Walk& walk, int level)
{
    if (walk.step != nullptr)
        walk.step (walk.context, folderFd, name);

    for (int attempt = 0; attempt < passesPerFolder; ++attempt)
    {
        if (::unlinkat (folderFd, name, 0) == 0 || errno == ENOENT)
            return true;

        if (errno != EISDIR && errno != EPERM)
            return false;

        const int fd = ::openat (folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
        {
            // Gone, or made a file again, since the unlink looked.
            if (errno == ENOENT)
                return true;

            if (errno == ENOTDIR || errno == ELOOP)
                continue;

            return false;
        }

        const bool emptied = level < deepestLevel && empty (fd, walk, level + 1);
        ::close (fd);

        if (! emptied)
            return false;

        if (::unlinkat (folderFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT)
            return true;

        // Filled again, or made something else, since it was emptied.
        if (errno != ENOTEMPTY && errno != EEXIST && errno != ENOTDIR)
            return false;
    }

    return false;
}
}

bool TreeRemoval::remove (const char* path, Step step, void* context)
{
    if (path == nullptr || *path == 0)
        return false;

    return removeEntry (AT_FDCWD, path, { step, context }, 0);
}

bool TreeRemoval::empty (int folderFd, Step step, void* context)
{
    return folderFd >= 0 && ::empty (folderFd, { step, context }, 0);
}

bool TreeRemoval::removeAt (int folderFd, const char* name)
{
    return folderFd >= 0 && name != nullptr && *name != 0 && removeEntry (folderFd, name, { nullptr, nullptr }, 0);
}
