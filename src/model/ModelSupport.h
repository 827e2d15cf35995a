#pragma once

#include <juce_events/juce_events.h>
#include <utility>
#include <vector>

class ModelOwner;
class DetachedPageChanges;

// Where an object's model messages go: through the owning model's message path, or, for
// an object of a detached page (see PageModel), into that page's record of changes.
struct MessageRoute
{
    MessageRoute (ModelOwner* m) noexcept : model (m) {}
    MessageRoute (ModelOwner* m, DetachedPageChanges* c) noexcept : model (m), changes (c) {}

    ModelOwner* model = nullptr;
    DetachedPageChanges* changes = nullptr;
};

// Messages collected while the callback lock is held and sent after it is released.
// Each text must be a message constant (static storage), e.g. PatternModel::modeChangeMessage.
class ModelMessageList
{
public:
    void add (juce::ActionBroadcaster* target, const char* message)    { items.emplace_back (target, message); }
    bool isEmpty() const noexcept                                      { return items.empty(); }
    int size() const noexcept                                          { return (int) items.size(); }

    // Sends through the model's message path (safe from any thread), or directly
    // when there is no model; a route to a detached page's changes records them there.
    void send (MessageRoute route);

private:
    std::vector<std::pair<juce::ActionBroadcaster*, const char*>> items;
};

// Holds the owning model's callback lock for a scope; no model, no lock.
class ModelLock
{
public:
    explicit ModelLock (ModelOwner* model);
    ~ModelLock();

private:
    const juce::CriticalSection* lock = nullptr;
    JUCE_DECLARE_NON_COPYABLE (ModelLock)
};

// Stores a value that differs from the field's under the model's lock (no model, no
// lock); true when it changed.
template <typename T>
bool storeLocked (ModelOwner* model, T& field, const T& value)
{
    if (value == field)
        return false;

    ModelLock lock (model);
    field = value;
    return true;
}

// Sends one message through the model's message path, or directly without a model; a
// route to a detached page's changes records it there.
void sendModelMessage (MessageRoute route, juce::ActionBroadcaster& target, const char* message);

// What the setters that change how a page plays do to the running playback; the
// owning model carries it out (ModelOwner::releasePlayback).
struct PlaybackRelease
{
    enum Kind
    {
        // The held input notes are taken from the running sequencers and forgotten.
        inputNotes,
        // As inputNotes, and the continuous sequencers are stopped and the pitch-bend
        // jobs reset: playing stops until the chord is played again.
        inputNotesAndContinuousSequencers,
        // The restart of a page that switches to one continuous sequencer: the sequencers
        // restart from the held notes when a note-on came within the last four ticks, the
        // tick clock is reset without starting a run, and the continuous sequencers stop.
        clockForContinuousSequencer
    };
};
