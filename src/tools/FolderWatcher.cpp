/*
 * Watches folders on one background thread, through inotify where a watch can be added and by
 * periodic listings otherwise. The message thread adds and removes Records under a mutex and wakes
 * the thread through an eventfd. The thread waits on both descriptors, gathers each folder's
 * inotify events into a PendingBatch that merges every path's history for the merge window,
 * compares fresh and old listings of polled folders, and posts Notifications with callAsync. A
 * Delivery shared through a weak_ptr holds the listeners, so posts still queued when the watcher
 * is destroyed do nothing. A folder whose watch is lost falls back to polling and, with the
 * automatic backend, returns to inotify once a watch can be added again.
 */
#include "tools/FolderWatcher.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;
using Kind = FolderWatcher::FileSystemEvent;

// The header's millisecond constants, as durations for clock arithmetic.
constexpr auto mergeWindow = std::chrono::milliseconds (FolderWatcher::mergeWindowMs);
constexpr auto pollInterval = std::chrono::milliseconds (FolderWatcher::pollIntervalMs);
// IN_ONLYDIR makes adding a watch on anything but a folder fail, and IN_EXCL_UNLINK stops events
// from children once they are unlinked.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO
                             | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// The watch of the folder is gone, or the folder no longer is where it was.
constexpr uint32_t folderLostMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

//==============================================================================
// One item of a folder listing, as polling compares it.
struct Entry
{
    // The fields are taken from lstat, so a link is described as itself.
    bool isFolder = false;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {}, changed {};
};

using Listing = std::map<std::string, Entry>;

// Both seconds and nanoseconds must match exactly.
bool sameTime (const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The items directly in path, links not followed; empty when it cannot be read.
Listing listFolder (const std::string& path)
{
    // Items whose fstatat fails are left out. A folder that cannot be opened gives an empty
    // listing, so the first poll after a folder vanished reports every item it held as deleted.
    Listing listing;
    auto* dir = ::opendir (path.c_str());

    if (dir == nullptr)
        return listing;

    while (auto* item = ::readdir (dir))
    {
        const std::string name (item->d_name);
        struct stat info {};

        if (name == "." || name == ".." || ::fstatat (::dirfd (dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        // A std::map keeps the names sorted, which sets the order of reports within each kind of
        // change.
        listing[name] = { S_ISDIR (info.st_mode), info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
    }

    ::closedir (dir);
    return listing;
}

// A rename keeps the inode, the size and the modification time; a folder's own times
// follow its contents, which are not watched.
bool isSameItem (const Entry& a, const Entry& b)
{
    // Folders match on inode alone. A file renamed from "a" to "b" with the same inode, size and
    // modification time counts as the same item.
    return a.isFolder == b.isFolder && a.inode == b.inode
        && (a.isFolder || (a.size == b.size && sameTime (a.modified, b.modified)));
}

bool isUnchanged (const Entry& before, const Entry& after)
{
    // For files the change time must also match, so a change of mode or owner alone is reported as
    // an update; a folder with the same inode is never reported as updated.
    return isSameItem (before, after) && (before.isFolder || sameTime (before.changed, after.changed));
}

bool holdsUnderOtherName (const Listing& listing, const std::string& name, const Entry& entry)
{
    for (const auto& [otherName, other] : listing)
        if (otherName != name && isSameItem (entry, other))
            return true;

    return false;
}

using Change = std::pair<std::string, Kind>;

// What changed between two listings of a folder: vanished items, then changed ones, then new ones.
std::vector<Change> compareListings (const Listing& before, const Listing& after)
{
    // Kept apart so that the result lists every vanished item, then every changed one, then every
    // new one.
    std::vector<Change> vanished, changed, appeared;

    for (const auto& [name, entry] : before)
    {
        const auto now = after.find (name);

        // With before {a: inode 5} and after {b: inode 5}, "a" is reported as the old name of a
        // rename and "b" as the new name.
        if (now == after.end())
            vanished.emplace_back (name, holdsUnderOtherName (after, name, entry) ? Kind::fileRenamedOldName : Kind::fileDeleted);
        else if (! isUnchanged (entry, now->second))
            changed.emplace_back (name, Kind::fileUpdated);
    }

    for (const auto& [name, entry] : after)
        if (before.count (name) == 0)
            appeared.emplace_back (name, holdsUnderOtherName (before, name, entry) ? Kind::fileRenamedNewName : Kind::fileCreated);

    vanished.insert (vanished.end(), changed.begin(), changed.end());
    vanished.insert (vanished.end(), appeared.begin(), appeared.end());
    return vanished;
}

//==============================================================================
// What one path went through during a batch, in order; its kind follows the rules in the header.
class PathHistory
{
public:
    enum class Step { created, deleted, modified, movedIn, movedOut };

    // existsNow starts from whether the path was in the folder when the batch first touched it.
    explicit PathHistory (bool existed) : existedBefore (existed), existsNow (existed) {}

    // Only the latest arrival and departure count, and modified changes nothing. Created then
    // deleted within one batch ends with existsNow false, and kind() gives 0.
    void add (Step step)
    {
        switch (step)
        {
            case Step::created:  existsNow = true;  arrivedByMove = false; break;
            case Step::movedIn:  existsNow = true;  arrivedByMove = true;  break;
            case Step::deleted:  existsNow = false; leftByMove = false;    break;
            case Step::movedOut: existsNow = false; leftByMove = true;     break;
            case Step::modified: break;
        }
    }

    bool existedBeforeTheBatch() const { return existedBefore; }

    // 0 when nothing is to be reported.
    int kind() const
    {
        // Existed, deleted, then created gives updated; not existed, then moved in, gives the new
        // name of a rename.
        if (existsNow)
            return (int) (arrivedByMove ? Kind::fileRenamedNewName : existedBefore ? Kind::fileUpdated : Kind::fileCreated);

        // A path that existed and is now gone is the old name of a rename when it left by a move,
        // and deleted otherwise.
        if (existedBefore)
            return (int) (leftByMove ? Kind::fileRenamedOldName : Kind::fileDeleted);

        return 0;
    }

private:
    bool existedBefore, existsNow, arrivedByMove = false, leftByMove = false;
};

// One batch per record. Its due time is fixed when the first event arrives, so the batch is
// flushed one merge window after that event however many events follow.
struct PendingBatch
{
    using Step = PathHistory::Step;

    Clock::time_point due;
    bool folderOnly = false;   // events were lost or the folder itself went away
    // Paths in the order of their first event, which is the order they are reported in.
    std::vector<std::string> order;
    std::unordered_map<std::string, PathHistory> paths;
    // Filled by moved-out steps, so that a moved-in step with the same cookie can find its source
    // name within this batch.
    std::unordered_map<uint32_t, std::string> movedAway;   // by the move's cookie

    // names: the items of the folder before this step, brought up to date.
    void add (const std::string& name, Step step, uint32_t cookie, std::unordered_set<std::string>& names)
    {
        // Recorded before the path's own history is created below, so paths.at() finds the source
        // when the matching move in arrives.
        if (step == Step::movedOut)
            movedAway[cookie] = name;

        // An item made in this batch and then moved to its name (a file saved through a
        // temporary one) is new to the folder, not moved into it.
        if (step == Step::movedIn)
            if (const auto source = movedAway.find (cookie); source != movedAway.end()
                    && ! paths.at (source->second).existedBeforeTheBatch())
                step = Step::created;

        // The first event for a path takes its existed state from names, which holds the folder's
        // items up to the previous event.
        auto found = paths.find (name);

        if (found == paths.end())
        {
            found = paths.emplace (name, PathHistory (names.count (name) > 0)).first;
            order.push_back (name);
        }

        found->second.add (step);

        // names is kept current, so the next path in this batch, and the next batch, start from
        // the folder's present state.
        if (step == Step::created || step == Step::movedIn)
            names.insert (name);
        else if (step == Step::deleted || step == Step::movedOut)
            names.erase (name);
    }
};

//==============================================================================
struct Notification
{
    juce::File folder;
    std::vector<std::pair<juce::File, Kind>> items;
};

// The message thread's side, shared with the posted notifications, which find it gone
// (or no longer alive) once the watcher is destroyed.
struct Delivery
{
    // A listener can be added or removed between the calls of one round; callListeners checks
    // membership before each call.
    juce::Array<FolderWatcher::Listener*> listeners;
    bool alive = true;

    template <typename Fn>
    void callListeners (Fn&& fn)
    {
        // Works through a copy so that changes to the list during a call cannot disturb the loop;
        // listeners are called from the last added to the first.
        const auto callees = listeners;

        for (int i = callees.size(); --i >= 0;)
        {
            // A listener may remove another one, or destroy the watcher.
            if (! alive)
                return;

            // Skips listeners removed earlier in this round.
            if (listeners.contains (callees[i]))
                fn (*callees[i]);
        }
    }

    // Every listener first hears of the folder, then of each item in turn.
    void deliver (const Notification& notification)
    {
        callListeners ([&] (FolderWatcher::Listener& l) { l.folderChanged (notification.folder); });

        for (const auto& item : notification.items)
            callListeners ([&item] (FolderWatcher::Listener& l) { l.fileChanged (item.first, item.second); });
    }
};

juce::File childOf (const juce::File& folder, const std::string& name)
{
    // Built as text: juce::File::getChildFile reads a leading "~" as the home folder.
    return juce::File (folder.getFullPathName() + "/" + juce::String::fromUTF8 (name.data(), (int) name.size()));
}

bool isValidName (const std::string& name)
{
    // Names that are not valid UTF-8 still count in listings and histories but are never reported.
    return juce::CharPointer_UTF8::isValidString (name.data(), (int) name.size());
}
}

//==============================================================================
struct FolderWatcher::Impl
{
    struct Record
    {
        // Batches and polls refer to a record by this id, which stays valid when other records are
        // erased from the vector; ids are never reused.
        int id = 0;
        juce::File folder;
        std::string path;
        // Two records can hold the same wd when their paths reach one folder.
        int wd = -1;                  // the inotify watch; -1 while polled
        Listing listing;              // polled: the last listing
        // Kept only while the record is followed through inotify; PendingBatch::add updates it.
        std::unordered_set<std::string> names;   // followed through inotify: its items now
        Clock::time_point nextPoll;
    };

    explicit Impl (Backend b) : backend (b) {}

    ~Impl()
    {
        // alive is cleared first so that no queued notification reaches a listener. The thread is
        // then told to stop and woken, and it is joined before the descriptors it uses are closed.
        delivery->alive = false;
        stopping = true;
        wake();

        if (thread.joinable())
            thread.join();

        if (inotifyFd >= 0)
            ::close (inotifyFd);

        if (wakeFd >= 0)
            ::close (wakeFd);
    }

    //==============================================================================
    // Message thread
    void addFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        // Paths are compared ignoring letter case, so "/A" is not added when "/a" is watched.
        if (findIgnoringCase (path) >= 0)
            return;

        // Must come before addWatch, since it creates the inotify descriptor that addWatch uses.
        startThreadIfNeeded();

        {
            std::lock_guard<std::mutex> guard (lock);
            Record record;
            record.id = nextId++;
            record.folder = folder;
            record.path = path.toStdString();
            // -1 means the folder is polled: the backend is polling, inotify could not start, no
            // watch could be added, or the path is missing or not a folder.
            record.wd = addWatch (record.path);

            if (record.wd < 0)
                startPolling (record);
            else
                record.names = namesIn (listFolder (record.path));

            records.push_back (std::move (record));
        }

        // Wakes the thread so it recomputes its timeout with this record's poll time.
        wake();
    }

    // Only the first matching record is removed. Its pending batch stays but is discarded at its
    // flush, because findRecord no longer finds the id.
    void removeFolder (const juce::File& folder)
    {
        std::lock_guard<std::mutex> guard (lock);

        for (auto it = records.begin(); it != records.end(); ++it)
        {
            if (it->folder.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
            {
                // Runs before the erase, since removeWatchOf counts this record among the users of
                // its watch.
                removeWatchOf (*it);
                records.erase (it);
                return;
            }
        }
    }

    void removeAllFolders()
    {
        std::lock_guard<std::mutex> guard (lock);

        for (auto& record : records)
            removeWatchOf (record);

        records.clear();
    }

    // Takes the lock itself, so it must never be called while the lock is held; std::mutex cannot
    // be locked twice by one thread.
    int findIgnoringCase (const juce::String& path) const
    {
        std::lock_guard<std::mutex> guard (lock);

        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].folder.getFullPathName().equalsIgnoreCase (path))
                return (int) i;

        return -1;
    }

    void startThreadIfNeeded()
    {
        // A joinable thread means the descriptors already exist and the thread is running.
        if (thread.joinable())
            return;

        // If eventfd fails, wakeFd stays -1 and the thread checks for the end every 100 ms
        // instead.
        wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

        // The polling backend never opens inotify, so addWatch always returns -1 for it.
        if (backend == Backend::automatic)
            inotifyFd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

        thread = std::thread ([this] { run(); });
    }

    void wake() const
    {
        if (wakeFd >= 0)
        {
            // Adds 1 to the eventfd's counter; the value does not matter, only that the descriptor
            // becomes readable and ends the thread's wait.
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
        }
    }

    //==============================================================================
    // Under the lock
    int addWatch (const std::string& path) const
    {
        return inotifyFd >= 0 ? ::inotify_add_watch (inotifyFd, path.c_str(), watchMask) : -1;
    }

    // Removes the watch from the kernel only when this record is its last user; the record is
    // always left with wd -1.
    void removeWatchOf (Record& record)
    {
        if (record.wd < 0)
            return;

        // Two paths of one folder share a watch.
        int users = 0;
        for (const auto& r : records)
            users += r.wd == record.wd ? 1 : 0;

        if (users == 1)
            ::inotify_rm_watch (inotifyFd, record.wd);

        record.wd = -1;
    }

    static std::unordered_set<std::string> namesIn (const Listing& listing)
    {
        std::unordered_set<std::string> names;

        for (const auto& item : listing)
            names.insert (item.first);

        return names;
    }

    static void startPolling (Record& record)
    {
        // The listing taken now is the baseline, so the first poll, one interval later, reports
        // only what changed after this moment.
        record.wd = -1;
        record.listing = listFolder (record.path);
        record.nextPoll = Clock::now() + pollInterval;
    }

    PendingBatch& batchFor (int id, Clock::time_point now)
    {
        // The due time is set only when the batch is created, never pushed later by further
        // events.
        auto [it, inserted] = pending.try_emplace (id);

        if (inserted)
            it->second.due = now + mergeWindow;

        return it->second;
    }

    //==============================================================================
    // Watcher thread
    void run()
    {
        while (! stopping)
        {
            pollfd fds[2] {};
            nfds_t count = 0;

            if (wakeFd >= 0)
                fds[count++] = { wakeFd, POLLIN, 0 };

            if (inotifyFd >= 0)
                fds[count++] = { inotifyFd, POLLIN, 0 };

            ::poll (fds, count, nextTimeoutMs());

            // Checked right after the wait, since the destructor's wake is what ends it.
            if (stopping)
                break;

            if (wakeFd >= 0)
            {
                uint64_t wakes = 0;
                // Reading resets the eventfd's counter to 0, so the next wait blocks again.
                [[maybe_unused]] const auto drained = ::read (wakeFd, &wakes, sizeof (wakes));
            }

            // Events are read first, then due folders are polled, then ripe batches are flushed,
            // all on each turn.
            readInotifyEvents();
            pollFolders();
            flushDueBatches();
        }
    }

    // Gives the time until the earliest batch due time or poll time. Truncating to milliseconds
    // and adding 1 keeps the wake from coming early: 2.7 ms becomes 2 + 1 = 3. A deadline already
    // past gives 0, and anything beyond 60 s is capped.
    int nextTimeoutMs()
    {
        std::lock_guard<std::mutex> guard (lock);
        bool any = false;
        Clock::time_point next;

        const auto consider = [&] (Clock::time_point t)
        {
            if (! any || t < next)
                next = t;
            any = true;
        };

        for (const auto& [id, batch] : pending)
            consider (batch.due);

        for (const auto& record : records)
            if (record.wd < 0)
                consider (record.nextPoll);

        // Without a wake-up descriptor the thread looks for the end now and then.
        const int longest = wakeFd >= 0 ? -1 : 100;

        // With no deadlines and an eventfd, -1 waits until woken.
        if (! any)
            return longest;

        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds> (next - Clock::now()).count() + 1;
        const auto clamped = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 60000, (juce::int64) wait);
        return longest < 0 ? clamped : juce::jmin (clamped, longest);
    }

    void readInotifyEvents()
    {
        if (inotifyFd < 0)
            return;

        // The buffer is aligned for inotify_event, since events are read from it in place.
        alignas (inotify_event) char buffer[16384];

        for (;;)
        {
            // The descriptor is non-blocking, so reading stops when the queue is empty and read
            // fails.
            const auto length = ::read (inotifyFd, buffer, sizeof (buffer));

            if (length <= 0)
                return;

            for (auto* p = buffer; p < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);
                handleEvent (*event);
                // Each event takes its header plus len bytes of name, padding included.
                p += sizeof (inotify_event) + event->len;
            }
        }
    }

    void handleEvent (const inotify_event& event)
    {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> guard (lock);

        // Events were lost. Every inotify-followed folder gets a folder-only batch, and names is
        // read afresh so later histories start from the present.
        if ((event.mask & IN_Q_OVERFLOW) != 0)
        {
            for (auto& record : records)
            {
                if (record.wd >= 0)
                {
                    batchFor (record.id, now).folderOnly = true;
                    record.names = namesIn (listFolder (record.path));
                }
            }
            return;
        }

        if ((event.mask & folderLostMask) != 0)
        {
            // Followed by the path from now on, by polling, so that it is found again
            // when it comes back.
            for (auto& record : records)
            {
                if (record.wd != event.wd)
                    continue;

                // IN_IGNORED means the kernel has already removed the watch, so it is removed here
                // only otherwise.
                if ((event.mask & IN_IGNORED) == 0)
                    ::inotify_rm_watch (inotifyFd, record.wd);

                startPolling (record);
                batchFor (record.id, now).folderOnly = true;
            }
            return;
        }

        // An event about the folder itself carries no name and is ignored here.
        if (event.len == 0)
            return;

        using Step = PathHistory::Step;
        Step step;

        // The first matching bit decides the step.
        if ((event.mask & IN_CREATE) != 0)            step = Step::created;
        else if ((event.mask & IN_DELETE) != 0)       step = Step::deleted;
        else if ((event.mask & IN_MOVED_FROM) != 0)   step = Step::movedOut;
        else if ((event.mask & IN_MOVED_TO) != 0)     step = Step::movedIn;
        else if ((event.mask & (IN_MODIFY | IN_ATTRIB)) != 0) step = Step::modified;
        else return;

        const std::string name (event.name);

        // Every record that shares the watch gets the event.
        for (auto& record : records)
            if (record.wd == event.wd)
                batchFor (record.id, now).add (name, step, event.cookie, record.names);
    }

    // Works in two passes. Under the lock it picks the due records and takes their listings. It
    // then lists the folders without the lock and relocks to find each record again by id, since
    // records may have been removed or moved in the vector in between.
    void pollFolders()
    {
        struct Due
        {
            int id;
            std::string path;
            Listing listing;
        };

        std::vector<Due> due;
        const auto now = Clock::now();

        {
            std::lock_guard<std::mutex> guard (lock);

            for (auto& record : records)
            {
                if (record.wd >= 0 || record.nextPoll > now)
                    continue;

                record.nextPoll = now + pollInterval;
                // The record's listing stays empty until the second pass puts the fresh one back.
                due.push_back ({ record.id, record.path, std::move (record.listing) });

                // A folder polled because it was missing, or inotify had no watch to
                // spare, goes back to inotify when it can.
                if (backend == Backend::automatic)
                {
                    // On success this poll is still reported, but the fresh listing is not kept,
                    // since inotify now follows the folder.
                    record.wd = addWatch (record.path);

                    if (record.wd >= 0)
                        record.names = namesIn (listFolder (record.path));
                }
            }
        }

        for (auto& item : due)
        {
            auto fresh = listFolder (item.path);
            const auto changes = compareListings (item.listing, fresh);
            Notification notification;

            {
                std::lock_guard<std::mutex> guard (lock);
                auto* record = findRecord (item.id);

                // The folder was removed meanwhile, so its changes are dropped.
                if (record == nullptr)
                    continue;

                notification.folder = record->folder;

                if (record->wd < 0)
                    record->listing = std::move (fresh);
            }

            for (const auto& [name, kind] : changes)
                if (isValidName (name))
                    notification.items.emplace_back (childOf (notification.folder, name), kind);

            // Posted even when every changed name was invalid; listeners then hear only of the
            // folder.
            if (! changes.empty())
                post (std::move (notification));
        }
    }

    void flushDueBatches()
    {
        const auto now = Clock::now();
        std::vector<Notification> ready;

        {
            // Notifications are gathered under the lock and posted after it is released.
            std::lock_guard<std::mutex> guard (lock);

            for (auto it = pending.begin(); it != pending.end();)
            {
                if (it->second.due > now)
                {
                    ++it;
                    continue;
                }

                const auto& batch = it->second;

                // A batch whose record is gone is discarded.
                if (const auto* record = findRecord (it->first))
                {
                    Notification notification { record->folder, {} };

                    for (const auto& name : batch.order)
                        if (const int kind = batch.paths.at (name).kind(); kind != 0 && isValidName (name))
                            notification.items.emplace_back (childOf (record->folder, name), (Kind) kind);

                    // A folder-only batch is posted even with no items, so listeners still hear of
                    // the folder.
                    if (batch.folderOnly || ! notification.items.empty())
                        ready.push_back (std::move (notification));
                }

                // Every due batch is erased, whether or not it was posted.
                it = pending.erase (it);
            }
        }

        for (auto& notification : ready)
            post (std::move (notification));
    }

    // The pointer is valid only while the lock is held and records is unchanged.
    Record* findRecord (int id)
    {
        for (auto& record : records)
            if (record.id == id)
                return &record;

        return nullptr;
    }

    void post (Notification notification) const
    {
        // The weak_ptr fails once the watcher and its Delivery are destroyed, and alive covers a
        // destruction under way; either way the notification is dropped.
        juce::MessageManager::callAsync ([weak = std::weak_ptr<Delivery> (delivery), n = std::move (notification)]
        {
            if (auto d = weak.lock(); d != nullptr && d->alive)
                d->deliver (n);
        });
    }

    //==============================================================================
    const Backend backend;
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();

    // mutable so that const members such as findIgnoringCase can lock it.
    mutable std::mutex lock;
    std::vector<Record> records;               // under the lock
    std::map<int, PendingBatch> pending;       // under the lock, by record id
    int nextId = 1;

    int inotifyFd = -1;   // both made before the thread starts, closed after it ends
    int wakeFd = -1;
    std::thread thread;
    // Atomic because the thread reads it without the lock.
    std::atomic<bool> stopping { false };
};

//==============================================================================
FolderWatcher::FolderWatcher (Backend backend) : impl (std::make_unique<Impl> (backend)) {}
// Destroying the Impl stops and joins the thread before the watcher is gone.
FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::addFolder (const juce::File& folder) { impl->addFolder (folder); }
void FolderWatcher::removeFolder (const juce::File& folder) { impl->removeFolder (folder); }
void FolderWatcher::removeAllFolders() { impl->removeAllFolders(); }

juce::Array<juce::File> FolderWatcher::getWatchedFolders() const
{
    std::lock_guard<std::mutex> guard (impl->lock);
    juce::Array<juce::File> folders;

    // Folders in the order they were added.
    for (const auto& record : impl->records)
        folders.add (record.folder);

    return folders;
}

void FolderWatcher::addListener (Listener* l) { impl->delivery->listeners.addIfNotAlreadyThere (l); }
void FolderWatcher::removeListener (Listener* l) { impl->delivery->listeners.removeAllInstancesOf (l); }

// True when any record is polled, which holds for every record under the polling backend.
bool FolderWatcher::isPolling() const
{
    std::lock_guard<std::mutex> guard (impl->lock);

    for (const auto& record : impl->records)
        if (record.wd < 0)
            return true;

    return false;
}
