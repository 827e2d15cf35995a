#include "tools/CleanupOnSignal.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
enum : int { freeSlot, takenSlot, fileSlot, folderSlot };

struct Slot
{
    std::atomic<int> state { freeSlot };
    char path[PATH_MAX] {};
};

constexpr int numSlots = 64;
Slot slots[numSlots];

std::atomic<bool> installed { false };
std::atomic<bool> stopping { false };
std::atomic<int> guards { 0 };
thread_local int guardDepth = 0;     // the calling thread's guards, one inside another

constexpr int stoppingSignals[] = { SIGINT, SIGTERM, SIGHUP };

sigset_t stoppingSet()
{
    sigset_t set;
    sigemptyset (&set);

    for (const int signal : stoppingSignals)
        sigaddset (&set, signal);

    return set;
}

void pauseBriefly()
{
    const timespec millisecond { 0, 1000000 };
    ::nanosleep (&millisecond, nullptr);
}

void removeTree (int parent, const char* name, int depth);

// Removes what folder holds; false when it could not be read.
bool empty (int folder, int depth)
{
    alignas (dirent64) char buffer[2048];

    for (;;)
    {
        const auto got = ::getdents64 (folder, buffer, sizeof (buffer));

        if (got <= 0)
            return got == 0;

        for (ssize_t at = 0; at < got;)
        {
            const auto* entry = reinterpret_cast<const dirent64*> (buffer + at);
            at += entry->d_reclen;

            if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                continue;

            if (::unlinkat (folder, entry->d_name, 0) != 0 && errno == EISDIR)
                removeTree (folder, entry->d_name, depth + 1);
        }
    }
}

// Removes the folder name of parent with all it holds, links not followed; what another
// thread adds meanwhile may keep it.
void removeTree (int parent, const char* name, int depth)
{
    if (depth > 64)
        return;

    for (int pass = 0; pass < 3; ++pass)
    {
        const int folder = ::openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (folder < 0)
            return;

        const bool read = empty (folder, depth);
        ::close (folder);

        if (! read || ::unlinkat (parent, name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY)
            return;
    }
}

void stop (int signal)
{
    // A second signal, taken by another thread, waits for the first to end the process.
    if (stopping.exchange (true))
        for (;;)
            pauseBriefly();

    // A guarded step of another thread is done whole first; no new one starts.
    while (guards.load() > 0)
        pauseBriefly();

    for (auto& slot : slots)
    {
        const int state = slot.state.load();

        if (state == fileSlot)
            ::unlink (slot.path);
        else if (state == folderSlot)
            removeTree (AT_FDCWD, slot.path, 0);
    }

    ::signal (signal, SIG_DFL);
    sigset_t set;
    sigemptyset (&set);
    sigaddset (&set, signal);
    ::raise (signal);
    pthread_sigmask (SIG_UNBLOCK, &set, nullptr);
    ::_exit (128 + signal);
}

int add (const char* path, int kind)
{
    const auto length = std::strlen (path);

    if (length == 0 || length >= PATH_MAX)
        return -1;

    for (int i = 0; i < numSlots; ++i)
    {
        int expected = freeSlot;

        if (slots[i].state.compare_exchange_strong (expected, takenSlot))
        {
            std::memcpy (slots[i].path, path, length + 1);
            slots[i].state.store (kind);
            return i;
        }
    }

    return -1;
}
}

void CleanupOnSignal::install()
{
    struct sigaction action {};
    action.sa_handler = stop;
    action.sa_mask = stoppingSet();

    for (const int signal : stoppingSignals)
    {
        // A hangup ignored from the start (nohup) stays ignored. An interrupt is taken
        // also where a script's "&" had it ignored: a run is stopped when asked to.
        struct sigaction previous {};

        if (signal != SIGHUP || (sigaction (signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN))
            sigaction (signal, &action, nullptr);
    }

    installed = true;
}

int CleanupOnSignal::addFile (const char* path) { return add (path, fileSlot); }
int CleanupOnSignal::addFolder (const char* path) { return add (path, folderSlot); }

void CleanupOnSignal::forget (int slot)
{
    if (slot >= 0 && slot < numSlots)
        slots[slot].state.store (freeSlot);
}

CleanupOnSignal::Guard::Guard()
{
    if (! installed.load())
        return;

    // Inside a guard of its own the thread is counted already and must go on.
    active = true;
    nested = guardDepth++ > 0;

    if (nested)
        return;

    const auto set = stoppingSet();
    pthread_sigmask (SIG_BLOCK, &set, &previous);
    ++guards;

    // The process is being stopped: this step must not begin.
    if (stopping.load())
    {
        --guards;

        for (;;)
            pauseBriefly();
    }
}

CleanupOnSignal::Guard::~Guard()
{
    if (! active)
        return;

    --guardDepth;

    if (nested)
        return;

    --guards;
    pthread_sigmask (SIG_SETMASK, &previous, nullptr);
}
