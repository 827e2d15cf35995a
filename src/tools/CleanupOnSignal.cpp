#include "tools/CleanupOnSignal.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int stoppingSignals[] = { SIGINT, SIGTERM, SIGHUP };

struct Entry
{
    enum class Kind { file, folder, child } kind;
    std::string path;
    pid_t pid = 0;
};

struct Registry
{
    std::mutex mutex;
    std::condition_variable guardsChanged;
    std::map<int, Entry> entries;
    int nextSlot = 0;
    int guards = 0;             // threads inside a guarded step
    bool stopping = false;
    sigset_t taken {};          // the signals the cleanup thread takes
    sigset_t atStart {};
};

// Never destroyed: the cleanup thread may use it while the process exits.
Registry& registry()
{
    static auto* r = new Registry();
    return *r;
}

std::atomic<bool> installed { false };
thread_local int guardDepth = 0;     // the calling thread's guards, one inside another

// Removes path with all it holds, links not followed. What another thread adds meanwhile
// (it may go on until its next guarded step) is taken in a later pass.
// Removes until the path is gone: another thread of the run may remove an entry under
// remove_all (which then gives up with ENOENT) or finish one it was making.
void removeTree (const std::string& path)
{
    for (int pass = 0; pass < 64; ++pass)
    {
        std::error_code error;
        std::filesystem::remove_all (path, error);

        std::error_code statusError;
        if (! std::filesystem::exists (std::filesystem::symlink_status (path, statusError)))
            return;
    }
}

int add (Entry entry)
{
    auto& r = registry();
    std::lock_guard<std::mutex> lock (r.mutex);
    const int slot = r.nextSlot++;
    r.entries.emplace (slot, std::move (entry));
    return slot;
}

int addPath (const char* path, Entry::Kind kind)
{
    if (path == nullptr || *path == 0)
        return -1;

    return add ({ kind, path, 0 });
}

[[noreturn]] void stop (int signal)
{
    auto& r = registry();
    std::unique_lock<std::mutex> lock (r.mutex);

    // A guarded step of another thread is done whole first; no new one starts.
    r.stopping = true;
    r.guardsChanged.wait (lock, [&r] { return r.guards == 0; });

    // A child at work is stopped by the same signal, and has ended before the paths it
    // writes into go.
    for (const auto& [slot, entry] : r.entries)
        if (entry.kind == Entry::Kind::child)
            ::kill (entry.pid, signal);

    for (const auto& [slot, entry] : r.entries)
    {
        siginfo_t info {};

        // Left to be reaped by whoever waits for it.
        if (entry.kind == Entry::Kind::child)
            while (::waitid (P_PID, (id_t) entry.pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
    }

    for (const auto& [slot, entry] : r.entries)
    {
        if (entry.kind == Entry::Kind::file)
            ::unlink (entry.path.c_str());
        else if (entry.kind == Entry::Kind::folder)
            removeTree (entry.path);
    }

    // Raised at this thread, where it is blocked, and taken at its default once unblocked.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    ::sigaction (signal, &defaults, nullptr);
    ::raise (signal);
    sigset_t set;
    sigemptyset (&set);
    sigaddset (&set, signal);
    pthread_sigmask (SIG_UNBLOCK, &set, nullptr);
    ::_exit (128 + signal);
}

void takeSignals()
{
    const auto set = registry().taken;
    int signal = 0;

    while (sigwait (&set, &signal) != 0) {}

    stop (signal);
}

// In a child of fork(), before it runs anything: the signals as the program found them.
void restoreMaskInChild()
{
    pthread_sigmask (SIG_SETMASK, &registry().atStart, nullptr);
}
}

void CleanupOnSignal::install()
{
    auto& r = registry();
    pthread_sigmask (SIG_SETMASK, nullptr, &r.atStart);
    sigemptyset (&r.taken);

    for (const int signal : stoppingSignals)
    {
        // A hangup ignored from the start (nohup) stays ignored. An interrupt is taken
        // also where a script's "&" had it ignored: a run is stopped when asked to.
        struct sigaction previous {};

        if (sigaction (signal, nullptr, &previous) != 0 || (signal == SIGHUP && previous.sa_handler == SIG_IGN))
            continue;

        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigaction (signal, &defaults, nullptr);
        sigaddset (&r.taken, signal);
    }

    pthread_sigmask (SIG_BLOCK, &r.taken, nullptr);
    pthread_atfork (nullptr, nullptr, restoreMaskInChild);
    installed = true;
    std::thread (takeSignals).detach();
}

int CleanupOnSignal::addFile (const char* path) { return addPath (path, Entry::Kind::file); }
int CleanupOnSignal::addFolder (const char* path) { return addPath (path, Entry::Kind::folder); }
int CleanupOnSignal::addChild (pid_t pid) { return pid > 0 ? add ({ Entry::Kind::child, {}, pid }) : -1; }

void CleanupOnSignal::forget (int slot)
{
    if (slot < 0)
        return;

    auto& r = registry();
    std::lock_guard<std::mutex> lock (r.mutex);
    r.entries.erase (slot);
}

sigset_t CleanupOnSignal::startMask()
{
    if (installed.load())
        return registry().atStart;

    sigset_t mask;
    pthread_sigmask (SIG_SETMASK, nullptr, &mask);
    return mask;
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

    auto& r = registry();
    std::unique_lock<std::mutex> lock (r.mutex);

    // The process is being stopped: this step must not begin; the stop ends the process.
    while (r.stopping)
        r.guardsChanged.wait (lock);

    ++r.guards;
}

CleanupOnSignal::Guard::~Guard()
{
    if (! active)
        return;

    --guardDepth;

    if (nested)
        return;

    auto& r = registry();
    std::lock_guard<std::mutex> lock (r.mutex);

    if (--r.guards == 0)
        r.guardsChanged.notify_all();
}
