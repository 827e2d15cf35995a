#pragma once

#include <juce_events/juce_events.h>

// One of the converter's six note groups with the pattern settings it carries; its index
// (0 to 5) is the group id that notes, group buttons and the current group use.
// Message thread only.
class MidiConverterGroupModel : public juce::ActionBroadcaster
{
public:
    static constexpr const char* setOctaveMessage = "mcgmSetOctave";
    static constexpr const char* setInputModeMessage = "mcgmSetInputMode";
    static constexpr const char* setRunModeMessage = "mcgmSetRunMode";
    static constexpr const char* resetMessage = "mcgmReset";

    explicit MidiConverterGroupModel (int index) : groupIndex (index) {}

    void setOctave (int value);      // setOctaveMessage
    void setInputMode (int value);   // setInputModeMessage
    void setRunMode (int value);     // setRunModeMessage
    // Octave 0, input mode 1, run mode 0; always sends resetMessage.
    void reset();

    int octave = 0;
    int inputMode = 1;
    int runMode = 0;
    const int groupIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConverterGroupModel)
};
