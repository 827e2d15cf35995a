#pragma once

#include <juce_events/juce_events.h>

// A controller or pitch-bend event of the loaded track, as the piano roll draws it.
class MidiConverterCcAndPitchModel : public juce::ActionBroadcaster
{
public:
    static constexpr int pitchBendController = 200;
    static constexpr int sustainController = 64;

    MidiConverterCcAndPitchModel (int controllerNumber, int eventValue, int eventTick);

    // 0xff0094ff for the sustain pedal, 0xffff3dae for pitch bend, else 0xff777777.
    static juce::uint32 colourFor (int controllerNumber);

    int controller = 0;
    int value = 0;
    int tick = 0;
    int maximum = 127;   // 16383 for pitch bend
    juce::uint32 colour = 0xff777777;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiConverterCcAndPitchModel)
};
