#include "tools/CleanupOnSignal.h"

#include "support/HangWatchdog.h"
#include "support/HostRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// A child process of the test, with a pipe each way to step it.
struct Child
{
    pid_t pid = -1;
    int fromChild = -1, toChild = -1;

    // Runs body in a forked child, which ends by a signal or with exit code 3.
    explicit Child (const std::function<void (int toParent, int fromParent)>& body)
    {
        int up[2], down[2];

        if (::pipe (up) != 0 || ::pipe (down) != 0)
            return;

        pid = ::fork();

        if (pid == 0)
        {
            ::close (up[0]);
            ::close (down[1]);
            body (up[1], down[0]);
            ::_exit (3);
        }

        ::close (up[1]);
        ::close (down[0]);
        fromChild = up[0];
        toChild = down[1];
    }

    ~Child()
    {
        ::close (fromChild);
        ::close (toChild);
    }

    // What the child sends next; 0 when it ended first.
    char receive() const
    {
        char c = 0;
        return ::read (fromChild, &c, 1) == 1 ? c : 0;
    }

    void send (char c) const { EXPECT_EQ (::write (toChild, &c, 1), 1); }

    int status() const
    {
        int status = 0;
        EXPECT_EQ (::waitpid (pid, &status, 0), pid);
        return status;
    }
};

char receiveIn (int fd)
{
    char c = 0;
    return ::read (fd, &c, 1) == 1 ? c : 0;
}

void sendFrom (int fd, char c)
{
    if (::write (fd, &c, 1) != 1)
        ::_exit (3);
}

// Waits for the cleanup thread to end the process: every thread has the signals blocked.
[[noreturn]] void waitForTheEnd()
{
    for (;;)
        ::pause();
}

juce::String ended (int status)
{
    return WIFSIGNALED (status) ? "by " + juce::String (strsignal (WTERMSIG (status)))
                                : "with exit code " + juce::String (WEXITSTATUS (status));
}
}

// A signal that comes while a thread is in a guarded step waits for the step to end whole,
// however busy the allocator is in another thread meanwhile (the step allocates too); then
// the registered file and folder are removed and the process ends by that signal.
TEST (CleanupOnSignalTest, AStopWaitsForAGuardedStepThenCleansUpAndEndsByTheSignal)
{
    testenv::HangWatchdog watchdog ("a stop during a guarded step");
    const auto work = hosttest::workFolder();

    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signal));
        const auto file = work.getChildFile ("file.tmp");
        const auto folder = work.getChildFile ("folder.tmp");
        const auto done = work.getChildFile ("step-done");
        ASSERT_TRUE (file.replaceWithText ("x") && folder.getChildFile ("deeper/a").create().wasOk());
        done.deleteFile();

        const Child child ([&] (int toParent, int fromParent)
        {
            CleanupOnSignal::install();
            CleanupOnSignal::addFile (file.getFullPathName().toRawUTF8());
            CleanupOnSignal::addFolder (folder.getFullPathName().toRawUTF8());

            std::thread ([] {
                for (;;)
                    std::make_unique<std::vector<char>> (1000).reset();
            }).detach();

            {
                CleanupOnSignal::Guard guard;
                sendFrom (toParent, 'g');
                receiveIn (fromParent);
                done.replaceWithText (juce::String::repeatedString ("step ", 1000));
            }

            waitForTheEnd();
        });
        ASSERT_GT (child.pid, 0);

        ASSERT_EQ (child.receive(), 'g');
        ::kill (child.pid, signal);
        child.send ('s');
        const int status = child.status();

        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << "ended " << ended (status);
        EXPECT_EQ (done.getSize(), 5000) << "the guarded step was cut short";
        EXPECT_FALSE (file.exists());
        EXPECT_FALSE (folder.exists());
    }
}

// A hangup ignored from the start (nohup) stays ignored; an interrupt or a termination
// ignored from the start (a script's "&") is taken. A child of fork() runs with the signal
// mask the program started with, so that the signals stop it as they would have.
TEST (CleanupOnSignalTest, WhatIsIgnoredFromTheStartAndWhatAChildTakes)
{
    struct Row
    {
        const char* what;
        int ignored;                    // at the start, before install()
        std::vector<int> sent;          // in this order
        int endsBy;
    };

    const Row rows[] = {
        { "a hangup ignored from the start", SIGHUP, { SIGHUP, SIGTERM }, SIGTERM },
        { "an interrupt ignored from the start", SIGINT, { SIGINT }, SIGINT },
        { "a termination ignored from the start", SIGTERM, { SIGTERM }, SIGTERM },
        { "a hangup", 0, { SIGHUP }, SIGHUP },
    };

    testenv::HangWatchdog watchdog ("signals ignored from the start");

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        const Child child ([&row] (int toParent, int)
        {
            if (row.ignored != 0)
                ::signal (row.ignored, SIG_IGN);

            CleanupOnSignal::install();

            // The child of fork() has none of the signals blocked.
            const pid_t forked = ::fork();

            if (forked == 0)
            {
                sigset_t mask;
                pthread_sigmask (SIG_SETMASK, nullptr, &mask);
                ::_exit (sigismember (&mask, SIGTERM) || sigismember (&mask, SIGINT) || sigismember (&mask, SIGHUP) ? 1 : 0);
            }

            int status = -1;
            ::waitpid (forked, &status, 0);
            sendFrom (toParent, status == 0 ? 'r' : 'm');
            waitForTheEnd();
        });
        ASSERT_GT (child.pid, 0);

        EXPECT_EQ (child.receive(), 'r') << "a child of fork() has the signals blocked";

        for (const int signal : row.sent)
            ::kill (child.pid, signal);

        const int status = child.status();
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == row.endsBy) << "ended " << ended (status);
    }
}

// The run's other threads are held before the stop removes anything: one that keeps making
// files in the registered folder (making the folders on its way, as a file's create() does),
// one that keeps removing them, one waiting on a pipe (and one that blocks every signal is
// left as it is). The folder is gone once the process has ended by the signal, whatever
// they were doing at that moment.
TEST (CleanupOnSignalTest, AStopHoldsTheRunsOtherThreadsBeforeItRemoves)
{
    testenv::HangWatchdog watchdog ("a stop with threads at work in its folder");
    const auto work = hosttest::workFolder();

    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signal));
        const auto folder = work.getChildFile ("home.tmp");
        ASSERT_TRUE (folder.getChildFile ("settings/a.txt").create().wasOk());

        const Child child ([&] (int toParent, int)
        {
            CleanupOnSignal::install();
            CleanupOnSignal::addFolder (folder.getFullPathName().toRawUTF8());

            std::thread ([folder, toParent] {
                for (int i = 0;; ++i)
                {
                    folder.getChildFile ("made/" + juce::String (i % 50) + "/x.txt").create();

                    if (i == 100)
                        sendFrom (toParent, 'm');
                }
            }).detach();

            std::thread ([folder] {
                for (int i = 0;; ++i)
                    folder.getChildFile ("made/" + juce::String ((i + 25) % 50)).deleteRecursively();
            }).detach();

            int never[2];
            if (::pipe (never) == 0)
                std::thread ([fd = never[0]] { char c; (void) ::read (fd, &c, 1); }).detach();

            // One that blocks every signal cannot be held; the stop goes on without it.
            std::thread ([] {
                sigset_t all;
                sigfillset (&all);
                pthread_sigmask (SIG_BLOCK, &all, nullptr);
                waitForTheEnd();
            }).detach();

            waitForTheEnd();
        });
        ASSERT_GT (child.pid, 0);

        ASSERT_EQ (child.receive(), 'm');
        ::kill (child.pid, signal);
        const int status = child.status();

        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signal) << "ended " << ended (status);
        EXPECT_FALSE (folder.exists()) << "the folder is left: "
                                        << folder.findChildFiles (juce::File::findFilesAndDirectories, true).size() << " entries";
        folder.deleteRecursively();
    }
}
