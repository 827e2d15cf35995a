#pragma once

#include <juce_core/juce_core.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace testenv
{
// A null device of the test's own in folder when it may make one (as root), so that a
// faulty rename over it harms nothing; else the system's, which no one but root could
// replace.
inline juce::File nullDevice (const juce::File& folder)
{
    if (::geteuid() == 0)
    {
        const auto own = folder.getChildFile ("null");

        if (::mknod (own.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
            return own;
    }

    return juce::File ("/dev/null");
}

// A full device (every write fails with ENOSPC) of the test's own in folder when it may make
// one, as nullDevice; else the system's.
inline juce::File fullDevice (const juce::File& folder)
{
    if (::geteuid() == 0)
    {
        const auto own = folder.getChildFile ("full");

        if (::mknod (own.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 7)) == 0)
            return own;
    }

    return juce::File ("/dev/full");
}
}
