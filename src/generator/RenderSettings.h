#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

#include "generator/PatternCollections.h"

// Everything of the generator and the plug-in that a render reads, copied on the message
// thread when a run starts, so that renders on worker threads never read live settings.
struct RenderSettings
{
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double speedModificator = 1.0;
    double swing = 0.5;
    int swingType = 16;
    int octaveShift = 0;
    int scaleRootNote = 0;
    int scaleNumber = 0;
    int velocityInputChoice = 0;
    int externalInputChoice = 0;
    int hashCodeForChordsAndScale = 0;
    int numerator = 4;                 // the chord progression's time signature
    int denominator = 4;
    int alwaysCalculateNumberOfBeatsAutomatically = 0;
    int hostType = 0;
    bool devMode = false;
    // The plug-in-wide input transformation the render's model starts from: empty for
    // presets; the "Chords" voicing of a progression adds its bass with it.
    juce::String inputTransformation;

    // The transformed chord progression: its file and its note sequence.
    juce::MidiFile chordFile;
    juce::MidiMessageSequence chords;

    std::shared_ptr<const PatternCollections> collections;
    std::shared_ptr<const juce::StringPairArray> developerMap;   // pattern text -> info (developer mode)
};
