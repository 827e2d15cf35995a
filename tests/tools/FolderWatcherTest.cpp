/*
 * Tests FolderWatcher, which follows folders through inotify or by polling and reports changes to
 * listeners on the message thread: a folderChanged ("changed" in the logs) precedes the
 * fileChanged calls, each naming a path and its kind. The backend tests run once for each backend;
 * a table of operations is applied, each in its own folder, and the Recorder's log for each folder
 * is compared with the expected one, allowing for what polling cannot tell apart. Further tests
 * cover repeated or differently capitalised folders, listener order, removal during a call,
 * destruction during a call or with news still queued, folders that appear or vanish, and
 * descriptor handling. After the expected reports arrive, tests keep pumping for noticeTimeMs so
 * that any extra report would show.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include <dirent.h>
#include <fcntl.h>

#include "support/HangWatchdog.h"
#include "support/PumpUntil.h"
#include "support/TestEnvironment.h"
#include "tools/FolderWatcher.h"

namespace
{
using Backend = FolderWatcher::Backend;
using Kind = FolderWatcher::FileSystemEvent;

using testenv::pumpUntil;

// Readable in a failure message.
std::string text (const juce::StringArray& items)
{
    return "[" + items.joinIntoString (", ").toStdString() + "]";
}

// The descriptors this process holds open.
std::set<int> openDescriptors()
{
    std::set<int> fds;
    // Reads /proc/self/fd; where that directory cannot be opened the set is simply empty.
    auto* dir = ::opendir ("/proc/self/fd");

    if (dir == nullptr)
        return fds;

    // Skips "." and ".." and the descriptor opendir itself holds, so the set contains only what
    // the process had open beforehand.
    while (auto* item = ::readdir (dir))
        if (item->d_name[0] != '.' && std::atoi (item->d_name) != ::dirfd (dir))
            fds.insert (std::atoi (item->d_name));

    ::closedir (dir);
    return fds;
}

void pumpFor (int ms)
{
    // The condition is never true, so this just runs the message loop for the given time.
    pumpUntil ([] { return false; }, ms);
}

// Long enough for any backend to have noticed a change and posted it.
int noticeTimeMs (Backend backend)
{
    // Polling may take a whole interval to see a change, then the merge window passes before
    // anything is posted, plus 200 ms of margin. If pollIntervalMs were 500 and mergeWindowMs 100,
    // polling would wait 800 ms and inotify 300 ms.
    return (backend == Backend::polling ? FolderWatcher::pollIntervalMs : 0) + FolderWatcher::mergeWindowMs + 200;
}

// What a listener heard, per folder: "changed" for folderChanged, "<name> <kind>" for fileChanged.
struct Recorder : FolderWatcher::Listener
{
    void folderChanged (const juce::File& folder) override
    {
        checkThread();
        byFolder[folder.getFullPathName()].add ("changed");
    }

    void fileChanged (const juce::File& file, Kind kind) override
    {
        checkThread();
        // The kind is stored as its integer value, so the expected lists in the table are numbers.
        byFolder[file.getParentDirectory().getFullPathName()].add (file.getFileName() + " " + juce::String ((int) kind));
    }

    void checkThread()
    {
        // Counts any call made off the message thread; every test that checks it expects zero.
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++callsOffTheMessageThread;
    }

    juce::StringArray of (const juce::File& folder) const
    {
        const auto found = byFolder.find (folder.getFullPathName());
        // A folder that heard nothing gives an empty list, so it compares equal to an empty
        // expectation.
        return found != byFolder.end() ? found->second : juce::StringArray();
    }

    int total() const
    {
        int n = 0;
        for (const auto& entry : byFolder)
            n += entry.second.size();
        return n;
    }

    std::map<juce::String, juce::StringArray> byFolder;
    int callsOffTheMessageThread = 0;
};

class FolderWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh folder under the test home folder; TearDown removes it together
        // with everything makeFolder created inside it.
        root = testenv::homeFolder().getNonexistentChildFile ("watched", "", false);
        ASSERT_TRUE (root.createDirectory().wasOk());
    }

    void TearDown() override { root.deleteRecursively(); }

    juce::File makeFolder (const juce::String& name)
    {
        const auto folder = root.getChildFile (name);
        EXPECT_TRUE (folder.createDirectory().wasOk());
        return folder;
    }

    static void write (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::File root;
};

// Parameterised over the backend; the instantiation after the backend tests runs each TEST_P once
// with automatic and once with polling.
class FolderWatcherBackendTest : public FolderWatcherTest, public ::testing::WithParamInterface<Backend>
{
protected:
    Backend backend() const { return GetParam(); }
};

using Action = std::function<void (const juce::File& folder, const juce::File& outside)>;

// One row: what to create before watching, inside and beside the folder, the action to run, and
// what each backend should report, with kinds written as integers.
struct Operation
{
    const char* name;
    juce::StringArray before;          // items in the folder beforehand ("x/" a folder)
    juce::StringArray outsideBefore;   // items in an unwatched folder beside it
    Action action;
    juce::StringArray heard;           // through inotify
    juce::StringArray heardWhenPolled; // polling cannot tell a move across the folder's edge
};

// Comparing rows: polling reports a rename in as 1 and a rename out as 2, like the create and
// delete rows. Changes to one path report only their net result: create then delete gives nothing
// at all, modify then delete gives a single 2, and delete then create gives a 3. A file inside a
// sub-folder is not reported.
const Operation operations[] = {
    { "create", {}, {}, [] (auto& d, auto&) { d.getChildFile ("a.txt").replaceWithText ("new"); },
      { "changed", "a.txt 1" }, { "changed", "a.txt 1" } },
    { "modify", { "a.txt" }, {}, [] (auto& d, auto&) { d.getChildFile ("a.txt").appendText ("more"); },
      { "changed", "a.txt 3" }, { "changed", "a.txt 3" } },
    { "save over through a temporary file", { "a.txt" }, {},
      [] (auto& d, auto&) { d.getChildFile ("a.txt").replaceWithText ("saved anew"); },
      { "changed", "a.txt 3" }, { "changed", "a.txt 3" } },
    { "touch", { "a.txt" }, {}, [] (auto& d, auto&) { d.getChildFile ("a.txt").setLastModificationTime (juce::Time (2001, 1, 1, 0, 0)); },
      { "changed", "a.txt 3" }, { "changed", "a.txt 3" } },
    { "delete", { "a.txt" }, {}, [] (auto& d, auto&) { d.getChildFile ("a.txt").deleteFile(); },
      { "changed", "a.txt 2" }, { "changed", "a.txt 2" } },
    { "rename in", {}, { "b.txt" }, [] (auto& d, auto& o) { o.getChildFile ("b.txt").moveFileTo (d.getChildFile ("b.txt")); },
      { "changed", "b.txt 5" }, { "changed", "b.txt 1" } },
    { "rename out", { "a.txt" }, {}, [] (auto& d, auto& o) { d.getChildFile ("a.txt").moveFileTo (o.getChildFile ("a.txt")); },
      { "changed", "a.txt 4" }, { "changed", "a.txt 2" } },
    { "rename within", { "a.txt" }, {}, [] (auto& d, auto&) { d.getChildFile ("a.txt").moveFileTo (d.getChildFile ("b.txt")); },
      { "changed", "a.txt 4", "b.txt 5" }, { "changed", "a.txt 4", "b.txt 5" } },
    { "create then modify", {}, {},
      [] (auto& d, auto&) { d.getChildFile ("a.txt").create(); d.getChildFile ("a.txt").appendText ("x"); },
      { "changed", "a.txt 1" }, { "changed", "a.txt 1" } },
    { "create then delete", {}, {},
      [] (auto& d, auto&) { d.getChildFile ("a.txt").replaceWithText ("x"); d.getChildFile ("a.txt").deleteFile(); },
      {}, {} },
    { "modify then delete", { "a.txt" }, {},
      [] (auto& d, auto&) { d.getChildFile ("a.txt").appendText ("x"); d.getChildFile ("a.txt").deleteFile(); },
      { "changed", "a.txt 2" }, { "changed", "a.txt 2" } },
    { "delete then create", { "a.txt" }, {},
      [] (auto& d, auto&) { d.getChildFile ("a.txt").deleteFile(); d.getChildFile ("a.txt").replaceWithText ("longer"); },
      { "changed", "a.txt 3" }, { "changed", "a.txt 3" } },
    { "new folder", {}, {}, [] (auto& d, auto&) { d.getChildFile ("sub").createDirectory(); },
      { "changed", "sub 1" }, { "changed", "sub 1" } },
    { "file in a sub-folder", { "sub/" }, {}, [] (auto& d, auto&) { d.getChildFile ("sub/x.txt").replaceWithText ("x"); },
      {}, {} },
};

void makeItems (const juce::File& folder, const juce::StringArray& items)
{
    for (const auto& item : items)
    {
        // A trailing slash creates a folder; any other name becomes a file holding "x".
        if (item.endsWithChar ('/'))
            folder.getChildFile (item.dropLastCharacters (1)).createDirectory();
        else
            folder.getChildFile (item).replaceWithText ("x");
    }
}
}

TEST_P (FolderWatcherBackendTest, EachOperationIsReportedOncePerPathWithItsKind)
{
    // Every operation in a folder of its own, all watched by one watcher at once.
    FolderWatcher watcher (backend());
    Recorder recorder;
    watcher.addListener (&recorder);

    juce::Array<juce::File> folders;

    for (const auto& op : operations)
    {
        // Each operation gets a folder named after it and an unwatched sibling "<name> outside"
        // for moves across the edge. Every folder is watched before any action runs.
        const auto folder = makeFolder (op.name);
        const auto outside = makeFolder (juce::String (op.name) + " outside");
        makeItems (folder, op.before);
        makeItems (outside, op.outsideBefore);
        watcher.addFolder (folder);
        folders.add (folder);
    }

    EXPECT_EQ (watcher.isPolling(), backend() == Backend::polling);

    // The actions run back to back, so one watcher has to keep every folder's news apart.
    for (int i = 0; i < folders.size(); ++i)
        operations[i].action (folders[i], folders[i].getSiblingFile (folders[i].getFileName() + " outside"));

    const auto expected = [this] (const Operation& op) { return backend() == Backend::polling ? op.heardWhenPolled : op.heard; };

    // Waits until each folder has at least as many entries as expected, then pumps longer so that
    // duplicate or extra reports would still show up in the comparison.
    pumpUntil ([&]
    {
        for (int i = 0; i < folders.size(); ++i)
            if (recorder.of (folders[i]).size() < expected (operations[i]).size())
                return false;
        return true;
    });
    pumpFor (noticeTimeMs (backend()));   // nothing more comes

    for (int i = 0; i < folders.size(); ++i)
        EXPECT_EQ (text (recorder.of (folders[i])), text (expected (operations[i]))) << operations[i].name;

    EXPECT_EQ (recorder.callsOffTheMessageThread, 0);
}

TEST_P (FolderWatcherBackendTest, TheSameFolderTwiceOrInOtherCapitalsIsOneWatch)
{
    const auto folder = makeFolder ("Fav");
    FolderWatcher watcher (backend());
    Recorder recorder;
    watcher.addListener (&recorder);
    // Adding the same listener twice still calls it only once per change, hence a total of 2.
    watcher.addListener (&recorder);

    watcher.addFolder (folder);
    watcher.addFolder (folder);
    // A path in other capitals, or with a trailing slash, counts as the same folder, so only one
    // watch remains.
    watcher.addFolder (juce::File (folder.getFullPathName().toUpperCase()));
    watcher.addFolder (juce::File (folder.getFullPathName() + "/"));
    EXPECT_EQ (watcher.getWatchedFolders(), juce::Array<juce::File> { folder });

    write (folder.getChildFile ("a"), "x");
    EXPECT_TRUE (pumpUntil ([&] { return recorder.total() >= 2; }));
    pumpFor (noticeTimeMs (backend()));
    EXPECT_EQ (text (recorder.of (folder)), text (juce::StringArray ({ "changed", "a 1" })));
    EXPECT_EQ (recorder.total(), 2);

    // Removal ignores case as well; afterwards nothing is heard.
    watcher.removeFolder (juce::File (folder.getFullPathName().toLowerCase()));
    EXPECT_TRUE (watcher.getWatchedFolders().isEmpty());
    // With no folders left, isPolling is false even for the polling backend.
    EXPECT_FALSE (watcher.isPolling());
    write (folder.getChildFile ("b"), "x");
    pumpFor (noticeTimeMs (backend()));
    EXPECT_EQ (recorder.total(), 2);
}

TEST_P (FolderWatcherBackendTest, NothingIsDeliveredAfterDestruction)
{
    const auto folder = makeFolder ("fav");
    Recorder witness, victim;
    FolderWatcher kept (backend());
    kept.addListener (&witness);
    kept.addFolder (folder);

    auto doomed = std::make_unique<FolderWatcher> (backend());
    doomed->addListener (&victim);
    doomed->addFolder (folder);

    write (folder.getChildFile ("marker"), "x");
    // Without running the loop: both watchers post their news, which waits in the queue.
    juce::Thread::sleep (noticeTimeMs (backend()));
    // Destroyed after its news has been posted but before delivery: victim must hear nothing,
    // while witness, on the other watcher, still hears its report.
    doomed.reset();

    EXPECT_TRUE (pumpUntil ([&] { return witness.total() >= 2; }));
    pumpFor (50);
    EXPECT_EQ (text (witness.of (folder)), text (juce::StringArray ({ "changed", "marker 1" })));
    EXPECT_EQ (victim.total(), 0);
}

TEST_P (FolderWatcherBackendTest, ListenersAreCalledLastAddedFirstAndMayRemoveThemselvesOrOthers)
{
    struct Named : FolderWatcher::Listener
    {
        Named (juce::String n, juce::StringArray& l) : name (std::move (n)), log (l) {}
        void folderChanged (const juce::File&) override { log.add (name + " folder"); if (onFolder) onFolder(); }
        void fileChanged (const juce::File& f, Kind) override { log.add (name + " " + f.getFileName()); if (onFile) onFile(); }
        juce::String name;
        juce::StringArray& log;
        std::function<void()> onFolder, onFile;
    };

    const auto folder = makeFolder ("fav");
    FolderWatcher watcher (backend());
    juce::StringArray log;
    Named first ("first", log), second ("second", log), third ("third", log);
    // Listeners are called last added first. second removes itself during its folder call, and
    // third removes first during its file call, so the file change reaches only third: the log
    // ends with "third a".
    second.onFolder = [&] { watcher.removeListener (&second); };
    third.onFile = [&] { watcher.removeListener (&first); };
    watcher.addListener (&first);
    watcher.addListener (&second);
    watcher.addListener (&third);
    watcher.addFolder (folder);

    write (folder.getChildFile ("a"), "x");
    EXPECT_TRUE (pumpUntil ([&] { return log.size() >= 4; }));
    pumpFor (noticeTimeMs (backend()));
    EXPECT_EQ (text (log), text ({ "third folder", "second folder", "first folder", "third a" }));
}

TEST_P (FolderWatcherBackendTest, AListenerMayDestroyTheWatcherDuringACall)
{
    const auto folder = makeFolder ("fav");
    auto watcher = std::make_unique<FolderWatcher> (backend());
    Recorder earlier;
    struct Destroyer : FolderWatcher::Listener
    {
        // Added last, so it is called first; resetting the owner inside its first folderChanged
        // must stop every later call, its own fileChanged included, so calls stays 1 and earlier
        // hears nothing.
        void folderChanged (const juce::File&) override { ++calls; owner.reset(); }
        void fileChanged (const juce::File&, Kind) override { ++calls; }
        std::unique_ptr<FolderWatcher>& owner;
        explicit Destroyer (std::unique_ptr<FolderWatcher>& o) : owner (o) {}
        int calls = 0;
    } destroyer (watcher);

    watcher->addListener (&earlier);
    watcher->addListener (&destroyer);   // called first
    watcher->addFolder (folder);

    write (folder.getChildFile ("a"), "x");
    EXPECT_TRUE (pumpUntil ([&] { return watcher == nullptr; }));
    pumpFor (noticeTimeMs (backend()));
    EXPECT_EQ (destroyer.calls, 1);
    EXPECT_EQ (earlier.total(), 0);
}

// The automatic backend is labelled Inotify; the backend tests check that it does not poll
// existing folders.
INSTANTIATE_TEST_SUITE_P (Backends, FolderWatcherBackendTest, ::testing::Values (Backend::automatic, Backend::polling),
                          [] (const auto& info) { return info.param == Backend::polling ? "Polling" : "Inotify"; });

//==============================================================================
// inotify and its fall-back

TEST_F (FolderWatcherTest, AFolderThatDoesNotExistYetIsPolledUntilItAppears)
{
    const auto folder = root.getChildFile ("later");
    FolderWatcher watcher;
    Recorder recorder;
    watcher.addListener (&recorder);
    // A folder that does not exist yet makes the default watcher poll; once the folder appears it
    // is followed through inotify, as checked below.
    watcher.addFolder (folder);
    EXPECT_TRUE (watcher.isPolling());

    ASSERT_TRUE (folder.createDirectory().wasOk());
    write (folder.getChildFile ("a"), "x");
    EXPECT_TRUE (pumpUntil ([&] { return recorder.total() >= 2; }));
    EXPECT_EQ (text (recorder.of (folder)), text (juce::StringArray ({ "changed", "a 1" })));

    // Once there, the folder is followed through inotify again.
    EXPECT_FALSE (watcher.isPolling());
    write (folder.getChildFile ("b"), "x");
    EXPECT_TRUE (pumpUntil ([&] { return recorder.total() >= 4; }));
    pumpFor (noticeTimeMs (Backend::automatic));
    EXPECT_EQ (text (recorder.of (folder)), text (juce::StringArray ({ "changed", "a 1", "changed", "b 1" })));
}

TEST_F (FolderWatcherTest, AFolderDeletedWhileWatchedIsFoundAgainWhenItComesBack)
{
    const auto folder = makeFolder ("fav");
    write (folder.getChildFile ("a"), "x");
    FolderWatcher watcher;
    Recorder recorder;
    watcher.addListener (&recorder);
    watcher.addFolder (folder);
    ASSERT_FALSE (watcher.isPolling());

    // Deleting the watched folder reports its file as deleted (2) along with a folder change.
    ASSERT_TRUE (folder.deleteRecursively());
    EXPECT_TRUE (pumpUntil ([&] { return recorder.of (folder).contains ("a 2"); }));
    EXPECT_TRUE (recorder.of (folder).contains ("changed"));

    // After the log is cleared and the folder recreated, the first report is "changed" again, so
    // the folder is being followed once more.
    recorder.byFolder.clear();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    write (folder.getChildFile ("b"), "x");
    EXPECT_TRUE (pumpUntil ([&] { return recorder.of (folder).contains ("b 1"); }));
    EXPECT_EQ (recorder.of (folder)[0], "changed");
}

TEST_F (FolderWatcherTest, DestroyingAWaitingWatcherDoesNotHoldUpTheMessageThread)
{
    const auto folder = makeFolder ("fav");

    for (auto backend : { Backend::automatic, Backend::polling })
    {
        auto watcher = std::make_unique<FolderWatcher> (backend);
        watcher->addFolder (folder);
        EXPECT_EQ (watcher->isPolling(), backend == Backend::polling);
        // Lets the watcher's thread reach its wait before the watcher is destroyed.
        juce::Thread::sleep (20);   // the thread is waiting now

        // Following the folder through inotify with nothing due, the thread waits without a
        // time-out: only the destructor's wake-up ends that wait, so a destructor that did
        // not wake the thread would never return. Polling waits on the same wake-up.
        const testenv::HangWatchdog watchdog ("destroying a waiting watcher");
        watcher.reset();
    }
}

TEST_F (FolderWatcherTest, ItsDescriptorsAreNotInheritedAndAllClosedAfterwards)
{
    const auto folder = makeFolder ("fav");
    const auto before = openDescriptors();

    for (auto backend : { Backend::automatic, Backend::polling })
    {
        auto watcher = std::make_unique<FolderWatcher> (backend);
        watcher->addFolder (folder);
        // A missing folder beside an existing one makes the automatic watcher poll one folder and
        // follow the other through inotify, so its descriptors are open at the same time.
        watcher->addFolder (root.getChildFile ("missing"));

        int opened = 0;

        for (int fd : openDescriptors())
        {
            // A listing of the thread may have closed its descriptor meanwhile.
            const int flags = ::fcntl (fd, F_GETFD);

            // fcntl fails for a descriptor closed since the listing was taken, so such descriptors
            // are skipped; every other new descriptor must carry FD_CLOEXEC so that child
            // processes do not inherit it.
            if (before.count (fd) == 0 && flags >= 0)
            {
                ++opened;
                EXPECT_NE (flags & FD_CLOEXEC, 0) << "descriptor " << fd;
            }
        }

        // The wake-up descriptor, and inotify's unless polled.
        EXPECT_GE (opened, backend == Backend::polling ? 1 : 2);
        watcher.reset();
        // Once the watcher is destroyed, exactly the descriptors held before it was made remain
        // open.
        EXPECT_EQ (openDescriptors(), before);
    }
}
