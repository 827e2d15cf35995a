#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <atomic>

#include "model/StepEffects.h"

class PatternModel;
class ModelOwner;
class ModelMessageList;

// One step of a pattern: empty ("-"), stop ("#") or note, with the note's value, octave
// shift, velocity, strum and marker, and the step effects. Its text form is the step
// token, e.g. "0V(92)", "-1BV(89)", "#{-(55)}", "0{n(50,2)#(51)}".
//
// Messages go to the step's listeners only while the step is not silent and its pattern
// may notify (a step without a pattern always may).
//
// Threads: the message thread changes steps; the sequencer reads them on the audio
// thread. Changes of a step that belongs to a pattern of a plug-in model are made under
// the model's callback lock (the text is parsed before the lock is taken). The audio
// thread only calls setActivityLight and reads fields; for the effects it uses the
// allocation-free readers of StepEffects (find, getValue, getNumValues).
class StepData : public juce::ActionBroadcaster
{
public:
    // Starts empty (note value 0, octave 0, velocity 1.0, strum 0, marker 0, no effects),
    // then reads the token unless it is exactly "-". pattern may be null (scratch step).
    StepData (const juce::String& token, int index, PatternModel* pattern, bool silent);
    ~StepData() override;

    //==============================================================================
    // Messages
    static constexpr const char* setEmptyChangeMessage = "setEmptyChange";
    static constexpr const char* setStopChangeMessage = "setStopChange";
    static constexpr const char* setNoteChangeMessage = "setNoteChange";
    static constexpr const char* setStopNonChordNotesChangeMessage = "setStopNonChordNotesChange";
    static constexpr const char* noteValueChangeMessage = "noteValueChange";
    static constexpr const char* octaveShiftChangeMessage = "octaveShiftChange";
    static constexpr const char* velocityChangeMessage = "velocityChange";
    static constexpr const char* strumChangeMessage = "strumChange";
    static constexpr const char* extradataChangeMessage = "extradataChange";
    static constexpr const char* completeChangeMessage = "completeChange";   // the whole token was read
    static constexpr const char* activityLightMessage = "activityLight";

    //==============================================================================
    // Fields
    const juce::String extraDataKeys { "-#rnvosmap" };  // the effect keys that are written
    bool isEmpty = true;
    bool isStop = false;
    bool isNote = false;
    bool stopNonChordNotes = false;   // only the chord-change step of a pattern takes this form
    int stepType = 0;                 // 0 empty, 1 stop (also stop-non-chord-notes), 2 note
    PatternModel* patternModel = nullptr;
    int noteValue = 0;
    int octaveShift = 0;
    double velocity = 1.0;            // 1.0 = full; may be above 1
    int strum = 0;
    int marker = 0;                   // 0 = none; not stored in the pattern XML
    StepEffects extraData;
    int index = 0;
    std::atomic<int> activityLight { 0 };   // number of sequencers lighting the step
    bool silent = false;

    //==============================================================================
    // The step token
    void setFromString (const juce::String& token);
    juce::String getString() const;

    //==============================================================================
    // Setters
    void setAsEmpty();                 // "setEmptyChange", always
    void setAsStop();                  // "setStopChange", always
    void setAsNote();                  // note 0, octave 0, strum 0, velocity 1.0; "setNoteChange", always
    void setAsStopNonChordNotes();     // "setStopNonChordNotesChange", always
    void setNoteValue (int value);     // "noteValueChange" when changed
    void setOctaveShift (int shift);   // "octaveShiftChange" when changed
    void setVelocityD (double v);      // "velocityChange" when changed; not clamped
    void setStrum (int value);         // "strumChange" when changed
    void setActivityLight (int on);    // +1 when on != 0, else -1 (not below 0); "activityLight", always

    //==============================================================================
    // Step effects
    void clearExtraDataValues();
    void setExtraDataValue (const juce::String& key, const juce::Array<int>& values);
    void setExtraDataValuesFromString (const juce::String& text);
    // The effects block, e.g. "{n(55,1)s(100,102)v(100,-1)}", or "" when nothing is written.
    juce::String getExtraDataString() const;

    // Copies kind, note value, octave shift, strum, velocity and marker (no messages) and
    // the effects that the effects block carries.
    void copyDataFromOtherModel (const StepData* other);

    //==============================================================================
    // The content (kind, values, marker and effects, as stored) of a step of a detached
    // pattern; index, pattern, light and silence stay.
    void copyContentFrom (const StepData& other);    // no message, no lock
    void swapContentWith (StepData& other) noexcept; // allocates nothing; caller holds the lock

    //==============================================================================
    // The notification rule.
    bool mayNotify() const;

    //==============================================================================
    // A step token read into plain values, without touching any step.
    struct ParsedToken
    {
        enum Kind { empty, stop, note };
        Kind kind = note;
        int noteValue = 0, octaveShift = 0, strum = 0, marker = 0;
        double velocity = 1.0;
        StepEffects effects;
        int numNoteMessages = 0;           // messages of the note marks, in order
        const char* noteMessages[16] {};
        int numEffectMessages = 0;         // "extradataChange" sent while reading the block
    };

    static ParsedToken parseToken (const juce::String& token);
    static void parseEffectsText (const juce::String& text, StepEffects& effects, int& numMessages);

    // Writes the token of given values (the writer of getString).
    static juce::String tokenFor (bool empty, bool stop, bool note, int noteValue, int octaveShift,
                                  double velocity, int strum, int marker, const juce::String& effectsBlock);

    // Integer value of a text of "-0123456789" characters: an optional "-" and the leading
    // digits, saturated to the int range; "" gives 0.
    static int readInteger (const juce::String& text) noexcept;

private:
    friend class PatternModel;

    ModelOwner* getModelOwner() const noexcept;
    // The model whose lock guards changes (none for a detached pattern's step).
    ModelOwner* lockingModel() const noexcept;
    void notify (const char* message);

    // Changes without locking; the messages they would send are added to the list when
    // the step may notify (a null list sends nothing).
    void applyParsed (ParsedToken& parsed, ModelMessageList* messages);
    void makeEmpty (ModelMessageList* messages);
    void makeStop (ModelMessageList* messages);
    void makeNote (ModelMessageList* messages);
    void makeStopNonChordNotes (ModelMessageList* messages);
    void clearEffects (ModelMessageList* messages);
    void copyFrom (const StepData& other, ModelMessageList* messages);
    // The copy of both copyFrom forms, without messages; gives the number of
    // "extradataChange" messages that go with it.
    int copyValuesFrom (const StepData& other);
    void addMessage (ModelMessageList* messages, const char* message);

    // The content values, visited in pairs for copies and swaps.
    template <typename Other, typename Fn>
    void forEachContentValue (Other& other, Fn&& fn);

    // The audio thread's copy into the chord-change step: no lock, no allocation once
    // the effects storage is warm; messages are posted.
    void copyFromOnAudioThread (const StepData& other);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepData)
};
