/*
 * Builds a controller or pitch-bend event for the piano roll. Pitch bend gets a range of 0 to
 * 16383 and every other controller 0 to 127; the colour also comes from the controller number.
 */
#include "converter/MidiConverterCcAndPitchModel.h"

MidiConverterCcAndPitchModel::MidiConverterCcAndPitchModel (int controllerNumber, int eventValue, int eventTick)
    : controller (controllerNumber),
      value (eventValue),
      tick (eventTick),
      maximum (controllerNumber == pitchBendController ? 16383 : 127),
      colour (colourFor (controllerNumber))
{
}

juce::uint32 MidiConverterCcAndPitchModel::colourFor (int controllerNumber)
{
    if (controllerNumber == sustainController)
        return 0xff0094ff;

    if (controllerNumber == pitchBendController)
        return 0xffff3dae;

    return 0xff777777;
}
