#pragma once

#include <juce_events/juce_events.h>

class LoadSave;
class ModelOwner;
class PageModel;
namespace juce { class Component; }

// What a sub-project needs of the plug-in model that owns it: the owner of the pages it
// fills, its current page and storage, the messages that follow page switches, and the
// playback a generation stops. The plug-in model implements it.
class SubProjectOwner
{
public:
    virtual ~SubProjectOwner() = default;

    // Sent by the owner (through getMessageSource) after every page switch.
    static constexpr const char* pageChangeMessage = "pageChange";

    // The owner of the pages and patterns: scratch pages and pattern transformers are
    // made with it.
    virtual ModelOwner& getPageOwner() noexcept = 0;
    // Where the owner's messages come from; the sub-project listens there.
    virtual juce::ActionBroadcaster& getMessageSource() noexcept = 0;

    virtual const juce::String& productIdentity() const = 0;
    virtual const juce::CriticalSection& getCallbackLock() const noexcept = 0;
    // True inside the processing of a block (the audio thread).
    virtual bool isInsideBlockProcessing() const noexcept = 0;

    // The page the owner plays; null when its page number is out of range.
    virtual PageModel* getCurrentPageIfAny() const = 0;
    // Null in an owner without storage.
    virtual LoadSave* getLoadSave() const noexcept = 0;

    // Releases the input notes, stops the continuous sequencers and resets the pitch-bend
    // queue, as a generation does before it replaces the page.
    virtual void stopPlaybackForGeneration() = 0;
    // Tells the host that the state has changed.
    virtual void informHostAboutChanges() = 0;

    // The open editor, which boxes belong to; null while none is open.
    virtual juce::Component* getDialogParent() const noexcept = 0;
    // The address of a page of the maker's site.
    virtual juce::String makerSiteUrl (const juce::String& path) const = 0;
};
