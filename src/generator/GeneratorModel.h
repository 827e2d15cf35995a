#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <memory>

#include "core/ClockTickManager.h"
#include "harmony/ScaleModel.h"

class PluginModel;

// The chord progression the generator renders against, kept as its text forms.
class ChordProgressionModel : public juce::ActionBroadcaster
{
public:
    int numerator = 4, denominator = 4;
    juce::String originalMidiFile;     // text of the original sequence
    juce::String transformedMidiFile;  // text of the transformed sequence
};

// Plays a loaded MIDI file in step with the host's loop.
class DawSyncedMidiFilePlayer : public ClockTickSubscriber
{
public:
    void newTickHasHappened (juce::int64 tick, juce::int64 tickCount, bool isPlaying,
                             juce::MidiBuffer* output, double samplePosition, int unused,
                             juce::Array<juce::MidiMessage>& messages) override;
    void loopRestartHasHappened() override;

    juce::int64 position = 0;
};

// The preset generator of build flavour "2".
class GeneratorModel : public juce::ActionBroadcaster,
                       public ClockTickSubscriber
{
public:
    explicit GeneratorModel (PluginModel* model);
    ~GeneratorModel() override;

    void newTickHasHappened (juce::int64, juce::int64, bool, juce::MidiBuffer*, double, int,
                             juce::Array<juce::MidiMessage>&) override {}
    void loopRestartHasHappened() override {}

    // The "Generator" element of the plug-in state, and its restore.
    std::unique_ptr<juce::XmlElement> createStateXml() const;
    void setModelFromXml (const juce::XmlElement& xml);

    void setHashCodeForChordsAndScale (int value) { hashCodeForChordsAndScale = value; }

    PluginModel* pluginModel = nullptr;
    int currentPageIndex = 0;
    double bpm = 120.0;
    double swing = 0.5;
    int swingType = 16;
    double speedModificator = 1.0;
    int externalInputChoice = 0;
    int velocityInputChoice = 0;
    juce::String soundName;
    int hashCodeForChordsAndScale = 0;
    int octaveShift = 0;
    ScaleModel scaleModel;
    juce::String searchString;
    juce::StringArray selectedTags;
    juce::String activePatchModelName;
    double outputGain = 1.0;
    bool sendMessages = true;

    ChordProgressionModel chordProgressionModel;
    DawSyncedMidiFilePlayer dawSyncedMidiFilePlayer;
};
