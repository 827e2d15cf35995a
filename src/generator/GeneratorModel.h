#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

#include "chords/ChordProgressionModel.h"
#include "core/ClockTickManager.h"
#include "generator/DawSyncedMidiFilePlayer.h"
#include "generator/GeneratorMidiPlayer.h"
#include "generator/PatchModel.h"
#include "harmony/ScaleModel.h"

class PluginModel;

// The preset generator of build flavour "2": its settings, its chord progression, its
// presets and the two preview players. Message thread, except the clock hooks and the
// players' audio-thread side.
//
// Every "gm" message goes out only while messagesEnabled is set (cleared during a restore).
class GeneratorModel : public juce::ActionBroadcaster,
                       public juce::ActionListener,
                       public ClockTickSubscriber
{
public:
    static constexpr const char* generalCollection = "General Collection";
    static constexpr const char* automaticSound = "Automatic";
    static constexpr const char* pageIndexMessage = "gmPageIndex";
    static constexpr const char* soundNameChangeMessage = "gmSoundNameChange";
    static constexpr const char* swingTypeChangeMessage = "gmSwingTypeChange";
    static constexpr const char* hashCodeChangeMessage = "gmHashCodeForChordsAndScaleChange";
    static constexpr const char* activePackageNameChangedMessage = "gmActivePackageNameChanged";
    static constexpr const char* setModelFromXmlMessage = "gmSetModelFromXml";
    static constexpr const char* selectTagMessage = "gmSelectTag";
    static constexpr const char* activePatchModelChangedMessage = "gmActivePatchModelChanged";
    static constexpr const char* setMidiFileForDawPlayMessage = "gmSetMidiFileForDawPlay";

    // Without a plug-in model (players on their own in tests) the generator has no
    // variables, sound names or hooks; everything else needs the model.
    explicit GeneratorModel (PluginModel* model);
    ~GeneratorModel() override;

    //==============================================================================
    // Lifetime and hooks
    void init (bool onlyResetSettings);
    void actionListenerCallback (const juce::String& message) override;
    void newTickHasHappened (juce::int64, juce::int64, bool, juce::MidiBuffer*, double, int,
                             juce::Array<juce::MidiMessage>&) override {}
    void loopRestartHasHappened() override {}

    //==============================================================================
    // State: the "Generator" element and its restore
    std::unique_ptr<juce::XmlElement> createStateXml() const;
    void setModelFromXml (const juce::XmlElement& xml);

    //==============================================================================
    // Settings and pages
    void setCurrentPageIndex (int pageIndex);
    void setSoundName (const juce::String& newSoundName);
    void setSwingType (int newSwingType);
    void setHashCodeForChordsAndScale (int value);
    void setActivePackage (const juce::String& packageName);
    // Every preset not generated, every one but the active one not showing.
    void invalidateRenders();
    // The sound a preview plays; empty when there is none.
    juce::String getEffectiveSoundName() const;
    // The latest event time over the transformed progression's tracks, in whole ticks.
    int getChordProgressionEnd() const;
    void sendMessageIfEnabled (const juce::String& message);

    //==============================================================================
    // Preview playback
    void setActivePatchModel (PatchModel* patch, bool play);
    void setMidiFileForDawPlay (juce::MidiFile file, int loopLength, const juce::String& soundName, float gain);
    void cleanUpPlayback();

    //==============================================================================
    // Offline render of one preset over a chord progression (message thread).
    void generateMidiDataForPatch (PatchModel* patch, juce::MidiFile chordFile, juce::MidiMessageSequence chords);

    //==============================================================================
    // Tags (the key of the first cluster whose list holds tag + ","; empty when none)
    juce::String getTagClusterKeyForTag (const juce::String& tag) const;

    //==============================================================================
    // Members
    ChordProgressionModel chordProgressionModel;
    juce::OwnedArray<PatchModel> patchModels;
    std::unique_ptr<GeneratorMidiPlayer> generatorMidiPlayer;
    DawSyncedMidiFilePlayer dawSyncedMidiFilePlayer;
    PatchModel* activePatchModel = nullptr;
    bool exportToSubfolders = true;
    bool messagesEnabled = true;
    int currentPageIndex = 0;
    std::atomic<double> bpm { 120.0 };   // also the tile preview's tempo on the audio thread
    double swing = 0.5;
    juce::String soundName { automaticSound };
    double speedModificator = 1.0;
    int externalInputChoice = 0;
    int velocityInputChoice = 0;
    int swingType = 16;
    int octaveShift = 0;
    ScaleModel scaleModel;
    int hashCodeForChordsAndScale = 0;
    juce::String activePackageName { generalCollection };
    PluginModel* pluginModel = nullptr;
    bool renderTaskRunning = false;
    juce::String searchString;
    juce::StringArray allTags;
    juce::StringArray selectedTags;
    juce::HashMap<juce::String, juce::StringArray> selectedTagsPerCluster { 101 };
    juce::StringPairArray tagClusters { true };    // keys compared ignoring case
    juce::HashMap<juce::String, juce::String> soundNameMap { 101 };
    juce::StringArray soundNames;

private:
    juce::String getVariable (const juce::String& name) const;
    void readSoundNames();
    void applyAutomaticSounds();
    void restoreGeneral (const juce::XmlElement& general, int& pageToShow);
    void restoreChordProgression (const juce::XmlElement& element);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorModel)
};
