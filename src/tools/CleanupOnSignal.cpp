#include "tools/CleanupOnSignal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "DirectoryEntries.h"
#include "TreeRemoval.h"

namespace
{
constexpr int stoppingSignals[] = { SIGINT, SIGTERM, SIGHUP };

struct Entry
{
    enum class Kind { file, folder, emptyFolder, child, heldFile, heldFolder, heldEmptyFolder } kind;
    std::string path;
    pid_t pid = 0;
    int parentFd = -1;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

std::atomic<bool> installed { false };
thread_local int guardDepth = 0;     // the calling thread's guards, one inside another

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

// Once a stop holds the registry, every other thread of the process is held where it
// is, in a handler of this signal that never returns, before anything is removed: no
// thread of the run makes, writes or removes what the cleanup owns any more. The process
// then ends around them.
int holdSignal()
{
    return SIGRTMIN + 5;
}

constexpr int mostThreads = 1024;
std::atomic<pid_t> heldThreads[mostThreads];
std::atomic<int> heldCount { 0 };

void holdHere (int)
{
    const int slot = heldCount.fetch_add (1);

    if (slot < mostThreads)
        heldThreads[slot].store ((pid_t) ::syscall (SYS_gettid));

    for (;;)
        ::pause();
}

bool isHeldOrGone (pid_t thread)
{
    const int count = std::min (heldCount.load(), mostThreads);

    for (int i = 0; i < count; ++i)
        if (heldThreads[i].load() == thread)
            return true;

    return ::syscall (SYS_tgkill, ::getpid(), thread, 0) != 0 && errno == ESRCH;
}

// Whether the thread blocks the hold signal now (some libraries' threads block every
// signal): such a thread cannot be held.
bool blocksHoldSignal (pid_t thread)
{
    // "/proc/self/task/<thread>/status", written without the allocator.
    char path[64] = "/proc/self/task/";
    char* at = path + std::strlen (path);
    char digits[16];
    int length = 0;

    for (auto left = thread; left > 0; left /= 10)
        digits[length++] = (char) ('0' + left % 10);

    while (length > 0)
        *at++ = digits[--length];

    std::strcpy (at, "/status");

    const int fd = ::open (path, O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    char text[4096];
    const auto got = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);
    text[got > 0 ? got : 0] = 0;

    // The mask in hex, signal 1 in the lowest bit of its last digit.
    const char* mask = std::strstr (text, "\nSigBlk:\t");

    if (mask == nullptr)
        return false;

    mask += std::strlen ("\nSigBlk:\t");
    const auto digitsInMask = (int) std::strspn (mask, "0123456789abcdef");
    const int bit = holdSignal() - 1;

    if (bit / 4 >= digitsInMask)
        return false;

    const char digit = mask[digitsInMask - 1 - bit / 4];
    const int value = digit <= '9' ? digit - '0' : digit - 'a' + 10;
    return ((value >> (bit % 4)) & 1) != 0;
}

double secondsNow()
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// Holds every thread but the calling one, also those started meanwhile; one that blocks
// the signal is left, and one that does not answer within the deadline is given up on.
// Takes no lock and allocates nothing: a held thread may hold the allocator's.
void holdOtherThreads()
{
    const auto self = (pid_t) ::syscall (SYS_gettid);
    const auto process = ::getpid();
    const double deadline = secondsNow() + 10.0;
    pid_t signalled[mostThreads];
    int count = 0;

    for (bool more = true; more;)
    {
        more = false;
        const int fd = ::open ("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return;

        alignas (8) char buffer[4096];

        for (long got; (got = ::syscall (SYS_getdents64, fd, buffer, sizeof (buffer))) > 0;)
        {
            for (long at = 0; at < got;)
            {
                const auto* entry = reinterpret_cast<const DirectoryEntry*> (buffer + at);
                at += entry->length;

                pid_t thread = 0;

                for (const char* c = entry->name; *c >= '0' && *c <= '9'; ++c)
                    thread = thread * 10 + (*c - '0');

                bool known = thread <= 0 || thread == self;

                for (int i = 0; i < count && ! known; ++i)
                    known = signalled[i] == thread;

                if (known || count == mostThreads)
                    continue;

                signalled[count++] = thread;
                ::syscall (SYS_tgkill, process, thread, holdSignal());
                more = true;
            }
        }

        ::close (fd);

        for (int i = 0; i < count; ++i)
        {
            // A thread may block signals for a moment (while it starts another); one that
            // still blocks this one after a while blocks it for good.
            const double blockedLimit = secondsNow() + 0.5;

            while (! isHeldOrGone (signalled[i]) && secondsNow() < deadline
                   && ! (secondsNow() > blockedLimit && blocksHoldSignal (signalled[i])))
            {
                const timespec moment { 0, 200000 };
                ::nanosleep (&moment, nullptr);
            }
        }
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
    if (path == nullptr || *path == 0 || ! installed.load())
        return -1;

    return add ({ kind, path, 0 });
}

// Whether name in the folder open at parentFd still is the item the run made.
bool stillNames (const Entry& entry)
{
    struct stat info {};
    return ::fstatat (entry.parentFd, entry.path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && info.st_dev == entry.device && info.st_ino == entry.inode;
}

void removeHeld (const Entry& entry)
{
    if (entry.kind == Entry::Kind::heldFolder)
        TreeRemoval::empty (entry.fd);

    if (stillNames (entry))
        ::unlinkat (entry.parentFd, entry.path.c_str(), entry.kind == Entry::Kind::heldFolder ? AT_REMOVEDIR : 0);
}

[[noreturn]] void stop (int signal)
{
    auto& r = registry();
    std::unique_lock<std::mutex> lock (r.mutex);

    // A guarded step of another thread is done whole first; no new one starts.
    r.stopping = true;
    r.guardsChanged.wait (lock, [&r] { return r.guards == 0; });

    holdOtherThreads();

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
            TreeRemoval::remove (entry.path.c_str());
        else if (entry.kind == Entry::Kind::heldFile || entry.kind == Entry::Kind::heldFolder)
            removeHeld (entry);
    }

    // The last made first: a folder made inside another goes before it.
    for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it)
        if (it->second.kind == Entry::Kind::emptyFolder)
            ::rmdir (it->second.path.c_str());
        else if (it->second.kind == Entry::Kind::heldEmptyFolder && stillNames (it->second))
            ::unlinkat (it->second.parentFd, it->second.path.c_str(), AT_REMOVEDIR);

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

    struct sigaction hold {};
    hold.sa_handler = holdHere;
    sigemptyset (&hold.sa_mask);
    sigaction (holdSignal(), &hold, nullptr);

    pthread_sigmask (SIG_BLOCK, &r.taken, nullptr);
    pthread_atfork (nullptr, nullptr, restoreMaskInChild);
    installed = true;
    std::thread (takeSignals).detach();
}

int CleanupOnSignal::addFile (const char* path) { return addPath (path, Entry::Kind::file); }
int CleanupOnSignal::addFolder (const char* path) { return addPath (path, Entry::Kind::folder); }
int CleanupOnSignal::addFolderIfEmpty (const char* path) { return addPath (path, Entry::Kind::emptyFolder); }
int CleanupOnSignal::addChild (pid_t pid) { return pid > 0 && installed.load() ? add ({ Entry::Kind::child, {}, pid }) : -1; }

int CleanupOnSignal::addHeldFile (int parentFd, const char* name, dev_t device, ino_t inode)
{
    if (parentFd < 0 || name == nullptr || *name == 0 || ! installed.load())
        return -1;

    return add ({ Entry::Kind::heldFile, name, 0, parentFd, -1, device, inode });
}

int CleanupOnSignal::addHeldFolder (int parentFd, const char* name, int fd, dev_t device, ino_t inode)
{
    if (parentFd < 0 || fd < 0 || name == nullptr || *name == 0 || ! installed.load())
        return -1;

    return add ({ Entry::Kind::heldFolder, name, 0, parentFd, fd, device, inode });
}

int CleanupOnSignal::addHeldFolderIfEmpty (int parentFd, const char* name, dev_t device, ino_t inode)
{
    if (parentFd < 0 || name == nullptr || *name == 0 || ! installed.load())
        return -1;

    return add ({ Entry::Kind::heldEmptyFolder, name, 0, parentFd, -1, device, inode });
}

void CleanupOnSignal::forgetFile (const char* path)
{
    if (path == nullptr || ! installed.load())
        return;

    auto& r = registry();
    std::lock_guard<std::mutex> lock (r.mutex);

    for (auto it = r.entries.begin(); it != r.entries.end(); ++it)
    {
        if (it->second.kind == Entry::Kind::file && it->second.path == path)
        {
            r.entries.erase (it);
            return;
        }
    }
}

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
