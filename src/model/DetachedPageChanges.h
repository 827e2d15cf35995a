#pragma once

#include <juce_events/juce_events.h>
#include <unordered_map>
#include <vector>

#include "model/ModelSupport.h"
#include "tools/BroadcastSink.h"

class ModelOwner;
class PatternModel;

// What the edits of a detached page (see PageModel) would have done around the live page
// it stands for, in the order they were made: the messages of the page, its patterns,
// their steps, the scale and the input transformations, the host notifications, the
// releases of what plays and the calls of the patterns' content listeners. Once the
// detached content is swapped in, the live objects make them, in three steps: the content
// listeners before the swap, the releases under the callback lock right after it, the
// messages and host notifications after the lock.
//
// Message thread only.
class DetachedPageChanges : public BroadcastSink
{
public:
    //==============================================================================
    // Recording (the detached page and its objects)
    void takeMessage (juce::ActionBroadcaster& sender, const char* message) override;   // sent directly
    void addModelMessage (juce::ActionBroadcaster& sender, const char* message);        // through the model
    void addHostNotification();
    void addPlaybackRelease (PlaybackRelease::Kind kind);
    void addContentReplacement (PatternModel& pattern);

    // The live object that a detached one stands for (PageModel::prepareToSwapWith).
    void addCounterpart (juce::ActionBroadcaster& detached, juce::ActionBroadcaster& live);
    void addCounterpart (PatternModel& detached, PatternModel& live);

    //==============================================================================
    // Making them on the live objects, each in recorded order. Anything recorded for an
    // object without a counterpart is dropped: the detached object goes soon.
    void tellContentListeners();                   // before the swap
    void releasePlayback (ModelOwner& model);     // callback lock held, after the swap
    void sendMessages (ModelOwner& model);        // after the lock

    // Forgets the record and the counterparts.
    void clear();
    int size() const noexcept { return (int) events.size(); }

private:
    enum class Type { modelMessage, directMessage, hostNotification, playbackRelease, contentReplacement };

    struct Event
    {
        Type type;
        const void* source = nullptr;   // broadcaster, or pattern for a content replacement
        const char* message = nullptr;
        PlaybackRelease::Kind release = PlaybackRelease::inputNotes;
    };

    juce::ActionBroadcaster* liveBroadcasterFor (const void* detached) const;

    std::vector<Event> events;
    int lastRelease = -1;   // kind of the last release recorded
    std::unordered_map<const void*, juce::ActionBroadcaster*> broadcasters;
    std::unordered_map<const void*, PatternModel*> patterns;
};
