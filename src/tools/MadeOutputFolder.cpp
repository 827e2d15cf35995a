#include "MadeOutputFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "CleanupOnSignal.h"
#include "NameSwapHook.h"

MadeOutputFolder::~MadeOutputFolder()
{
    keep();
}

void MadeOutputFolder::keep()
{
    outermost.release();
}

juce::File MadeOutputFolder::through (const juce::File& file) const
{
    if (! outermost.isHeld())
        return file;

    const auto made = outermost.getPath();
    const auto held = "/proc/self/fd/" + juce::String (outermost.descriptor());

    if (file == made)
        return juce::File (held);

    // As text: a name starting with "~" is a name.
    return file.isAChildOf (made) ? juce::File (held + "/" + file.getRelativePathFrom (made)) : file;
}

void MadeOutputFolder::discard()
{
    // Through the descriptor held since it was made; still registered while it goes, so a
    // stop meanwhile removes what is left. A name swapped meanwhile is left as it is.
    (void) outermost.remove();

    keep();
}

namespace
{
// Makes each of the names below the folder open at fd, one inside the other, each reached
// through the descriptor of the one before. Returns the error, empty on success.
juce::String makeInside (int fd, const std::vector<juce::String>& names)
{
    int at = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    juce::String why = at < 0 ? juce::String::fromUTF8 (std::strerror (errno)) : juce::String();

    for (const auto& name : names)
    {
        if (why.isNotEmpty())
            break;

        if (::mkdirat (at, name.toRawUTF8(), 0777) != 0 && errno != EEXIST)
        {
            why = juce::String::fromUTF8 (std::strerror (errno));
            break;
        }

        const int next = ::openat (at, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (next < 0)
            why = juce::String::fromUTF8 (std::strerror (errno));

        ::close (at);
        at = next;
    }

    if (at >= 0)
        ::close (at);

    return why;
}
}

juce::String MadeOutputFolder::make (const juce::File& folder)
{
    if (folder == juce::File())
        return "an empty path names no folder";

    // The missing folders, innermost first.
    std::vector<juce::String> missing;
    struct stat info {};
    auto place = folder;

    for (; ::lstat (place.getFullPathName().toRawUTF8(), &info) != 0; place = place.getParentDirectory())
    {
        if (errno != ENOENT)
            return juce::String::fromUTF8 (std::strerror (errno));

        missing.push_back (place.getFullPathName());

        if (place.getParentDirectory() == place)
            break;
    }

    if (missing.empty())
        return juce::File (place).isDirectory() ? juce::String() : juce::String ("it is a file");

    if (! juce::File (place).isDirectory())
        return place.getFullPathName() + " is a file";

    // The outermost is made and held at once (a signal finds it registered or not made);
    // the others are made inside it through its descriptor.
    keep();
    const juce::File first (missing.back());

    if (const int made = outermost.make (first.getParentDirectory(), first.getFileName(), 0777, true); made != 0)
    {
        // Made by another process meanwhile: it is not this run's to remove.
        if (made == EEXIST && first.isDirectory())
            return make (folder);

        return juce::String::fromUTF8 (std::strerror (made));
    }

    std::vector<juce::String> names;

    for (auto it = missing.rbegin() + 1; it != missing.rend(); ++it)
        names.push_back (juce::File (*it).getFileName());

    if (const auto why = makeInside (outermost.descriptor(), names); why.isNotEmpty())
    {
        discard();
        return why;
    }

    // Made: from now on its name may lead elsewhere (through() does not follow it).
    NameSwapHook::at (outermost.getPath().getFullPathName().toRawUTF8());
    return {};
}
