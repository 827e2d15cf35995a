#include "tools/MadeFiles.h"

#include "tools/CleanupOnSignal.h"
#include "tools/OutputFile.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

MadeFiles::~MadeFiles()
{
    forgetAll();
}

void MadeFiles::forgetAll()
{
    for (const auto slot : cleanupSlots)
        CleanupOnSignal::forget (slot);

    cleanupSlots.clear();
}

bool MadeFiles::makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    juce::Array<juce::File> missing;   // outermost first

    for (auto f = folder; ! f.exists() && ! f.isRoot(); f = f.getParentDirectory())
        missing.insert (0, f);

    for (const auto& f : missing)
    {
        // Made and registered at once: a stop finds it registered or not made.
        CleanupOnSignal::Guard guard;
        const auto* path = f.getFullPathName().toRawUTF8();

        if (::mkdir (path, 0777) == 0)
        {
            folders.add (f);
            cleanupSlots.add (CleanupOnSignal::addFolderIfEmpty (path));
        }
        else if (errno != EEXIST)
        {
            break;
        }
    }

    return folder.isDirectory();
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

    if (error.isEmpty())
    {
        files.add (file);
        cleanupSlots.add (CleanupOnSignal::addFile (file.getFullPathName().toRawUTF8()));
    }

    return error;
}

juce::String MadeFiles::write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return write (file, bytes.getData(), bytes.getSize());
}

void MadeFiles::remove()
{
    // unlink and rmdir, never a recursive delete: a folder that holds anything else stays.
    for (const auto& file : files)
        ::unlink (file.getFullPathName().toRawUTF8());

    for (int i = folders.size(); --i >= 0;)
        ::rmdir (folders.getReference (i).getFullPathName().toRawUTF8());

    forgetAll();
    files.clear();
    folders.clear();
}
