#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "model/ModelSupport.h"

class ModelOwner;
class PatternModel;
class DetachedPageChanges;

// One page: thirty patterns with the settings that say how the page plays, its scale,
// its input transformation and the name and tags of the preset it came from.
//
// The page creates its thirty patterns and registers them with the plug-in model, which
// owns them; the page refers to them by id only, and a page that goes takes its
// patterns out of the registry.
//
// Notification rule (for the page, its patterns and their steps): messages are sent and
// the host is informed only while index <= 30, the page is not muted and the model is
// not rendering offline. Scratch pages (42, 1234, 424242) therefore stay silent.
//
// Threads: setters run on the message thread and store under the model's callback lock;
// the sequencer reads the settings on the audio thread.
//
// A detached page stands aside for a live page of the model, so that a state restore can
// read the page there and then swap the result in at once: it owns thirty patterns of its
// own under the live page's pattern ids (not in the registry), takes no lock, nobody
// listens to it, and every message, host notification, playback release and content
// replacement that it, its patterns and their steps make goes to its DetachedPageChanges,
// for the live page to make once the content is swapped in.
class PageModel : public juce::ActionBroadcaster,
                  public juce::ActionListener
{
public:
    static constexpr int numPatterns = 30;

    // model is required.
    PageModel (ModelOwner* model, int index);
    // A detached page for the live pages of model (required); copyContentFrom fills it.
    PageModel (ModelOwner* model, DetachedPageChanges& changes);
    ~PageModel() override;

    //==============================================================================
    // Messages (a page also passes on its input transformer's messages; the octave shift
    // sends the pattern's PatternModel::octShiftChangeMessage)
    static constexpr const char* swingChangeMessage = "swingChange";
    static constexpr const char* swingTypeChangeMessage = "swingTypeChange";
    static constexpr const char* speedModificatorChangeMessage = "speedModificatorChange";
    static constexpr const char* presetNameChangeMessage = "presetNameChange";
    static constexpr const char* deterministicFactorChangeMessage = "deterministicFactorChange";
    static constexpr const char* tagsChangeMessage = "tagsChange";
    static constexpr const char* arpTypeChangeMessage = "arpTypeChange";
    static constexpr const char* patternTriggerTypeChangeMessage = "patternTriggerTypeChange";
    // Sent through the current page when the presets on disk changed.
    static constexpr const char* presetListHasChangedMessage = "thePresetListHasChanged";

    //==============================================================================
    // Fields
    ModelOwner* owner = nullptr;
    int index = 0;
    bool muted = false;
    bool subProjectGeneratedDataBefore = false;
    int patternTriggerType = 1;     // 0 "Single notes", 1 "Chords (Restart)", 2 "Chords (Sequence)"
    juce::Array<int> patternIds;    // the thirty patterns in slot order
    int arpType = 0;
    double swing = 0.5;             // 0.5 is straight
    int swingType = 16;             // 16 or 8
    int octaveShift = 0;
    juce::String presetName;
    int deterministicFactor = -1;   // -1: random choice of patterns
    juce::String tags;
    ScaleModel scaleModel;
    InputTransformer inputTransformer;
    double speedModificator = 1.0;

    //==============================================================================
    void init (bool resetSettings, bool resetChannel);

    // Setters: store on a change, then (under the notification rule) inform the host and
    // send the message. The releases of input notes happen on every change.
    void setSwing (double value);                   // "swingChange"
    void setSwingType (int value);                  // "swingTypeChange"; releases the input notes
    void setSpeedModificator (double value);        // "speedModificatorChange"; values <= 0 are ignored
    void setOctaveShift (int value);                // "octShiftChange"
    void setPresetName (const juce::String& name);  // "presetNameChange"
    void setDeterministicFactor (int value);        // "deterministicFactorChange"
    void setTags (const juce::String& text);        // "tagsChange"
    void setArpType (int value);                    // "arpTypeChange"; releases, stops continuous sequencers
    void setPatternTriggerType (int value);         // "patternTriggerTypeChange"; as arp type, and clock restart for 2

    //==============================================================================
    // Detached pages
    bool isDetached() const noexcept { return detachedChanges != nullptr; }

    // Detached page: takes on, without a message, the live page's index, mute state,
    // pattern ids and everything that the page XML reader sets of the page, its patterns
    // and their steps.
    void copyContentFrom (const PageModel& live);
    // Live page, message thread, before swapContentWith: makes the steps that the live
    // patterns lack (the detached patterns keep them until the swap) and tells the
    // detached page's changes which live object each detached one stands for.
    void prepareToSwapWith (PageModel& detached);
    // Live page, callback lock held: exchanges that content with the detached page's. It
    // allocates and frees nothing, and the page, its patterns and steps stay the same
    // objects (views, sequencers and the registry keep them); the old content leaves with
    // the detached page.
    void swapContentWith (PageModel& detached);

    //==============================================================================
    // Patterns
    // The pattern in a slot (a detached page's own); null when there is none.
    PatternModel* getPatternInSlot (int slot) const;
    juce::Array<PatternModel*> getPatternModels() const;
    juce::Array<int> getActiveToplevelPatternIDs (bool onlyStartHere) const;
    // The same into dest (no allocation when dest has room; for the audio thread).
    void getActiveToplevelPatternIDs (bool onlyStartHere, juce::Array<int>& dest) const;
    int getLastPositionOfToplevelPattern (int n) const;

    // Copies group n of the second page behind group g of this page (or to the front as
    // top-level patterns when there is no group g); returns the patterns written.
    // The last argument has no effect (callers pass true).
    juce::Array<PatternModel*> addToplevelGroupFromSecondPage (int g, PageModel* secondPage, int n, bool = true);
    // Copies the active patterns of the second page into the slots from startSlot on;
    // nothing when they do not fit. Returns the patterns written.
    juce::Array<PatternModel*> addActivePatternsFromSecondPage (PageModel* secondPage, int startSlot, bool asChildren);

    bool needsAScale() const;
    void sendNewMessageToAllPatterns (const juce::String& message);

    // The pattern index of the repeatable choice: (factor x lowestNote x 9337) in 32-bit
    // wrap-around arithmetic, as a remainder in 0 .. modulus - 1 (also for negative
    // factors and products). 0 when modulus is below 1.
    int getDeterministicChoice (int lowestNote, int modulus) const noexcept;

    // The notification rule.
    bool mayNotify() const;
    // A page of the model's own (not a scratch page): its playing setters release the held notes.
    bool playsInModel() const;

    void actionListenerCallback (const juce::String& message) override;

private:
    void notifyChange (const char* message);
    void releasePlayback (PlaybackRelease::Kind kind);
    ModelOwner* lockingModel() const noexcept { return detachedChanges != nullptr ? nullptr : owner; }

    // The page settings that the XML reader sets, visited in pairs for copies and swaps.
    template <typename Other, typename Fn>
    void forEachSetting (Other& other, Fn&& fn);

    DetachedPageChanges* detachedChanges = nullptr;
    juce::OwnedArray<PatternModel> detachedPatterns;   // by slot; null where the live page has none

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageModel)
};
