#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

// A restore of the host's state is the host's own act, not a change of the project: what it
// changes must not count as one. It is quiet on the thread that restores while the restore
// runs, and on the message thread until the message loop has delivered what the restore
// sent and what their listeners passed on in turn (a pattern passes on its transformer's
// messages, and a pattern's view counts a pass as a change). Other threads are never quiet:
// a page switched by a note on the audio thread is the user's.
class StateRestoreQuiet : private juce::ActionBroadcaster,
                          private juce::ActionListener
{
public:
    // deliverQueued: sends the messages that other threads queued for the message thread,
    // so that those of a restore on a host thread come before the end of the quiet.
    explicit StateRestoreQuiet (std::function<void()> deliverQueued);
    ~StateRestoreQuiet() override;

    // Marks a restore on the calling thread for its lifetime.
    class Scope
    {
    public:
        explicit Scope (StateRestoreQuiet& q) : quiet (q) { quiet.begin(); }
        ~Scope() { quiet.end(); }

    private:
        StateRestoreQuiet& quiet;
        JUCE_DECLARE_NON_COPYABLE (Scope)
    };

    // True on the thread that restores, while it restores.
    bool isRestoringOnThisThread() const noexcept;
    // True where a change now comes from a restore: isRestoringOnThisThread, or on the
    // message thread while the messages of a restore are still being delivered.
    bool isQuiet() const noexcept;

private:
    void begin();
    void end();
    void actionListenerCallback (const juce::String& message) override;

    std::function<void()> deliverQueued;
    std::atomic<juce::Thread::ThreadID> restoringThread { nullptr };
    int depth = 0;                      // restoring thread only
    std::atomic<int> restoresBeingDelivered { 0 };

    JUCE_DECLARE_NON_COPYABLE (StateRestoreQuiet)
};
