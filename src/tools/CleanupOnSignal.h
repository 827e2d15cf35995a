#pragma once

#include <csignal>

// What a program stopped by SIGINT, SIGTERM or SIGHUP must not leave behind: the
// temporary files of its open outputs, a temporary folder of its own. Once install() ran,
// such a signal removes every path registered here and then ends the process by that
// signal, so that its status is the signal's (130 for Ctrl-C). Without install() (the
// plug-in in its host) nothing here touches the signals.
// The handler allocates nothing and calls only what is safe in a signal handler.
class CleanupOnSignal
{
public:
    static void install();

    // Registers a file, or a folder removed with all it holds; returns the slot to forget,
    // -1 when the path is too long or every slot is taken (then it is not removed). Both
    // under a Guard, with the step that makes or removes what the path names.
    static int addFile (const char* path);
    static int addFolder (const char* path);

    // The path of slot is no longer to be removed (it was renamed, or removed already).
    static void forget (int slot);

    // While a Guard lives, the calling thread takes none of these signals, and one taken
    // by another thread waits for the guard to go: what it covers (making and registering
    // a file, renaming it, rewriting a target in place) is done whole or not at all.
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
        sigset_t previous {};
    };
};
