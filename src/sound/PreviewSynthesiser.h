#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The framework's synthesiser with its own voice-stealing rule, chosen without the
// temporary list that the framework allocates on the audio thread for every steal:
// the oldest voice on the same note; else the oldest released voice, then the oldest
// voice without a key down, then the oldest voice, none of them the lowest or highest
// note still held; else the highest held note, or the lowest when it is the only one.
class PreviewSynthesiser : public juce::Synthesiser
{
protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay,
                                              int midiChannel, int midiNoteNumber) const override;
};
