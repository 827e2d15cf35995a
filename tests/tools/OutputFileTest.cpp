#include "tools/OutputFile.h"

#include "support/FifoReader.h"
#include "support/HangWatchdog.h"
#include "support/NameSwap.h"
#include "support/FolderContents.h"
#include "support/NullDevice.h"
#include "support/StalledFifoReader.h"
#include "support/UserNotRoot.h"
#include "support/UserOutputCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <vector>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include "support/ScratchFolder.h"

namespace
{
using TempFolder = testenv::ScratchFolder;

struct Identity
{
    bool exists = false;
    mode_t type = 0;
    ino_t inode = 0;
    dev_t device = 0;
    dev_t rdev = 0;

    bool operator== (const Identity& o) const
    {
        return exists == o.exists && type == o.type && inode == o.inode && device == o.device && rdev == o.rdev;
    }
};

// What the path itself is, a link not followed.
Identity identityOf (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return { true, (mode_t) (info.st_mode & S_IFMT), info.st_ino, info.st_dev, info.st_rdev };
}

bool makeSocket (const juce::File& file, int& fd)
{
    fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName();

    if (fd < 0 || (size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        return false;

    std::strcpy (address.sun_path, path.toRawUTF8());
    return ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
}

enum class Way { bytes, stream };

juce::String writeOneWay (Way way, const juce::File& target, const std::string& bytes)
{
    if (way == Way::bytes)
        return OutputFile::write (target, bytes.data(), bytes.size());

    OutputFile output (target);
    auto stream = output.createStream();

    if (stream == nullptr)
        return output.getError().isNotEmpty() ? output.getError() : juce::String ("no stream and no reason");

    // Its start written last, after a seek back, as a WAV writer rewrites its header.
    stream->writeRepeatedByte ('?', std::min<size_t> (4, bytes.size()));
    stream->write (bytes.data() + std::min<size_t> (4, bytes.size()), bytes.size() - std::min<size_t> (4, bytes.size()));
    stream->setPosition (0);
    stream->write (bytes.data(), std::min<size_t> (4, bytes.size()));
    stream.reset();
    return output.commit();
}

struct Row
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> make;
    const char* refusal;        // null: written
    bool replaced;              // a new file at the path afterwards; else the same item as before
};

juce::String contents (const juce::File& file)
{
    return file.existsAsFile() ? file.loadFileAsString() : juce::String ("<none>");
}
}

// Each kind of target: a new name or a regular file is replaced whole; a character
// device and a FIFO with a reader are written through and stay what they were; anything
// else is refused with its reason and left as it was. Nothing is renamed over a target
// that is not a regular file, with or without root.
TEST (OutputFileTest, EachKindOfTargetIsReplacedWrittenThroughOrRefused)
{
    const std::string bytes = "MThd and more";
    int socketFd = -1;

    const Row rows[] = {
        { "new name", [] (const juce::File& f) { return f.getChildFile ("new.mid"); }, nullptr, true },
        { "regular file", [] (const juce::File& f)
          {
              const auto file = f.getChildFile ("old.mid");
              file.replaceWithText ("an older and longer content");
              return file;
          }, nullptr, true },
        { "null device", [] (const juce::File& f) { return testenv::nullDevice (f); }, nullptr, false },
        { "fifo with a reader", [] (const juce::File& f)
          {
              const auto fifo = f.getChildFile ("fifo");
              ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
              return fifo;
          }, nullptr, false },
        { "fifo without a reader", [] (const juce::File& f)
          {
              const auto fifo = f.getChildFile ("lonely fifo");
              ::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600);
              return fifo;
          }, "no program reads from it", false },
        { "folder", [] (const juce::File& f)
          {
              const auto folder = f.getChildFile ("folder.mid");
              folder.createDirectory();
              return folder;
          }, "it is a folder", false },
        { "link to nothing", [] (const juce::File& f)
          {
              const auto link = f.getChildFile ("dangling.mid");
              ::symlink (f.getChildFile ("gone").getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8());
              return link;
          }, "it is a link to nothing", false },
        { "socket", [&socketFd] (const juce::File& f)
          {
              const auto socket = f.getChildFile ("socket");
              EXPECT_TRUE (makeSocket (socket, socketFd));
              return socket;
          }, "it is a socket", false },
        { "empty path", [] (const juce::File&) { return juce::File(); }, "an empty path names no file", false },
        { "missing folder", [] (const juce::File& f) { return f.getChildFile ("missing/new.mid"); },
          "No such file or directory", false },
    };

    testenv::HangWatchdog watchdog ("writing to a device or a FIFO");

    for (const auto way : { Way::bytes, Way::stream })
    {
        for (const auto& row : rows)
        {
            const auto label = juce::String (row.name) + (way == Way::bytes ? " (bytes)" : " (stream)");
            TempFolder temp;
            const auto target = row.make (temp.folder);
            const auto before = identityOf (target);
            const bool withReader = juce::String (row.name) == "fifo with a reader";
            testenv::FifoReader reader (withReader ? target : temp.folder.getChildFile ("no fifo"));

            const auto error = writeOneWay (way, target, bytes);
            const auto read = reader.finish();

            if (row.refusal == nullptr)
                EXPECT_EQ (error, "") << label;
            else
                EXPECT_TRUE (error.contains (row.refusal)) << label << ": " << error;

            const auto after = identityOf (target);

            if (row.replaced)
            {
                EXPECT_EQ (after.type, (mode_t) S_IFREG) << label;
                EXPECT_EQ (contents (target), "MThd and more") << label;
                // Nothing left beside it: the temporary file became the target.
                EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1) << label;
                EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << label;
            }
            else
            {
                EXPECT_TRUE (after == before) << label << ": the target was replaced or removed";
            }

            if (withReader)
                EXPECT_EQ (read, bytes) << label;

            if (juce::String (row.name) == "folder")
                EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << label;

            if (socketFd >= 0)
            {
                ::close (socketFd);
                socketFd = -1;
            }
        }
    }

    struct stat info {};
    ASSERT_EQ (::stat ("/dev/null", &info), 0);
    EXPECT_TRUE (S_ISCHR (info.st_mode));
}

// A link to a regular file stays a link; the file it names gets the output.
TEST (OutputFileTest, ALinkToAFileStaysALinkAndItsFileIsReplaced)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("real.cps");
    ASSERT_TRUE (file.replaceWithText ("old"));
    const auto link = temp.folder.getChildFile ("link.cps");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (OutputFile::writeText (link, "one\ntwo\n", "\r\n"), "");
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (file.loadFileAsString(), "one\r\ntwo\r\n");
}

// A tool waits for the reader of a FIFO, as a shell's redirection does.
TEST (OutputFileTest, AToolWaitsForTheReaderOfAFifo)
{
    TempFolder temp;
    const auto fifo = temp.folder.getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    testenv::HangWatchdog watchdog ("writing to a FIFO");

    // More than a pipe holds: the writer needs the reader to go on.
    const std::string big (1 << 20, 'x');
    juce::String error;
    std::thread writer ([&] { error = OutputFile::write (fifo, big.data(), big.size(), OutputFile::Fifo::waitForReader); });

    testenv::FifoReader reader (fifo);
    writer.join();
    EXPECT_EQ (error, "");
    EXPECT_EQ (reader.finish().size(), big.size());
    EXPECT_EQ (identityOf (fifo).type, (mode_t) S_IFIFO);
}

// A write cut short by a full disk or a quota fails, whatever the size: a small output
// goes out in the stream's last flush, which reports a short write as no error. A child
// process is limited, so that the limit touches nothing else of the tests.
TEST (OutputFileTest, AWriteCutShortIsAFailureAndPutsNothingInPlace)
{
    TempFolder temp;
    constexpr juce::int64 limit = 4096;

    for (const size_t size : { (size_t) 5000, (size_t) 100000 })
    {
        SCOPED_TRACE (juce::String ((juce::int64) size) + " bytes");
        const auto target = temp.folder.getChildFile ("cut" + juce::String ((juce::int64) size));
        const std::string bytes (size, 'x');

        const pid_t child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            ::signal (SIGXFSZ, SIG_IGN);
            const rlimit fileSize { (rlim_t) limit, (rlim_t) limit };
            ::setrlimit (RLIMIT_FSIZE, &fileSize);
            const auto error = OutputFile::write (target, bytes.data(), bytes.size());
            ::_exit (error.isEmpty() ? 0 : 1);
        }

        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_NE (WEXITSTATUS (status), 0) << "reported as written";
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0)
            << "a temporary file was left";
    }
}

// Text is written as the framework's replaceWithText writes it.
TEST (OutputFileTest, TextIsWrittenAsTheFrameworkWritesIt)
{
    TempFolder temp;
    const juce::String text = juce::CharPointer_UTF8 ("a\nb\r\n\xc3\xa9\n");

    for (const char* ends : { "\r\n", "\n", (const char*) nullptr })
    {
        const auto ours = temp.folder.getChildFile ("ours.txt");
        const auto theirs = temp.folder.getChildFile ("theirs.txt");
        ASSERT_EQ (OutputFile::writeText (ours, text, ends), "");
        ASSERT_TRUE (theirs.replaceWithText (text, false, false, ends));

        juce::MemoryBlock a, b;
        ASSERT_TRUE (ours.loadFileAsData (a));
        ASSERT_TRUE (theirs.loadFileAsData (b));
        EXPECT_TRUE (a == b) << (ends == nullptr ? "as given" : ends);
    }
}

namespace
{
// More than a pipe of one page holds.
const std::string output = "MThd" + std::string (20000, 'x');

// The shell's "N>> file" (N is 1 when left out), made in the child before the write.
void redirect (const juce::String& shellAfter, const juce::File& folder)
{
    if (shellAfter.isEmpty())
        return;

    const int number = shellAfter.startsWith (">>") ? 1 : shellAfter.getIntValue();
    const auto name = shellAfter.fromFirstOccurrenceOf (">>", false, false).trim();
    const int fd = ::open (folder.getChildFile (name).getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    ::dup2 (fd, number);
}

// What the write in a child as a user who is not root said: "" when written, else the
// reason. The child resolves the typed path in folder, as a program started there would.
// The folder was given to the user before (testenv::prepareForUser).
std::string writeAsUser (const juce::File& folder, const juce::String& typed, const testenv::UserOutputCase& row, Way way,
                         int fifoReader)
{
    const auto answer = testenv::runAsUserNotRoot (juce::File(), [&]
    {
        if (fifoReader >= 0)
            ::close (fifoReader);

        if (::chdir (folder.getFullPathName().toRawUTF8()) != 0)
            return std::string ("cannot enter the folder");

        if (row.umask >= 0)
            ::umask ((mode_t) row.umask);

        redirect (row.shellAfter, folder);
        juce::File target;

        if (const auto why = OutputFile::fileOfPath (typed, target); why.isNotEmpty())
            return why.toStdString();

        return writeOneWay (way, target, output).toStdString();
    });

    return answer.has_value() ? *answer : std::string ("<the child gave no answer in time>");
}
}

// What a user names as an output is written as the shell would write it, and nothing
// else in the folder changes: the process's own descriptors are written through as the
// shell set them up; a replaced file keeps its mode, owner and every name of it, also where
// only its content may change (a folder of root's, a sticky folder, a file of root's); a new
// file takes the umask; a file the
// user may not write, a trailing "/" and ".." after a non-folder are refused; ".." after a
// link is the file system's; a path just within the system's limit is written; a FIFO
// whose reader never reads is given up on. Run as a user who is not root.
TEST (OutputFileTest, WhatAUserNamesIsWrittenAsTheShellWouldAndNothingElseChanges)
{
    using testenv::makeFile;
    auto rows = testenv::userOutputCases();
    rows.push_back ({ "stderr appended to a log", [] (const juce::File& f) { makeFile (f, "log.txt", testenv::earlierLog()); return juce::String ("/dev/stderr"); },
                      "2>> log.txt", nullptr, { "log.txt" } });
    rows.push_back ({ "the process's own descriptor folder", [] (const juce::File& f) { makeFile (f, "log.txt", testenv::earlierLog()); return juce::String ("/proc/self/fd/3"); },
                      "3>> log.txt", nullptr, { "log.txt" } });
    rows.push_back ({ ". after a file", [] (const juce::File& f) { makeFile (f, "reg.mid", "older"); return juce::String ("reg.mid/."); },
                      "", "Not a directory", {} });
    rows.push_back ({ "a FIFO whose reader never reads", [] (const juce::File&) { return juce::String ("held.fifo"); },
                      "", "does not read", {} });

    for (const auto way : { Way::bytes, Way::stream })
    {
        for (const auto& row : rows)
        {
            const auto label = std::string (row.name) + (way == Way::bytes ? " (bytes)" : " (stream)");
            TempFolder temp;
            const auto& f = temp.folder;
            const auto typed = row.make (f);

            // The output needs more room than the pipe has: a reader that opened it and
            // never reads leaves a blocking writer waiting for good.
            std::unique_ptr<testenv::StalledFifoReader> reader;

            if (juce::String (row.name).contains ("FIFO"))
            {
                reader = std::make_unique<testenv::StalledFifoReader> (f.getChildFile (typed));
                ASSERT_TRUE (reader->isOpen());
                ASSERT_GT (output.size(), (size_t) reader->capacity());
            }

            if (! testenv::prepareForUser (row, f, f))
                continue;

            const testenv::FolderContents before (f);
            const auto said = writeAsUser (f, typed, row, way, reader != nullptr ? reader->descriptor() : -1);
            reader.reset();

            if (row.refusal == nullptr)
                EXPECT_EQ (said, "") << label;
            else
                EXPECT_NE (said.find (row.refusal), std::string::npos) << label << ": " << said;

            testenv::expectOnlyTheOutputChanged (row, f, typed, before, label, [] (const std::string& bytes) { return bytes == output; });

            if (juce::String (row.name).contains ("FIFO"))
                EXPECT_EQ (identityOf (f.getChildFile (typed)).type, (mode_t) S_IFIFO) << label;
        }
    }
}

namespace
{
// The byte at offset at of a test output: no shifted or partly old copy matches it.
char patternAt (off_t at)
{
    return (char) ((at * 131 + at / 4093) & 0xff);
}

// size bytes of the pattern through a stream, a piece at a time, as a WAV writer streams
// its samples; what commit() said.
juce::String streamPattern (const juce::File& target, off_t size)
{
    OutputFile output (target);
    auto stream = output.createStream();

    if (stream == nullptr)
        return output.getError();

    std::vector<char> piece ((size_t) 1 << 16);

    for (off_t at = 0; at < size; at += (off_t) piece.size())
    {
        for (size_t i = 0; i < piece.size(); ++i)
            piece[i] = patternAt (at + (off_t) i);

        stream->write (piece.data(), (size_t) std::min<off_t> ((off_t) piece.size(), size - at));
    }

    if (const auto why = OutputFile::finishStream (*stream); why.isNotEmpty())
        return why;

    stream.reset();
    return output.commit();
}

// Whether file holds the pattern, size bytes and no more; read a piece at a time.
bool holdsPattern (const juce::File& file, off_t size)
{
    juce::FileInputStream in (file);

    if (! in.openedOk() || in.getTotalLength() != size)
        return false;

    std::vector<char> piece ((size_t) 1 << 20);

    for (off_t at = 0; at < size;)
    {
        const auto got = in.read (piece.data(), (int) piece.size());

        if (got <= 0)
            return false;

        for (int i = 0; i < got; ++i)
            if (piece[(size_t) i] != patternAt (at + i))
                return false;

        at += got;
    }

    return true;
}

// The address space this process holds now, in bytes; 0 when unknown.
long long addressSpaceInUse()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    const auto line = status.fromFirstOccurrenceOf ("VmSize:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue() * 1024;
}

void writeSystemFile (const char* path, const std::string& text)
{
    const int fd = ::open (path, O_WRONLY | O_CLOEXEC);

    if (fd >= 0)
    {
        (void) ::write (fd, text.data(), text.size());
        ::close (fd);
    }
}

// In a child process: folder becomes a file system of bytes (tmpfs) that this process
// alone sees, in a mount namespace of its own (of its own user namespace too when the
// tests do not run as root). Why not, empty when it was made.
std::string mountSmallDisk (const juce::File& folder, int bytes)
{
    const uid_t user = ::getuid();
    const gid_t group = ::getgid();

    if (::geteuid() != 0)
    {
        if (::unshare (CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string ("cannot make a user and mount namespace: ") + std::strerror (errno);

        writeSystemFile ("/proc/self/setgroups", "deny");
        writeSystemFile ("/proc/self/uid_map", "0 " + std::to_string (user) + " 1");
        writeSystemFile ("/proc/self/gid_map", "0 " + std::to_string (group) + " 1");
    }
    else if (::unshare (CLONE_NEWNS) != 0)
    {
        return std::string ("cannot make a mount namespace: ") + std::strerror (errno);
    }

    if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string ("cannot keep the mounts private: ") + std::strerror (errno);

    const auto options = "size=" + std::to_string (bytes);

    if (::mount ("tonalyx-test", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.c_str()) != 0)
        return std::string ("cannot mount a tmpfs: ") + std::strerror (errno);

    return {};
}

// Fills the file system of folder but for room bytes with a file "filler" there.
bool fillAllBut (const juce::File& folder, off_t room)
{
    const int fd = ::open (folder.getChildFile ("filler").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    static const char block[65536] {};

    while (fd >= 0 && ::write (fd, block, sizeof (block)) > 0) {}

    struct stat info {};
    const bool filled = fd >= 0 && errno == ENOSPC && ::fstat (fd, &info) == 0 && info.st_size > room
                     && ::ftruncate (fd, info.st_size - room) == 0;

    if (fd >= 0)
        ::close (fd);

    return filled;
}

bool dropToUserNotRoot()
{
    const auto user = testenv::userNotRoot();
    return ::geteuid() != 0
        || (::setgroups (0, nullptr) == 0 && ::setresgid (user, user, user) == 0 && ::setresuid (user, user, user) == 0);
}

enum class Rewritten { besideAsTwoNames, fromTheTemporaryFolder };

struct InPlaceRow
{
    const char* name;
    Rewritten how;              // a file of two names gets a temporary file beside it; one in a
                                // folder the user may not write, one in TMPDIR
    off_t oldLength;            // the file before: its first and last bytes written, a hole between
    bool needsRoot = false;     // the folder is root's, the user is not (as in the shell's case)
};

// The folder "out" in folder with the file "take.wav" in it, made as row says; the path.
juce::File makeInPlaceTarget (const juce::File& folder, const InPlaceRow& row)
{
    const auto out = folder.getChildFile ("out");
    out.createDirectory();
    const auto target = out.getChildFile ("take.wav");
    const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    EXPECT_EQ (::pwrite (fd, "old head", 8, 0), 8);
    EXPECT_EQ (::pwrite (fd, "old tail", 8, row.oldLength - 8), 8);
    ::close (fd);
    ::chmod (target.getFullPathName().toRawUTF8(), 0666);

    // Long ago, so that a write that touches it shows in its time whenever it runs.
    const struct timespec longAgo[2] { { 1000000000, 0 }, { 1000000000, 0 } };
    EXPECT_EQ (::utimensat (AT_FDCWD, target.getFullPathName().toRawUTF8(), longAgo, 0), 0);

    if (row.how == Rewritten::besideAsTwoNames)
        EXPECT_EQ (::link (target.getFullPathName().toRawUTF8(), out.getChildFile ("other name.wav").getFullPathName().toRawUTF8()), 0);

    return target;
}

// The folder shut for the user that writes (its owner too, when the tests do not run as root).
void shutForUser (const juce::File& folder, const InPlaceRow& row)
{
    if (row.how == Rewritten::fromTheTemporaryFolder)
        EXPECT_EQ (::chmod (folder.getChildFile ("out").getFullPathName().toRawUTF8(), row.needsRoot ? 0755 : 0555), 0);
}
}

// A file that cannot be replaced by a rename (of two names, in a folder the user may not
// write) is rewritten from the finished output a piece at a time: an output far larger
// than the address space left to the process is written whole, by a user who is not root,
// and no temporary file is left in TMPDIR or beside the file.
TEST (OutputFileTest, AnInPlaceWriteTakesNoMoreMemoryThanAPiece)
{
    constexpr off_t size = (off_t) 64 << 20;
    constexpr long long headroom = 24 << 20;

    const InPlaceRow rows[] = {
        { "a file of two names", Rewritten::besideAsTwoNames, 1 << 20 },
        { "a file in a folder the user may not write", Rewritten::fromTheTemporaryFolder, 1 << 20 },
    };

    testenv::HangWatchdog watchdog ("an in-place write under an address-space limit", 600);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        TempFolder temp;
        const auto tmp = temp.folder.getChildFile ("tmp");
        ASSERT_TRUE (tmp.createDirectory().wasOk());
        const auto target = makeInPlaceTarget (temp.folder, row);
        testenv::giveToUserNotRoot (temp.folder);
        shutForUser (temp.folder, row);
        const auto namesBefore = temp.folder.getChildFile ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");

        const auto said = testenv::runAsUserNotRoot (juce::File(), [&]
        {
            ::setenv ("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
            const auto limit = addressSpaceInUse() + headroom;
            const rlimit addressSpace { (rlim_t) limit, (rlim_t) limit };

            if (limit == headroom || ::setrlimit (RLIMIT_AS, &addressSpace) != 0)
                return std::string ("no address-space limit could be set");

            try
            {
                return streamPattern (target, size).toStdString();
            }
            catch (const std::bad_alloc&)
            {
                return std::string ("out of memory");
            }
        }, 120);

        ASSERT_TRUE (said.has_value()) << "the writer ended without an answer";
        EXPECT_EQ (*said, "");
        EXPECT_TRUE (holdsPattern (target, size)) << "not written whole";
        EXPECT_EQ (tmp.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "left in TMPDIR";
        EXPECT_EQ (temp.folder.getChildFile ("out").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), namesBefore)
            << "left beside the file";

        if (row.how == Rewritten::besideAsTwoNames)
            EXPECT_EQ (identityOf (target).inode, identityOf (target.getSiblingFile ("other name.wav")).inode);
    }
}

// Room for the whole output is taken before a byte of the file changes: on a disk that
// cannot hold it, a file is left byte for byte as it was, also one longer than the output
// whose middle is a hole, and the reason is said. A small tmpfs of the child's own is
// the disk; the temporary file sits beside the file (on that disk) or in TMPDIR.
TEST (OutputFileTest, AnInPlaceWriteThatDoesNotFitLeavesTheFileAsItWas)
{
    constexpr off_t size = 256 << 10;

    const InPlaceRow rows[] = {
        { "a sparse file of two names, longer than the output", Rewritten::besideAsTwoNames, 2 << 20 },
        { "a file of two names, shorter than the output", Rewritten::besideAsTwoNames, 16 },
        { "a sparse file of root's in a folder of root's, longer than the output", Rewritten::fromTheTemporaryFolder, 2 << 20, true },
    };

    testenv::HangWatchdog watchdog ("an in-place write on a full disk");

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);

        if (row.needsRoot && ::geteuid() != 0)
            continue;

        TempFolder temp;
        const auto disk = temp.folder.getChildFile ("disk");
        const auto tmp = temp.folder.getChildFile ("tmp");
        ASSERT_TRUE (disk.createDirectory().wasOk() && tmp.createDirectory().wasOk());
        testenv::giveToUserNotRoot (tmp);

        // Room for the temporary file when it is on the disk, and for half the output.
        const off_t room = size / 2 + (row.how == Rewritten::besideAsTwoNames ? size : 0);

        const auto said = testenv::answerOfChild ([&]
        {
            if (const auto why = mountSmallDisk (disk, 1 << 20); ! why.empty())
                return "skip: " + why;

            const auto target = makeInPlaceTarget (disk, row);
            shutForUser (disk, row);

            if (! fillAllBut (disk, room))
                return std::string ("skip: the disk could not be filled");

            const testenv::FolderContents before (disk);

            if (row.needsRoot && ! dropToUserNotRoot())
                return std::string ("cannot change the user");

            ::setenv ("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
            const auto error = streamPattern (target, size);
            const testenv::FolderContents after (disk);
            const auto changed = before.differencesTo (after).joinIntoString (", ");

            return "said: " + error.toStdString()
                 + (changed.isEmpty() ? "; the disk as it was" : "; changed: " + changed.toStdString())
                 + (tmp.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0 ? "; nothing in TMPDIR" : "; left in TMPDIR");
        });

        ASSERT_TRUE (said.has_value()) << "the writer ended without an answer";

        if (said->rfind ("skip: ", 0) == 0)
            GTEST_SKIP() << "no small disk can be made here: " << *said;

        EXPECT_EQ (*said, "said: " + std::string (std::strerror (ENOSPC)) + "; the disk as it was; nothing in TMPDIR");
    }
}

// Another user who may write the output's folder swaps the run's temporary file for a link
// to a file of the run's user (as the run stands between writing it and putting it in
// place): the run refuses, and the linked file keeps its contents, owner and mode, whether
// the output replaces a file of that user's or is new.
TEST (OutputFileTest, ATemporaryFileSwappedForALinkIsRefusedAndWhatItLinksToStaysAsItWas)
{
    struct SwapRow
    {
        const char* what;
        bool replaces;          // a file of another owner was there, to take its owner and mode
        bool throughStream;     // written through createStream rather than stage
    };

    const SwapRow rows[] = {
        { "over another user's file, staged", true, false },
        { "over another user's file, streamed", true, true },
        { "a new file, staged", false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TempFolder place;
        const auto folder = place.folder.getChildFile ("shared");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
        const auto victim = place.folder.getChildFile ("private.key");
        ASSERT_TRUE (victim.replaceWithText ("secret"));
        ASSERT_EQ (::chmod (victim.getFullPathName().toRawUTF8(), 0600), 0);
        const auto target = folder.getChildFile ("s.bin");

        if (row.replaces)
        {
            ASSERT_TRUE (target.replaceWithText ("earlier"));
            // Another user's, where the run may give it away (as root); a user's own elsewhere.
            (void) ::chown (target.getFullPathName().toRawUTF8(), 4321, 4321);
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0644), 0);
        }

        const auto victimBefore = testenv::everythingOf (victim);
        const auto targetBefore = testenv::everythingOf (target);
        OutputFile output (target);

        if (row.throughStream)
        {
            auto stream = output.createStream();
            ASSERT_NE (stream, nullptr);
            stream->writeText ("new output", false, false, nullptr);
            EXPECT_TRUE (OutputFile::finishStream (*stream).isEmpty());
        }
        else
        {
            ASSERT_TRUE (output.stage ("new output", 10).isEmpty());
        }

        testenv::NameSwap swap (victim, folder.getFullPathName() + "/");
        const auto why = output.commit();

        EXPECT_TRUE (swap.swapped.isNotEmpty()) << "the run never came to its temporary file";
        EXPECT_TRUE (why.contains ("is no longer the file this run wrote")) << why;
        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);
        EXPECT_EQ (testenv::everythingOf (target), targetBefore);
        EXPECT_EQ (victim.loadFileAsString(), "secret");
    }
}
