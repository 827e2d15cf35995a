#include "tools/UserInteraction.h"

#include "tools/DismissingUserInteraction.h"
#include "tools/PostingUserInteraction.h"

std::atomic<UserInteraction*> UserInteraction::installed { nullptr };
std::atomic<UserInteraction*> UserInteraction::fallback { nullptr };

namespace
{
// Kept per thread, so a scope on one thread never redirects another thread's boxes; nested scopes
// just count up.
thread_local int boxesLaterDepth = 0;
}

UserInteraction& UserInteraction::get()
{
    if (boxesGoLater())
    {
        static PostingUserInteraction posting;
        return posting;
    }

    return implementation();
}

UserInteraction& UserInteraction::implementation()
{
    // A replacement wins over the default, so tests can install theirs over the framework's
    // without clearing it.
    if (auto* replacement = installed.load())
        return *replacement;

    if (auto* framework = fallback.load())
        return *framework;

    static DismissingUserInteraction dismissing;
    return dismissing;
}

void UserInteraction::install (UserInteraction* replacement)
{
    installed.store (replacement);
}

void UserInteraction::setDefault (UserInteraction* framework)
{
    fallback.store (framework);
}

UserInteraction::ScopedBoxesLater::ScopedBoxesLater()
{
    ++boxesLaterDepth;
}

UserInteraction::ScopedBoxesLater::~ScopedBoxesLater()
{
    --boxesLaterDepth;
}

bool UserInteraction::boxesGoLater()
{
    // Without a message manager there is no loop to post to: boxes stay where they are.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Off the message thread, boxes are always posted; on it, only while a ScopedBoxesLater is
    // alive.
    return mm != nullptr && (boxesLaterDepth > 0 || ! mm->isThisTheMessageThread());
}

bool UserInteraction::mayWaitForMessageThread()
{
    if (boxesLaterDepth > 0)
        return false;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // A non-message thread holding the message manager's lock must not wait, since the message
    // thread may itself be waiting for that lock.
    return mm == nullptr || mm->isThisTheMessageThread() || ! mm->currentThreadHasLockedMessageManager();
}
