#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testenv
{
// The user a test's child runs as so that the file system's permission checks apply:
// "nobody" (65534) when the tests run as root, else the user running them.
uid_t userNotRoot();

// Gives everything below folder (folder included, links themselves) to userNotRoot().
void giveToUserNotRoot (const juce::File& folder);

// Runs work in a child process as userNotRoot(), after giving folder (unless empty) to that user, and
// brings back the text work returns. nullopt when the child did not end within seconds
// (it is killed then), could not change its user or ended without an answer.
std::optional<std::string> runAsUserNotRoot (const juce::File& folder, const std::function<std::string()>& work,
                                             int seconds = 60);

// Runs work in a child process of its own (which may change what the test process must
// keep: its mounts, its user) and brings back the text work returns; nullopt as above.
std::optional<std::string> answerOfChild (const std::function<std::string()>& work, int seconds = 60);
}
