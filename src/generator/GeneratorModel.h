#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "chords/ChordProgressionModel.h"
#include "core/ClockTickManager.h"
#include "generator/DawSyncedMidiFilePlayer.h"
#include "generator/GeneratorMidiPlayer.h"
#include "generator/GeneratorOwner.h"
#include "generator/PackageBrowserModel.h"
#include "generator/CancellationToken.h"
#include "generator/PatchModel.h"
#include "generator/PatternCollections.h"
#include "generator/PositionStringPair.h"
#include "generator/RenderResult.h"
#include "generator/RenderSettings.h"
#include "tools/FolderWatcher.h"
#include "tools/UserInteraction.h"
#include "harmony/ScaleModel.h"

class RenderModel;
class RenderOwner;
class RenderContext;
class RenderExecutor;

// The preset generator of build flavour "2": its settings, its chord progression, its
// presets and the two preview players. Message thread, except the clock hooks and the
// players' audio-thread side.
//
// Every "gm" message goes out only while messagesEnabled is set (cleared during a restore).
class GeneratorModel : public ChordProgressionOwner,
                       public juce::ActionBroadcaster,
                       public juce::ActionListener,
                       public ClockTickSubscriber,
                       public FolderWatcher::Listener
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
    static constexpr const char* filterPatchesMessage = "gmFilterPatches";
    static constexpr const char* setSearchStringMessage = "gmSetSearchString";
    static constexpr const char* clearSelectedTagsMessage = "gmClearSelectedTags";
    static constexpr const char* activePatchModelChangedMessage = "gmActivePatchModelChanged";
    static constexpr const char* setMidiFileForDawPlayMessage = "gmSetMidiFileForDawPlay";
    // Render settings the side panels change.
    static constexpr const char* octShiftChangeMessage = "gmOctShiftChange";
    static constexpr const char* swingChangeMessage = "gmSwingChange";
    static constexpr const char* speedModificatorChangeMessage = "gmSpeedModificatorChange";
    static constexpr const char* externalInputChoiceChangeMessage = "gmExternalInputChoiceChange";
    static constexpr const char* velocityChoiceChangeMessage = "gmVelocityChoiceChange";
    // The search panel's reset asks the preset page to show the active package.
    static constexpr const char* requestScrollSidebarMessage = "gmRequestScrollSidebarToActivePackageIfVisible";
    // A render run has ended (views wait for this instead of polling renderTaskRunning).
    static constexpr const char* renderTaskFinishedMessage = "gmRenderTaskFinished";
    // Around a reload of the library: the tiles go before the presets do, and come back after.
    static constexpr const char* clearListMessage = "gmClearList";
    static constexpr const char* recreateListMessage = "gmRecreateList";
    // The editor became visible: the preset page scrolls to the active preset.
    static constexpr const char* scrollToCurrentPatchMessage = "gmScrollToCurrentPatchIfPossible";
    // From the package side list: the coming change of the active package scrolls nothing.
    static constexpr const char* suppressSidebarScrollOnceMessage = "gmSuppressSidebarScrollOnce";

    // owner: the plug-in instance; without one the generator has no variables, sound
    // names or hooks. renderModel: the instance's model as renders see it (presets are
    // made for it); without one nothing renders.
    GeneratorModel (GeneratorOwner* owner, RenderModel* renderModel);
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
    void setHashCodeForChordsAndScale (int value) override;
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
    void setMidiFileForDawPlay (juce::MidiFile file, int loopLength, const juce::String& soundName, float gain) override;
    void cleanUpPlayback();

    //==============================================================================
    // Offline render of one preset over a chord progression, at once on the message
    // thread (in the generator's own render context), result applied to the preset.
    void generateMidiDataForPatch (PatchModel* patch, juce::MidiFile chordFile, juce::MidiMessageSequence chords);
    // The render inputs of a run: the generator's settings and chord progression now.
    RenderSettings makeRenderSettings() const;
    // Stores a render's result in the preset and marks it generated (message thread).
    void applyRenderResult (PatchModel& patch, RenderResult& result);
    // The notes the pages of a preset receive (see ChordInputTransformation).
    juce::MidiMessageSequence transformSeqInput (juce::MidiMessageSequence sequence,
                                                 juce::Array<PositionStringPair> inputModes, int totalTicks) const;
    // The message thread's render context, made on first use.
    RenderContext& getRenderContext();
    // Renders the preset at once in that context (message thread); the result is not applied.
    RenderResult renderNow (PatchModel& patch, const RenderSettings& settings);
    // The built-in chord page rendered at once over chords, which adds a bass below each.
    juce::MidiMessageSequence renderDedicatedBass (const juce::MidiFile& chordFile,
                                                   const juce::MidiMessageSequence& chords) override;

    //==============================================================================
    // Render runs (message thread): at once, debounced in the background, or as an export
    // under a progress window. A run renders the presets that are available and showing
    // (all: every available one) and not generated.
    void generatePatchesOutput (bool async, bool background, bool all, const juce::String& exportFolder);
    // One run on the calling thread over the presets selected as above; cancel stops it
    // before the next preset. progress may be null. Returns the number of presets rendered.
    int generatePatchesOutputTask (bool all, UserInteraction::ProgressReporter* progress,
                                   const juce::String& exportFolder, const CancellationToken& cancel);
    // Asks for a folder (empty folder) and exports every available preset there.
    void exportAllPatchesToDirectory (const juce::String& folder);

    // Runs f on the message thread once no render run is in progress: at once when none
    // is, else after the running one has ended (views wait for renders this way, never by
    // sleeping). Functions run in the order given; one given while a later run is in
    // progress waits for that run too. Functions still waiting when the generator goes are
    // dropped. Message thread only.
    void callWhenIdle (std::function<void()> f);
    // The render executor's word that a run has ended.
    void renderRunEnded();
    // Puts the collection data text of the library on the clipboard.
    void copyCalculatedPatchesDataToClipboard();

    //==============================================================================
    // Unique preset names: nameBase, or nameBase + " 002", " 003" ... for later presets.
    juce::String makeUniqueName (const juce::String& nameBase);
    void resetNameCounts();

    //==============================================================================
    // The preset library: the presets of the preset folder and of the embedded collection
    // text. A reload stops every render first.
    void loadFullListOfPatches();
    // Loads from the given collection text instead of the embedded one.
    void loadFullListOfPatches (const juce::String& collectionText);
    // The embedded collection text ("extraData" + product + "_txt"), Latin-1 up to a zero byte.
    juce::String getEmbeddedCollectionText() const;
    // The distinct name bases of the listed presets, in list order.
    juce::StringArray getBasicPatchNames (bool onlyAvailable, const juce::String& packageName) const;
    // Appends a preset made from the collection text, or deletes it when it is to be skipped.
    void addPatchFromCollection (std::unique_ptr<PatchModel> patch, bool skip);

    //==============================================================================
    // Tags
    void prepareTags();
    // The key of the first cluster whose list holds tag + ","; empty when none.
    juce::String getTagClusterKeyForTag (const juce::String& tag) const;
    juce::Colour getTagColour (const juce::String& tag) const;
    juce::Colour getTagTextColour (const juce::String& tag) const;
    // Adds the words that describe the preset's pages to its tags (developer tag run).
    void addAutomaticPatternTags (PatchModel& patch);

    //==============================================================================
    // Filtering and search
    void filterPatches();
    void setSearchString (const juce::String& newSearchString);
    void selectTag (const juce::String& tag, bool select);
    void clearSelectedTags();
    juce::Array<PatchModel*> getAvailablePatchModels() const;

    //==============================================================================
    // Packages: the list from the cover files and the preset folder, then descriptions.
    void buildPackageList();
    void updatePackageDescriptions();

    //==============================================================================
    // Favourites: a change in the favourites folder re-checks the presets' marks, once for
    // a burst of changes, favouritesRecheckDelayMs after its first one.
    static constexpr int favouritesRecheckDelayMs = 250;
    void folderChanged (const juce::File& folder) override;
    void fileChanged (const juce::File& file, FolderWatcher::FileSystemEvent kind) override;
    juce::File getFavouritesFolder() const;
    // Re-checks the marker file of every preset whose favourite state is known; only the
    // presets whose state changed send "pmFavoriteChanged". Returns how many changed.
    int recheckFavourites();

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

    // The chord progression model's view of these members.
    bool areMessagesEnabled() const noexcept override { return messagesEnabled; }
    ScaleModel& getScaleModel() noexcept override { return scaleModel; }
    const ScaleModel& getScaleModel() const noexcept override { return scaleModel; }
    double getBpm() const noexcept override { return bpm.load(); }
    // ... and of the owner (without one: no identity, variables or windows).
    bool isAlverineIdentity() const noexcept override { return owner != nullptr && owner->isAlverineIdentity(); }
    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue = {}) const override;
    void storeSetting (const juce::String& name, const juce::String& value) override;
    juce::Component* getDialogParent() const noexcept override { return owner != nullptr ? owner->getDialogParent() : nullptr; }
    juce::Component* getMainContentComponent() const noexcept override { return owner != nullptr ? owner->getMainContentComponent() : nullptr; }

    juce::String activePackageName { generalCollection };
    GeneratorOwner* owner = nullptr;
    // The instance's model as renders see it; presets are made for it (null: nothing renders).
    RenderModel* renderModel = nullptr;
    std::atomic<bool> renderTaskRunning { false };
    // Bumped whenever renders become stale; results of an older generation are dropped.
    std::atomic<int> renderGeneration { 0 };
    std::shared_ptr<const PatternCollections> patternCollections { std::make_shared<PatternCollections>() };
    std::shared_ptr<const juce::StringPairArray> developerMap { std::make_shared<juce::StringPairArray>() };
    std::map<juce::String, int> nameCounts;
    std::map<juce::String, int> renderCountsByName;
    std::unique_ptr<RenderContext> renderContext;     // the message thread's
    std::unique_ptr<RenderExecutor> renderExecutor;
    juce::String searchString;
    juce::StringArray allTags;
    juce::StringArray selectedTags;
    juce::HashMap<juce::String, juce::StringArray> selectedTagsPerCluster { 101 };
    juce::StringPairArray tagClusters { true };    // keys compared ignoring case
    juce::StringArray availableTags;
    juce::HashMap<juce::String, juce::Colour> tagColours { 101 };
    juce::HashMap<juce::String, juce::Colour> tagTextColours { 101 };
    juce::StringArray packagesWithoutAvailablePresets;
    juce::HashMap<juce::String, juce::StringArray> collections { 101 };
    juce::HashMap<juce::String, juce::String> collectionStringLines { 101 };
    juce::HashMap<juce::String, juce::StringArray> tagsForName { 101 };
    std::unique_ptr<PackageBrowserModel> packageBrowserModel;
    FolderWatcher favouritesWatcher;
    juce::File favouritesFolder;   // the watched one, fixed at construction
    juce::HashMap<juce::String, juce::String> soundNameMap { 101 };
    juce::StringArray soundNames;

private:
    juce::String getVariable (const juce::String& name) const;
    void readSoundNames();
    void applyAutomaticSounds();
    void publishCollections();
    // The preset folder "loadPatchesInTvlDirectory" names; juce::File() when none is set
    // or it does not exist.
    juce::File getExtraPresetFolder() const;
    void restoreGeneral (const juce::XmlElement& general, int& pageToShow);
    void restoreChordProgression (const juce::XmlElement& element);
    void startFavouritesWatch();
    void stopFavouritesWatch();

    std::vector<std::function<void()>> idleCallbacks;
    std::shared_ptr<bool> idleAlive { std::make_shared<bool> (true) };

    bool favouritesRecheckPending = false;
    std::shared_ptr<bool> favouritesAlive { std::make_shared<bool> (true) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneratorModel)
};
