#pragma once

// Removes a file or a folder with all it holds, links not followed, until the path is
// gone: an entry that another thread removed meanwhile is passed over, and what it made
// meanwhile is taken in a later pass. It allocates nothing and takes no lock, so that a
// stop may use it while the program's other threads are held wherever they were.
class TreeRemoval
{
public:
    TreeRemoval() = delete;

    // Called before each entry is removed, with the folder it lies in (open at folderFd)
    // and its name; lets a test act as another thread at a chosen step.
    using Step = void (*) (void* context, int folderFd, const char* name);

    // True when nothing is left at path (also when nothing was there).
    static bool remove (const char* path, Step step = nullptr, void* context = nullptr);

    // Removes what the folder open at folderFd holds, through that descriptor: whatever
    // name the folder has meanwhile, nothing else is reached. True when it is empty.
    static bool empty (int folderFd, Step step = nullptr, void* context = nullptr);

    // Removes name in the folder open at folderFd, with all it holds, links not followed.
    static bool removeAt (int folderFd, const char* name);
};
