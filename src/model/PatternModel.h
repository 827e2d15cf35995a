#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <memory>
#include <vector>

#include "harmony/InputTransformer.h"
#include "model/ModelSupport.h"
#include "model/StepData.h"

class ModelOwner;
class PageModel;
class ModelMessageList;
class DetachedPageChanges;

// One step pattern: up to 512 steps with the options that tell the sequencer how to play
// them, its own input transformation and a built-in step used at chord changes.
//
// The pattern string is its text form: step tokens joined by "|", optionally preceded by
// a data part ending in "]]" (e.g. "[[ticksPerStep12]] ") and with the keywords
// "MODE_FULL_CHORD", "MODE_INPUT", "SET_AS_CHILD" and "LENGTH_THIRTYSECOND" anywhere.
//
// Steps are created on demand and deleted only with the pattern, so a step pointer stays
// valid as long as the pattern lives.
//
// Threads: options, steps and length are changed on the message thread under the plug-in
// model's callback lock (texts are parsed before it is taken); the sequencer reads them on
// the audio thread and calls getStepDataForStep and getStepDataForSpecialChordChanges,
// which write only the chord-change step.
class PatternModel : public juce::ActionBroadcaster,
                     public juce::ActionListener
{
public:
    static constexpr int maxLength = 512;

    // Told, synchronously and whatever the notification rule, before the pattern's steps
    // are rewritten as a whole (init, setFromPatternString) and before the pattern goes.
    // Views that keep a step of the pattern outside the message path unbind it here.
    // Message thread only: listeners are added, removed and called there.
    struct ContentListener
    {
        virtual ~ContentListener() = default;
        virtual void patternContentWillBeReplaced (PatternModel& pattern) = 0;
        virtual void patternWillBeDeleted (PatternModel& pattern) = 0;
    };

    void addContentListener (ContentListener* listener) { contentListeners.add (listener); }
    void removeContentListener (ContentListener* listener) { contentListeners.remove (listener); }

    // model may be null (scratch patterns of tests and tools).
    PatternModel (const juce::String& patternString, ModelOwner* model);
    // A pattern of a detached page (see PageModel): no lock, nobody listening, and what it
    // and its steps would send or do goes to changes.
    PatternModel (PageModel& detachedPage, DetachedPageChanges& changes);
    ~PatternModel() override;

    //==============================================================================
    // Messages (a pattern also passes on its steps' and input transformer's messages)
    static constexpr const char* lengthChangeMessage = "lengthChange";
    static constexpr const char* weightChangeMessage = "weightChange";
    static constexpr const char* startHereChangeMessage = "startHereChange";
    static constexpr const char* repeatChangeMessage = "repeatChange";
    static constexpr const char* octShiftChangeMessage = "octShiftChange";   // a page's octave shift sends it too
    static constexpr const char* gateChangeMessage = "gateChange";
    static constexpr const char* modeChangeMessage = "modeChange";
    static constexpr const char* noteLengthChangeMessage = "noteLengthChange";
    static constexpr const char* displayStepOffsetChangeMessage = "displayStepOffsetChange";
    static constexpr const char* activeChangeMessage = "activeChange";
    static constexpr const char* inputSourceChangeMessage = "inputSourceChange";
    // Sent through the pattern by a view that has reset it.
    static constexpr const char* doResetMessage = "doReset";

    //==============================================================================
    // Fields
    int length = 4;                 // steps in use, 1 to 512
    int id = 0;                     // key in the plug-in model's pattern registry
    juce::OwnedArray<StepData> steps;   // at least length of them; only grows
    StepData chordChangeStep;       // the step played at chord changes
    int weight = 10;
    int active = 0;
    int startHere = 0;
    int inputSource = 0;            // 0 top-level, -1 child of the top-level pattern above
    int repeat = 0;
    int octShift = 0;
    double gate = 1.0;
    int mode = 1;                   // 1 "Input" ... 8 "Input 1 + scale (safe)"
    int noteLength = 24;            // ticks per step (96 per quarter note)
    int channel = 1;
    int hasBeenTouched = 0;
    InputTransformer inputTransformer;
    int displayStepOffset = 0;      // multiple of 16, 0 to 496
    ModelOwner* owner = nullptr;
    PageModel* pageModel = nullptr;

    //==============================================================================
    // The pattern string
    void setFromPatternString (const juce::String& patternString);
    // Removes keywords and data part; with apply they are applied to this pattern.
    juce::String removeDataPartFromPatternStringAndReturnMainString (const juce::String& patternString, bool apply);
    // Tokens of count steps from start, joined by "|" (no data part).
    juce::String getPatternStringForArea (int start, int count) const;
    // The whole pattern; steps whose marker is not in the list are written "-".
    juce::String getPatternStringForMarkedSteps (const juce::Array<int>& markers) const;
    // Reads tokens into the steps from position on, without changing the length.
    void setToPositionFromPatternString (int position, const juce::String& patternString, bool apply);
    // Reads note tokens (when notes) and stop tokens (when stops) into the steps; "-" changes nothing.
    void overwriteStepsWithCertainAspectsOfAnotherPatternString (const juce::String& patternString, bool notes, bool stops);

    //==============================================================================
    void extendStepDataMemoryIfNeeded (int numSteps);
    void setLength (int newLength);
    void init (bool keepSettings, bool resetChannel);

    //==============================================================================
    // Setters (each sends its message only on a change, under the notification rule)
    void setWeight (int value);             // "weightChange"
    void setStartHere (int value);          // "startHereChange"
    void setRepeat (int value);             // "repeatChange"
    void setOctShift (int value);           // "octShiftChange"
    void setGate (double value);            // "gateChange"
    void setMode (int value);               // "modeChange"
    void setNoteLength (int ticks);         // "noteLengthChange"; values below 1 are ignored
    void setDisplayStepOffset (int offset); // "displayStepOffsetChange"
    void setActive (int value, bool touch); // "activeChange"; releases the held input notes
    void setInputSource (int value);        // "inputSourceChange"; releases the held input notes
    void setChannel (int value);            // "inputSourceChange"; releases the held input notes

    //==============================================================================
    // For the sequencer (audio thread)
    // Step i mod length (null when the length is below 1); with remember, a note step is
    // also copied into the chord-change step.
    StepData* getStepDataForStep (int i, bool remember);
    // The chord-change step prepared for the chord-change action in force.
    StepData* getStepDataForSpecialChordChanges();

    //==============================================================================
    // Detached patterns (see PageModel::copyContentFrom, prepareToSwapWith, swapContentWith)
    bool isDetached() const noexcept { return detachedChanges != nullptr; }
    // Detached pattern: the live pattern's id, settings, transformation and steps (as many
    // step objects, with their content), without a message.
    void copyContentFrom (const PatternModel& live);
    // Live pattern, message thread: makes the steps this pattern lacks for the detached
    // one's content and records the counterparts.
    void prepareToSwapWith (PatternModel& detached);
    // Live pattern, callback lock held: takes those steps (room for them was reserved at
    // construction) and exchanges settings, transformation and step content with the
    // detached pattern; resets the chord-change step when the detached pattern's was.
    void swapContentWith (PatternModel& detached);

    // The model whose callback lock guards changes: none while the pattern is being built
    // or when it is detached.
    ModelOwner* lockingModel() const noexcept { return constructing || detachedChanges != nullptr ? nullptr : owner; }
    // Where this pattern's and its steps' messages go.
    MessageRoute messageRoute() const noexcept { return { owner, detachedChanges }; }

    //==============================================================================
    // Queries
    bool needsAScale() const;
    int getAmountOfNotes (double fraction) const;
    bool containsStopSymbols() const;

    // The notification rule: no page, or a page that may notify.
    bool mayNotify() const;

    void actionListenerCallback (const juce::String& message) override;

private:
    friend class DetachedPageChanges;

    PatternModel (const juce::String& patternString, ModelOwner* model, DetachedPageChanges* changes);

    static std::vector<StepData::ParsedToken> parseTokens (const juce::String& stepPart, int maxTokens, int& numTokens);
    void createStepsUpTo (int numSteps, juce::OwnedArray<StepData>& newSteps);
    void appendSteps (juce::OwnedArray<StepData>& newSteps);
    void addOwnMessage (ModelMessageList& messages, const char* message);

    // These expect the callback lock to be held (when there is a model).
    void applyLength (int newLength, ModelMessageList& messages);
    void applyDisplayStepOffset (int offset, ModelMessageList& messages);

    void notify (const char* message);
    void releaseHeldInputNotes();

    // The settings that the XML reader sets, visited in pairs for copies and swaps.
    template <typename Other, typename Fn>
    void forEachSetting (Other& other, Fn&& fn);

    bool constructing = true;   // not yet reachable by the audio thread
    juce::ListenerList<ContentListener> contentListeners;

    DetachedPageChanges* detachedChanges = nullptr;
    bool chordChangeStepWasReset = false;                   // detached: init reset it
    std::vector<std::unique_ptr<StepData>> stepsForLive;    // detached: made by prepareToSwapWith

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternModel)
};
