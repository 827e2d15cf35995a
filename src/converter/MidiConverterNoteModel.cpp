#include "converter/MidiConverterNoteModel.h"

template <typename T>
void MidiConverterNoteModel::store (T& field, T value, const char* message)
{
    if (field == value)
        return;

    field = value;
    sendActionMessage (message);
}

void MidiConverterNoteModel::setGroupId (int id)                 { store (groupId, id, "mcnmSetGroupId"); }
void MidiConverterNoteModel::setTriggerValue (int value)         { store (triggerValue, value, "mcnmSetTriggerValue"); }
void MidiConverterNoteModel::setStrum (int value)                { store (strum, value, "mcnmSetStrum"); }
void MidiConverterNoteModel::setOctave (int value)               { store (octave, value, "mcnmSetOctave"); }
void MidiConverterNoteModel::setResumePlayingNotes (bool value)  { store (resumePlayingNotes, value, "mcnmSetResumePlayingNotes"); }
void MidiConverterNoteModel::setAddExtraNotes (int code)         { store (addExtraNotes, code, "mcnmSetAddExtraNotes"); }
void MidiConverterNoteModel::setMoveNote (int code)              { store (moveNote, code, "mcnmSetMoveNote"); }

void MidiConverterNoteModel::reset()
{
    setGroupId (-1);
    triggerValue = 0;
    strum = 0;
    octave = 0;
    resumePlayingNotes = false;
    addExtraNotes = 0;
    moveNote = 0;
    sendActionMessage ("mcnmReset");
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
    sendActionMessage ("mcnmCopySettingsFromOtherNote");
}

juce::String MidiConverterNoteModel::getString (int, int) const
{
    return juce::String (triggerValue);   // filled in with the conversion
}
