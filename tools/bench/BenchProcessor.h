#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

class ArdentixAudioProcessor;

// The Tonalyx processor as the benchmark plays it, and the MIDI input the host sends it.
namespace benchprocessor
{
// An instance of the program's build (the page player) in which all thirty patterns of every page play along, each on
// a channel of its own; the preview sound is off.
std::unique_ptr<ArdentixAudioProcessor> create();
// The same in the given flavour of the build.
std::unique_ptr<ArdentixAudioProcessor> create (const juce::String& flavour);

// The four-note chord that is held from the first block on.
void addHeldChord (int block, juce::MidiBuffer& input);

// The chord, lifted and struck again about once a second (every 86 blocks): a state
// restore releases the held notes, so that the patterns play again after it.
void addChordStruckAgain (int block, juce::MidiBuffer& input);

// The demo's progression (C, A minor, F and G major, a bar each at the benchmark's tempo),
// looped from the first block.
void addDemoProgression (int block, juce::MidiBuffer& input);

// The held chord, and from the second block on a tap on note 0 to 11 in every block: each
// block switches to the next page.
void addHeldChordAndPageSwitch (int block, juce::MidiBuffer& input);
}
