/*
 * Each setter stores a new value and broadcasts that field's message only when the value changes.
 * reset restores the defaults and broadcasts resetMessage even when nothing changed.
 */
#include "converter/MidiConverterGroupModel.h"

namespace
{
void store (juce::ActionBroadcaster& sender, int& field, int value, const char* message)
{
    if (field == value)
        return;

    field = value;
    sender.sendActionMessage (message);
}
}

void MidiConverterGroupModel::setOctave (int value)     { store (*this, octave, value, setOctaveMessage); }
void MidiConverterGroupModel::setInputMode (int value)  { store (*this, inputMode, value, setInputModeMessage); }
void MidiConverterGroupModel::setRunMode (int value)    { store (*this, runMode, value, setRunModeMessage); }

void MidiConverterGroupModel::reset()
{
    octave = 0;
    inputMode = 1;
    runMode = 0;
    sendActionMessage (resetMessage);
}
