/*
 * Implements the note's setters through one template that ignores unchanged values, and builds the
 * note's step token for the pattern string. reset and copySettingsFrom write the modifier fields
 * directly and announce them with a single message each. reset still passes the group through its
 * setter, so a note that had a group also sends setGroupIdMessage.
 */
#include "converter/MidiConverterNoteModel.h"

template <typename T>
void MidiConverterNoteModel::store (T& field, T value, const char* message)
{
    // Returning on an equal value means setting the same value twice sends nothing, so listeners
    // only hear real changes.
    if (field == value)
        return;

    field = value;
    sendActionMessage (message);
}

void MidiConverterNoteModel::setGroupId (int id)                 { store (groupId, id, setGroupIdMessage); }
void MidiConverterNoteModel::setTriggerValue (int value)         { store (triggerValue, value, setTriggerValueMessage); }
void MidiConverterNoteModel::setStrum (int value)                { store (strum, value, setStrumMessage); }
void MidiConverterNoteModel::setOctave (int value)               { store (octave, value, setOctaveMessage); }
void MidiConverterNoteModel::setResumePlayingNotes (bool value)  { store (resumePlayingNotes, value, setResumePlayingNotesMessage); }
void MidiConverterNoteModel::setAddExtraNotes (int code)         { store (addExtraNotes, code, setAddExtraNotesMessage); }
void MidiConverterNoteModel::setMoveNote (int code)              { store (moveNote, code, setMoveNoteMessage); }

void MidiConverterNoteModel::reset()
{
    // Through the setter, so listeners hear setGroupIdMessage only when the group was not already
    // -1.
    setGroupId (-1);
    triggerValue = 0;
    strum = 0;
    octave = 0;
    resumePlayingNotes = false;
    addExtraNotes = 0;
    moveNote = 0;
    sendActionMessage (resetMessage);
}

void MidiConverterNoteModel::copySettingsFrom (const MidiConverterNoteModel& other)
{
    groupId = other.groupId;
    triggerValue = other.triggerValue;
    strum = other.strum;
    octave = other.octave;
    resumePlayingNotes = other.resumePlayingNotes;
    addExtraNotes = other.addExtraNotes;
    moveNote = other.moveNote;
    sendActionMessage (copySettingsMessage);
}

// With triggerValue 3, octave 1, strum 2, velocity 90 and reference 120 the token is
// "3BS(2)V(75)"; adding resumePlayingNotes and moveNote 1 appends "{r(100)m(100, 1)}". Octave -1
// writes "B(-1)".
juce::String MidiConverterNoteModel::getString (int includeVelocity, int velocityReference) const
{
    juce::String token (triggerValue);

    if (octave == 1)
        token << "B";
    else if (octave != 0)
        token << "B(" << octave << ")";

    if (strum != 0)
        token << "S(" << strum << ")";

    if (includeVelocity == 1)
    {
        // Integer arithmetic: the loudest note of a normalised group is exactly 100.
        const juce::int64 reference = velocityReference > 0 ? velocityReference : 127;
        // The division truncates: velocity 64 against 127 gives 6400 / 127 = 50.
        const auto percent = (juce::int64) velocity * 100 / reference;

        if (percent != 100)
            token << "V(" << juce::String (percent) << ")";
    }

    // Effects are gathered separately so the braces appear only when at least one effect is set.
    juce::String effects;

    if (resumePlayingNotes)
        effects << "r(100)";

    if (addExtraNotes != 0)
        effects << "a(100," << addExtraNotes << ")";

    if (moveNote != 0)
        effects << "m(100, " << moveNote << ")";

    if (effects.isNotEmpty())
        token << "{" << effects << "}";

    return token;
}
