#pragma once

#include "subprojects/SubProjectBase.h"

// The rhythm sub-project: fills every pattern of the page with a rhythm that spreads a
// random number of hits as evenly as possible over a random number of steps. The hits
// play the input notes, one sequencer per input note. Every generation draws fresh
// randomness; the page seeds are not used.
class SubProjectZindo : public SubProject
{
public:
    explicit SubProjectZindo (SubProjectOwner* owner);
    ~SubProjectZindo() override;

    juce::String getProjectName() const override { return "zindo"; }
    void generate() override;

    // Ticks per step and off-beat shift (in steps) of a note type ("1/16", "1/8 T" ...);
    // any other text counts as "1/16".
    static int getTicksForNoteType (const juce::String& noteType);
    static bool isTripletNoteType (const juce::String& noteType) { return noteType.endsWith ("T"); }
    static int getOffBeatShiftForNoteType (const juce::String& noteType);

    // The number of steps of a rhythm of drawn length L for the length option.
    static int getStepCount (const juce::String& lengthType, const juce::String& noteType, int maxLength, int length);

    // The pattern string of `hits` hits spread over `steps` steps, starting with a hit.
    static juce::String spreadHits (int steps, int hits);

    SubProjectParameterDouble velocity;
    SubProjectParameterInt maxLength;
    SubProjectParameterDouble offBeatProbability;
    SubProjectParameterString lengthType;
    SubProjectParameterInt noteDuration;
    SubProjectParameterString deterministic;
    SubProjectParameterString noteLength;
    SubProjectParameterDouble dropOutFactor;

private:
    JUCE_DECLARE_NON_COPYABLE (SubProjectZindo)
};
