#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv
{
// Runs work in a child process whose files cannot grow past bytes, as on a full disk or
// under a quota: a write past the limit writes what fits and fails after that (its signal
// is ignored). The limit touches nothing else of the tests. Returns what work returned
// (0 to 255), or -1 when the child could not run or did not end on its own.
inline int exitCodeUnderFileSizeLimit (long long bytes, const std::function<int()>& work)
{
    const pid_t child = ::fork();

    if (child < 0)
        return -1;

    if (child == 0)
    {
        ::signal (SIGXFSZ, SIG_IGN);
        const rlimit fileSize { (rlim_t) bytes, (rlim_t) bytes };
        ::setrlimit (RLIMIT_FSIZE, &fileSize);
        ::_exit (work());
    }

    int status = 0;

    if (::waitpid (child, &status, 0) != child || ! WIFEXITED (status))
        return -1;

    return WEXITSTATUS (status);
}
}
