#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"

class PluginModel;
class PatternModel;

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
class PageModel : public juce::ActionBroadcaster,
                  public juce::ActionListener
{
public:
    static constexpr int numPatterns = 30;

    // model is required.
    PageModel (PluginModel* model, int index);
    ~PageModel() override;

    //==============================================================================
    // Fields
    PluginModel* pluginModel = nullptr;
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
    // Patterns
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
    PatternModel* getPatternInSlot (int slot) const;
    void notifyChange (const char* message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PageModel)
};
