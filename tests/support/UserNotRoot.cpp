/*
 * Runs work in a forked child and returns the text the child sends back through a pipe. As root,
 * runAsUserNotRoot first gives the folder to uid 65534, and the child drops its groups, group id
 * and user id before working. answerOfChild reads until end of file or the deadline, kills a child
 * that overran and reaps it. It returns the text only when the child exited with status 0.
 */
#include "support/UserNotRoot.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testenv
{
namespace
{
constexpr uid_t nobody = 65534;

int giveAway (const char* path, const struct stat*, int, FTW*)
{
    // A non-zero result stops nftw at the first path whose owner cannot be changed.
    return ::lchown (path, nobody, nobody) == 0 ? 0 : 1;
}
}

uid_t userNotRoot()
{
    return ::geteuid() == 0 ? nobody : ::geteuid();
}

void giveToUserNotRoot (const juce::File& folder)
{
    if (::geteuid() == 0)
        ::nftw (folder.getFullPathName().toRawUTF8(), giveAway, 16, FTW_PHYS);
}

std::optional<std::string> runAsUserNotRoot (const juce::File& folder, const std::function<std::string()>& work, int seconds)
{
    giveToUserNotRoot (folder);

    return answerOfChild ([&work]
    {
        // Groups and group id change before the user id: once setresuid gives up root, the child
        // may no longer change them. Exit 111 makes the parent return nullopt.
        if (::geteuid() == 0
            && (::setgroups (0, nullptr) != 0 || ::setresgid (nobody, nobody, nobody) != 0
                || ::setresuid (nobody, nobody, nobody) != 0))
            ::_exit (111);

        return work();
    }, seconds);
}

std::optional<std::string> answerOfChild (const std::function<std::string()>& work, int seconds)
{
    int answer[2];

    if (::pipe2 (answer, O_CLOEXEC) != 0)
        return std::nullopt;

    const pid_t child = ::fork();

    if (child == 0)
    {
        ::close (answer[0]);

        const auto text = work();
        const char* data = text.data();
        size_t left = text.size();

        while (left > 0)
        {
            const auto done = ::write (answer[1], data, left);

            // Exit 112 on a failed write, so the parent never returns a partial answer.
            if (done <= 0)
                ::_exit (112);

            data += done;
            left -= (size_t) done;
        }

        ::_exit (0);
    }

    ::close (answer[1]);
    std::string text;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);

    // A failed fork (-1) skips reading and ends in nullopt.
    while (child > 0 && ! ended)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

        if (left <= 0)
            break;

        pollfd p { answer[0], POLLIN, 0 };

        if (::poll (&p, 1, (int) left) < 0 && errno != EINTR)
            break;

        char buffer[4096];
        const auto got = ::read (answer[0], buffer, sizeof (buffer));

        if (got > 0)
            text.append (buffer, (size_t) got);
        else if (got == 0)
            ended = true;
        else if (errno != EINTR && errno != EAGAIN)
            break;
    }

    ::close (answer[0]);

    if (child <= 0)
        return std::nullopt;

    if (! ended)
        ::kill (child, SIGKILL);

    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

    if (! ended || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return std::nullopt;

    return text;
}
}
