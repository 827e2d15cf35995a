#pragma once

#include <csignal>
#include <sys/types.h>

// What a program stopped by SIGINT, SIGTERM or SIGHUP must not leave behind: the
// temporary files of its open outputs, a temporary folder of its own, a child process it
// started. Once install() ran, these signals are taken by a thread of their own, which
// holds every other thread of the program where it is (none makes, writes or removes
// anything more), passes the signal on to every registered child and waits for it to
// end, removes every registered path until it is gone and then ends the process by that
// signal, so that its status is the signal's (130 for Ctrl-C). Nothing of the cleanup runs
// in a signal handler. Without install() (the plug-in in its host) nothing here touches
// the signals.
class CleanupOnSignal
{
public:
    // First thing in main, before any other thread starts: every thread is then born with
    // the signals blocked, and only the cleanup thread takes them. A child started by fork()
    // gets the signal mask of the program's start back before it runs anything.
    static void install();

    // Registers a file, a folder removed with all it holds, or a child process; returns the
    // slot to forget, -1 when the path is empty or install() never ran (nothing is kept
    // then). Under a Guard, with the step that makes what it names, so that a signal finds
    // it registered or not made.
    static int addFile (const char* path);
    static int addFolder (const char* path);
    static int addChild (pid_t pid);

    // A file or a folder the run made and holds: name in the folder open at parentFd, the
    // folder itself open at fd. A stop empties the folder through fd, and removes the name
    // only while it still is what the run made (device and inode): a name another user
    // swapped meanwhile is left, and nothing is reached through it. The descriptors stay
    // open until the slot is forgotten.
    static int addHeldFile (int parentFd, const char* name, dev_t device, ino_t inode);
    static int addHeldFolder (int parentFd, const char* name, int fd, dev_t device, ino_t inode);

    // A folder that others may share: removed after the files and folders, and only when
    // nothing is left in it; such folders go in the reverse order of their registration.
    static int addFolderIfEmpty (const char* path);

    // The same for a folder the run made and holds by the folder it is in (as addHeldFile):
    // removed only while its name there still is what the run made.
    static int addHeldFolderIfEmpty (int parentFd, const char* name, dev_t device, ino_t inode);

    // The slot is no longer to be cleaned up (renamed, removed or reaped already).
    static void forget (int slot);

    // The same for a file registered by a part that keeps its path, not its slot.
    static void forgetFile (const char* path);

    // The signal mask the program started with, for a child started with posix_spawn.
    static sigset_t startMask();

    // While any Guard lives, a stop waits for it to go, and once a stop began a new Guard
    // waits for the process to end: what a guard covers (making and registering a file,
    // renaming it, rewriting a target in place) is done whole or not at all.
    class Guard
    {
    public:
        Guard();
        ~Guard();

        Guard (const Guard&) = delete;
        Guard& operator= (const Guard&) = delete;

    private:
        bool active = false;
        bool nested = false;
    };
};
