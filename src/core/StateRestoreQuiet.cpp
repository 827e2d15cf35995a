#include "core/StateRestoreQuiet.h"

namespace
{
// The rounds of the message loop that a restore's end goes through: the one that follows
// the restore's own messages (and sends what other threads queued), then one per pass of
// a listener handing a message on.
constexpr const char* rounds[] = { "restoreSent", "restorePassedOn", "restorePassedOnAgain" };
constexpr int numRounds = (int) (sizeof (rounds) / sizeof (rounds[0]));
}

StateRestoreQuiet::StateRestoreQuiet (std::function<void()> deliver)
    : deliverQueued (std::move (deliver))
{
    addActionListener (this);
}

StateRestoreQuiet::~StateRestoreQuiet()
{
    removeActionListener (this);
}

bool StateRestoreQuiet::isRestoringOnThisThread() const noexcept
{
    const auto thread = restoringThread.load();
    return thread != nullptr && thread == juce::Thread::getCurrentThreadId();
}

bool StateRestoreQuiet::isQuiet() const noexcept
{
    if (isRestoringOnThisThread())
        return true;

    return restoresBeingDelivered.load() > 0 && juce::MessageManager::existsAndIsCurrentThread();
}

void StateRestoreQuiet::begin()
{
    if (depth++ == 0)
        restoringThread = juce::Thread::getCurrentThreadId();
}

void StateRestoreQuiet::end()
{
    if (--depth > 0)
        return;

    // Without a message loop nothing the restore sent is ever delivered.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        ++restoresBeingDelivered;
        // Queued behind every message the restore sent from this thread.
        sendActionMessage (rounds[0]);
    }

    restoringThread = nullptr;
}

void StateRestoreQuiet::actionListenerCallback (const juce::String& message)
{
    for (int i = 0; i < numRounds; ++i)
    {
        if (message != rounds[i])
            continue;

        if (i == 0 && deliverQueued)
            deliverQueued();

        if (i + 1 < numRounds)
            sendActionMessage (rounds[i + 1]);
        else
            --restoresBeingDelivered;

        return;
    }
}
