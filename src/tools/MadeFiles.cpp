#include "tools/MadeFiles.h"

#include "tools/OutputFile.h"

#include <unistd.h>

bool MadeFiles::makeFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    juce::Array<juce::File> missing;   // outermost first

    for (auto f = folder; ! f.exists() && ! f.isRoot(); f = f.getParentDirectory())
        missing.insert (0, f);

    folder.createDirectory();

    for (const auto& f : missing)
        if (f.isDirectory())
            folders.add (f);

    return folder.isDirectory();
}

juce::String MadeFiles::write (const juce::File& file, const void* data, size_t size)
{
    // A file that was there before is replaced, not made: a failed run leaves it.
    const bool isNew = ! file.exists();
    const auto error = OutputFile::write (file, data, size);

    if (error.isEmpty() && isNew)
        files.add (file);

    return error;
}

juce::String MadeFiles::write (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return write (file, bytes.getData(), bytes.getSize());
}

void MadeFiles::remove() const
{
    // unlink and rmdir, never a recursive delete: a folder that holds anything else stays.
    for (const auto& file : files)
        ::unlink (file.getFullPathName().toRawUTF8());

    for (int i = folders.size(); --i >= 0;)
        ::rmdir (folders.getReference (i).getFullPathName().toRawUTF8());
}
