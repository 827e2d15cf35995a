#include "generator/ChordInputTransformation.h"

juce::MidiMessageSequence ChordInputTransformation::transform (juce::MidiMessageSequence sequence,
                                                               const juce::Array<PositionStringPair>& inputModes,
                                                               int, int, int, int)
{
    if (inputModes.size() != 1)
        return {};

    return sequence;
}
