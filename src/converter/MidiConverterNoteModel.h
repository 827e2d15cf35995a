#pragma once

#include <juce_events/juce_events.h>

// One note of the MIDI file loaded into the converter, with the settings the user gives it
// in the piano roll. The setters store a changed value and then broadcast their message.
// Message thread only.
class MidiConverterNoteModel : public juce::ActionBroadcaster
{
public:
    static constexpr const char* setGroupIdMessage = "mcnmSetGroupId";
    static constexpr const char* setTriggerValueMessage = "mcnmSetTriggerValue";
    static constexpr const char* setStrumMessage = "mcnmSetStrum";
    static constexpr const char* setOctaveMessage = "mcnmSetOctave";
    static constexpr const char* setResumePlayingNotesMessage = "mcnmSetResumePlayingNotes";
    static constexpr const char* setAddExtraNotesMessage = "mcnmSetAddExtraNotes";
    static constexpr const char* setMoveNoteMessage = "mcnmSetMoveNote";
    static constexpr const char* resetMessage = "mcnmReset";
    static constexpr const char* copySettingsMessage = "mcnmCopySettingsFromOtherNote";

    MidiConverterNoteModel() = default;

    void setGroupId (int id);                  // setGroupIdMessage
    void setTriggerValue (int value);          // setTriggerValueMessage
    void setStrum (int value);                 // setStrumMessage
    void setOctave (int value);                // setOctaveMessage
    void setResumePlayingNotes (bool value);   // setResumePlayingNotesMessage
    void setAddExtraNotes (int code);          // setAddExtraNotesMessage
    void setMoveNote (int code);               // setMoveNoteMessage

    // No group and no modifiers; always sends resetMessage.
    void reset();

    // Takes the group and the six modifiers of other (note, velocity and times stay) and
    // sends copySettingsMessage.
    void copySettingsFrom (const MidiConverterNoteModel& other);

    // The step token of this note: trigger value, octave, strum, velocity (only with
    // includeVelocity 1, scaled against velocityReference) and the effect block.
    juce::String getString (int includeVelocity, int velocityReference) const;

    int note = 0;
    int velocity = 127;
    int startInTicks = 0;
    int endInTicks = 0;
    int lengthInTicks = 0;
    int groupId = -1;
    int triggerValue = 0;
    int strum = 0;
    int octave = 0;
    bool resumePlayingNotes = false;
    int addExtraNotes = 0;
    int moveNote = 0;

    // The drawn bar in the piano roll (inclusive pixels), written by its paint.
    bool isOnScreen = false;
    int screenLeft = -1, screenTop = -1, screenRight = -1, screenBottom = -1;

private:
    template <typename T>
    void store (T& field, T value, const char* message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConverterNoteModel)
};
