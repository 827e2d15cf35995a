#pragma once

#include <juce_events/juce_events.h>
#include <utility>
#include <vector>

class PluginModel;

// Messages collected while the callback lock is held and sent after it is released.
// Each text must be a string literal.
class ModelMessageList
{
public:
    void add (juce::ActionBroadcaster* target, const char* message)    { items.emplace_back (target, message); }
    bool isEmpty() const noexcept                                      { return items.empty(); }
    int size() const noexcept                                          { return (int) items.size(); }

    // Sends through the model's message path (safe from any thread), or directly
    // when there is no model.
    void send (PluginModel* model);

private:
    std::vector<std::pair<juce::ActionBroadcaster*, const char*>> items;
};

// Holds the plug-in model's callback lock for a scope; no model, no lock.
class ModelLock
{
public:
    explicit ModelLock (PluginModel* model);
    ~ModelLock();

private:
    const juce::CriticalSection* lock = nullptr;
    JUCE_DECLARE_NON_COPYABLE (ModelLock)
};

// Stores a value that differs from the field's under the model's lock (no model, no
// lock); true when it changed.
template <typename T>
bool storeLocked (PluginModel* model, T& field, const T& value)
{
    if (value == field)
        return false;

    ModelLock lock (model);
    field = value;
    return true;
}

// Sends one message through the model's message path, or directly without a model.
void sendModelMessage (PluginModel* model, juce::ActionBroadcaster& target, const char* message);

// What the setters that change how a page plays do to the running playback.
struct PlaybackRelease
{
    // The held input notes are taken from the running sequencers and forgotten.
    static void releaseInputNotes (PluginModel& model);

    // As releaseInputNotes, and the continuous sequencers are stopped and the pitch-bend
    // jobs reset: playing stops until the chord is played again.
    static void releaseInputNotesAndStopContinuousSequencers (PluginModel& model);

    // The restart of a page that switches to one continuous sequencer: the sequencers
    // restart from the held notes when a note-on came within the last four ticks, the
    // tick clock is reset without starting a run, and the continuous sequencers stop.
    static void restartClockForContinuousSequencer (PluginModel& model);
};
