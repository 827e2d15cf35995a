#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "model/ModelSupport.h"

class PatternModel;
class InputTransformer;

// What pages, patterns and steps need from the model that owns them: the callback lock,
// the message path, the pattern registry, host notification and the running playback.
// The plug-in model implements it; the models never see more of it than this.
class ModelOwner
{
public:
    virtual ~ModelOwner() = default;

    //==============================================================================
    // State the models read directly (set by the owner)

    // A quiet owner for offline renders on a worker thread: nobody listens to its pages.
    bool isRenderContext = false;
    // Set while the owner is destroyed: it clears its pattern registry itself.
    bool isBeingDestroyed = false;
    // Non-zero while an offline render runs: pages do not notify.
    int offlineRenderActive = 0;

    //==============================================================================
    // Identity: the product identity of the binary the owner belongs to.
    virtual const juce::String& productIdentity() const = 0;

    //==============================================================================
    // Threading

    // The lock the host holds around every block; edits of what a block reads take it.
    virtual const juce::CriticalSection& getCallbackLock() const noexcept = 0;
    // Sends a message (a string literal) to target from any thread: at once on the
    // message thread, queued without locking or allocating elsewhere.
    virtual void postMessage (juce::ActionBroadcaster& target, const char* message) = 0;
    // Tells the host that the state has changed.
    virtual void informHostAboutChanges() = 0;

    //==============================================================================
    // Pattern registry

    virtual PatternModel* getPatternModelForId (int id) const = 0;
    // The registry owns pattern from now on; returns its id.
    virtual int registerPattern (PatternModel* pattern) = 0;
    // Deletes the registered patterns with these ids; ids are never handed out again.
    virtual void unregisterPatterns (const juce::Array<int>& ids) = 0;

    //==============================================================================
    // The owner-wide input transformation; null when there is none.
    virtual InputTransformer* getOwnerInputTransformer() const noexcept = 0;

    // True when patterns can be copied through their stored form (copyPatternContent).
    virtual bool canCopyPatternContent() const noexcept = 0;
    // Gives target the content and settings of source (which sits in sourceSlot of its
    // page) through their stored form.
    virtual void copyPatternContent (PatternModel& source, int sourceSlot, PatternModel& target) = 0;

    //==============================================================================
    // What a setter that changes how a page plays does to the running playback.
    virtual void releasePlayback (PlaybackRelease::Kind kind) = 0;
};
