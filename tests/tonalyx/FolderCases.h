#pragma once

#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <vector>

#include "support/FolderContents.h"
#include "support/HangWatchdog.h"
#include "support/HostRunner.h"
#include "support/PumpUntil.h"

// Helpers of the tests that give a command an output folder in a prepared work folder.
namespace tooltest
{
// Writes text to the file at a relative path below folder, named as text ("~x" is a
// name), making its folders.
inline bool writeBelow (const juce::File& folder, const char* path, const char* text)
{
    const juce::File file (folder.getFullPathName() + "/" + path);
    return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
}

// A run of the tool that refused with its reason (exit code 1, or exitCode) and left every
// file below the folder as it was before.
inline void expectRefusedAndUnchanged (const hosttest::HostRun& run, const char* reason,
                                       const testenv::FolderContents& before, const juce::File& folder, int exitCode = 1)
{
    EXPECT_EQ (run.exitCode, exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (reason)) << run.output;
    const testenv::FolderContents after (folder);
    EXPECT_TRUE (before == after) << "changed: " << before.differencesTo (after).joinIntoString (", ");
}

// The files and folders below folder, hidden ones too.
inline int numItemsBelow (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no).size();
}

// The processes still running whose command line holds text (one that has ended has none).
inline std::vector<pid_t> processesNaming (const juce::String& text)
{
    std::vector<pid_t> found;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        std::ifstream in ("/proc/" + name.toStdString() + "/cmdline", std::ios::binary);
        std::stringstream words;
        words << in.rdbuf();
        auto line = words.str();

        for (auto& c : line)
            c = c == 0 ? ' ' : c;

        if (name.containsOnly ("0123456789") && line.find (text.toStdString()) != std::string::npos)
            found.push_back ((pid_t) name.getIntValue());
    }

    return found;
}

// Whether the process has ended; it is left to be reaped.
inline bool hasEnded (pid_t pid)
{
    siginfo_t info {};
    return ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// A moment of a run of the tool, told by what it made in the work folder or in its TMPDIR
// (or held there: a FIFO that no one reads where it writes makes it wait). A moment after
// the new contents took their place: what replacedWhole tells must hold after the stop,
// also where the run ended before the signal came.
struct StopMoment
{
    const char* what;
    std::function<bool (const juce::File& work, const juce::File& temporary)> reached;
    bool afterReplacing = false;
};

// The hidden folders of a run below folder (".NAME.tonalyx-XXXXXX").
inline juce::StringArray hiddenFoldersBelow (const juce::File& folder)
{
    juce::StringArray found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, ".*.tonalyx-*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
        found.add (entry.getFile().getFullPathName());

    return found;
}

// The tool run with args (which name paths below work) and stopped at each moment by
// SIGINT, SIGTERM and SIGHUP, sent to its pid alone, as a script or a service manager
// stops it: it ends by that signal, no process that names work on its command line is
// left, its own TMPDIR is empty, no hidden folder of the run is left and nothing below
// work changed. setUp makes work anew for each run. A run is fast: one that ended before
// the moment was seen, or was stopped only once it had put new contents in place whole
// (replacedWhole tells), shows nothing and is run again. At a moment after replacing,
// the new contents stay whole and nothing else is left, however far the run had got.
inline void expectEachStopLeavesAllAsItWas (const juce::File& work, const std::function<bool (const juce::File&)>& setUp,
                                            const juce::StringArray& args,
                                            const std::function<bool (const juce::File&)>& replacedWhole,
                                            const std::vector<StopMoment>& moments)
{
    const auto temporary = work.getSiblingFile (work.getFileName() + "-tmp");
    const auto log = work.getSiblingFile (work.getFileName() + "-log.txt");
    testenv::HangWatchdog watchdog ("runs stopped by a signal", 280);

    for (const auto& moment : moments)
    {
        for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        {
            SCOPED_TRACE (juce::String (moment.what) + ", " + juce::String (strsignal (signal)));
            bool stoppedThere = false;

            for (int attempt = 0; attempt < 5 && ! stoppedThere; ++attempt)
            {
                work.deleteRecursively();
                temporary.deleteRecursively();
                ASSERT_TRUE (temporary.createDirectory().wasOk() && setUp (work));
                const testenv::FolderContents before (work);

                const auto pid = hosttest::startProgram ("tonalyx", args, temporary, log);
                ASSERT_GT (pid, 0);
                bool reached = false;
                testenv::waitUntil ([&] { return (reached = moment.reached (work, temporary)) || hasEnded (pid); });

                ::kill (pid, signal);
                int status = 0;
                ASSERT_EQ (::waitpid (pid, &status, 0), pid);

                const auto left = processesNaming (work.getFullPathName());

                for (const auto other : left)
                    ::kill (other, SIGKILL);

                testenv::waitUntil ([&] { return processesNaming (work.getFullPathName()).empty(); });
                stoppedThere = reached && (moment.afterReplacing || ! replacedWhole (work));

                if (! stoppedThere)
                    continue;

                const bool endedFirst = moment.afterReplacing && WIFEXITED (status) && WEXITSTATUS (status) == 0;
                EXPECT_TRUE (endedFirst || (WIFSIGNALED (status) && WTERMSIG (status) == signal))
                    << "status " << status << ": " << log.loadFileAsString();
                EXPECT_TRUE (left.empty()) << "a process of the run goes on";
                EXPECT_EQ (numItemsBelow (temporary), 0) << "left in TMPDIR";
                EXPECT_TRUE (hiddenFoldersBelow (work).isEmpty()) << "left: " << hiddenFoldersBelow (work).joinIntoString (", ");

                if (moment.afterReplacing)
                {
                    EXPECT_TRUE (replacedWhole (work)) << "the new contents are not whole";
                    continue;
                }

                const testenv::FolderContents after (work);
                EXPECT_TRUE (after == before) << "changed: " << before.differencesTo (after).joinIntoString (", ");
            }

            EXPECT_TRUE (stoppedThere) << "no run was stopped at that moment: " << log.loadFileAsString();
        }
    }
}
}
