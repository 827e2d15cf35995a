#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

namespace testenv
{
// A fresh folder removed with everything in it at the end. The file system's own removal:
// the folder may hold links, sockets or fifos, which the framework's listing does not see.
struct ScratchFolder
{
    juce::File folder = juce::File::createTempFile ("scratch");

    ScratchFolder() { folder.createDirectory(); }
    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), error);
    }
};
}
