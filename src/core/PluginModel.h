#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

#include "tools/BuildConfig.h"
#include "core/ClockBlockHook.h"
#include "core/HeldInputNotes.h"
#include "core/EditorHooks.h"
#include "core/ModelMessages.h"
#include "core/PageCount.h"
#include "core/PluginSettings.h"
#include "core/PluginStateXml.h"
#include "core/ProductVariables.h"
#include "core/RenderCaches.h"
#include "core/RenderContextOrigin.h"
#include "core/SettingsHelper.h"
#include "core/StateRestoreQuiet.h"
#include "core/TickClock.h"
#include "storage/StorageOwner.h"
#include "tools/UserInteraction.h"

class PageModel;
class PatternModel;
class Sequencer;
class SequencerPool;
class InputTransformer;
class SynthAudioSource;
class CcTickManager;
class LoadSave;
class VersionManager;
class TagBrowserDataModel;
class MidiFileRecorder;
class MidiConverterModel;
class MidiConverterOwner;
class SubProject;
class SubProjectOwner;
class GeneratorModel;
class GeneratorOwner;
class PatchModel;
class TvlUpdatesAndMessages;
struct ChordChangeInfo;
class CancellationToken;
class RenderModel;
class RenderOwner;

// Key of the sounding-note maps.
struct ChannelNotePair
{
    int channel = 1; // 1 to 16
    int note = 0;    // 0 to 127

    bool operator== (const ChannelNotePair& o) const noexcept { return channel == o.channel && note == o.note; }
    bool operator!= (const ChannelNotePair& o) const noexcept { return ! operator== (o); }
};

// One message made by a sequencer, with the sequencer and pattern that made it.
// The message's time stamp holds the lead in ticks (only the recorder uses it).
struct MidiMessageOwner
{
    Sequencer* owner = nullptr;
    int patternId = 0;
    juce::MidiMessage message;
};

// The model of one plug-in instance.
//
// Threads: the audio thread runs processBlock and the helpers it calls. The message
// thread edits pages, patterns and held notes; it does so inside getCallbackLock(),
// which the host's wrapper holds around every block, so an edit never lands in the
// middle of a block. Messages sent from the audio thread go through postMessage,
// which neither locks nor allocates.
class PluginModel final : public StorageOwner,
                          public juce::ActionBroadcaster,
                          public juce::ActionListener,
                          public juce::Timer,
                          public ClockBlockHook
{
public:
    // callbackLock: the processor's callback lock; null gives the model a lock of its own.
    explicit PluginModel (const BuildConfig& config = BuildConfig::current(),
                          const juce::CriticalSection* callbackLock = nullptr);
    ~PluginModel() override;

    // Every instance has this many pages, numbered from 0.
    static constexpr int numberOfPages = numberOfPluginPages;

    // A quiet model for offline renders on a worker thread (see RenderContext): its own
    // pages, pattern registry, sequencers, recorder and input transformation, the owner's
    // identity, variables, host type and developer mode; no synthesiser, sub-models,
    // settings, timers or messages.
    struct RenderContextTag {};
    PluginModel (RenderContextTag, const PluginModel& owner);
    PluginModel (RenderContextTag, const RenderContextOrigin& origin);
    // What a render context copies from this model (taken on the message thread).
    RenderContextOrigin renderContextOrigin() const;
    // isRenderContext (ModelOwner) is set for a render context.
    // What a render context's renders keep on it and lend it.
    RenderCaches renderCaches;
    // This model as the generator's renders see it: the model they play pages through,
    // and the owner they take render contexts from.
    RenderModel& getRenderModel() noexcept;
    RenderOwner& getRenderOwner() noexcept;
    // A quiet model made from origin, as a render context uses it (any thread).
    static std::unique_ptr<RenderModel> makeRenderModel (const RenderContextOrigin& origin);
    // The model behind a render model that a plug-in model made.
    static PluginModel& of (RenderModel& renderModel) noexcept;

    //==============================================================================
    // Identity
    const BuildConfig buildConfig;
    bool isFlavour (const char* f) const { return buildConfig.isFlavour (f); }
    const juce::String& productIdentity() const override { return buildConfig.productIdentity; }
    const BuildConfig& getBuildConfig() const noexcept override { return buildConfig; }
    static juce::String productCodeFor (const juce::String& identity);

    //==============================================================================
    // Threading
    const juce::CriticalSection& getCallbackLock() const noexcept override { return *callbackLock; }

    // Sends a message to this model's listeners from any thread. On the message thread
    // it is sent at once; elsewhere it is queued without locking or allocating and sent
    // by the model's message pump.
    void postMessage (ModelMessage message);
    // The same for any other broadcaster that lives as long as this model (pages, patterns).
    void postMessage (juce::ActionBroadcaster& target, ModelMessage message) override;
    // Delivers queued messages now (the pump does this on its timer; tests call it).
    void deliverQueuedMessages();

    // Milliseconds of the high-resolution clock; replaceable so tests can drive time.
    double nowMs() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }
    std::function<double()> clock;

    //==============================================================================
    // Block processing and the tick clock
    juce::MidiBuffer& processBlock (int numSamples, juce::MidiBuffer& midi, juce::AudioBuffer<float>* audio,
                                    PatchModel* preset = nullptr,
                                    juce::Array<ChordChangeInfo*>* chordChanges = nullptr);
    void prepare (double newSampleRate, int samplesPerBlock);
    // Room for a block's output: what the page player writes (BlockMidiRoom) and the host's
    // events that pass through.
    static int outputBytesPerBlock (int samplesPerBlock, double sampleRate) noexcept;
    // Flavour "2", audio thread, called by the generator clock in every block: an
    // all-notes-off (controller 123) in the input stops the tile preview; then the tile
    // preview advances once per tick of the generator's tempo, its messages going to the
    // output at the tick's sample and to the preview synthesiser.
    void processBlockOutput (ClockTickManager& clock, int numSamples, const juce::MidiBuffer& input,
                             juce::MidiBuffer& output) override;
    // True on the thread that is inside this model's processBlock (the audio thread, or a
    // render thread): work that must not run there (page generation) is handed to the
    // message thread.
    bool isInsideBlockProcessing() const noexcept;
    // The host's position for the next block (none: the host gave none).
    void updateTimingFromHost (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position);
    // Tempo in use (the generator's bpm while a generator exists, else 120), samples per
    // tick, samples per generator tick and quarter notes per sample.
    void recomputeTimingValues();
    void resetClock();
    void hostStopsPlaying();
    void nonHostStopsPlaying();
    void timerCallback() override;
    void removeAllInputNotesFromRunningSequencers (bool clearHeldNotes);
    void cleanUpPreviousNotesInTransformers();
    void hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
    void addSequencer (Sequencer* sequencer);
    void removeNoteFromPlayingNotes (int channel, int note);

    //==============================================================================
    // Messages the model broadcasts to its views
    static constexpr const char* pageChangeMessage = "pageChange";
    static constexpr const char* mainScreenPageChangeMessage = "mainScreenPageChange";
    static constexpr const char* scrollSequencerPageToTopMessage = "scrollSequencerPageToTop";
    static constexpr const char* repaintEverythingMessage = "repaintEverything";
    // Sent through the model by the editor's frame each time it has been laid out.
    static constexpr const char* calledByFullscreenPaintMessage = "calledByFullscreenPaint";
    static constexpr const char* internalChangeNumberChangeMessage = "internalChangeNumberChange";
    static constexpr const char* pastePageIsPossibleMessage = "pastePageIsPossibleNow";
    static constexpr const char* pastePatternIsPossibleMessage = "pastePatternIsPossibleNow";
    // The preset database's selection message: the model loads the selected preset.
    static constexpr const char* newPresetSelectedMessage = "newPresetSelected";

    // A page of the maker's web site: its address followed by path.
    static juce::String makerSiteUrl (const juce::String& path);

    // The product variable with the news server's address (ending in "/ud/"); without it the
    // maker's placeholder address.
    static constexpr const char* newsBaseAddressVariable = "newsBaseAddress";

    //==============================================================================
    // Pages, patterns and host notification
    void setCurrentPageNumber (int page, bool force);
    // Switches the main screen (0 pages, 1 presets, 2 settings). The first visit of the
    // presets page then scans the preset database under a progress window.
    void setMainScreenPage (int page);
    // Counts a change and tells the processor, which tells the host; nothing while quiet
    // (the first hostQuietPeriodMs, a restore of the host's state).
    void informHostAboutChanges() override;
    // Takes the counter from a restore (silently: the processor gives the host the restored
    // counter itself) or from the host's parameter.
    void setInternalChangeNumber (int n);
    PatternModel* getPatternModelForId (int id) const override;
    // Registers a new pattern (the registry owns it from now on) and returns its id.
    int registerPattern (PatternModel* pattern) override;
    // Deletes the registered patterns with these ids (a page that goes takes its patterns
    // along); ids are never handed out again.
    void unregisterPatterns (const juce::Array<int>& ids) override;
    InputTransformer* getOwnerInputTransformer() const noexcept override { return inputTransformer.get(); }
    // Patterns are copied through the pattern XML of loadSave (none in a bare model).
    bool canCopyPatternContent() const noexcept override { return loadSave != nullptr; }
    void copyPatternContent (PatternModel& source, int sourceSlot, PatternModel& target) override;
    // Takes the callback lock.
    void releasePlayback (PlaybackRelease::Kind kind) override;

    // The plug-in model that owns a page, pattern or step (null for null). Every owner is one.
    static PluginModel* of (ModelOwner* owner) noexcept { return static_cast<PluginModel*> (owner); }
    PageModel* getCurrentPage() const override { return pages[currentPageNumber]; }
    // Called after the factory content was unpacked: picks up the sounds it brought.
    void factoryContentWasInstalled();
    // Loads a page file (a path, or a name relative to the presets folder) into the current page.
    bool loadPageFromFilename (const juce::String& fileName);

    //==============================================================================
    // Page and pattern commands (message thread). Pages and patterns travel as XML
    // document texts in the three copy texts; files are chosen through UserInteraction.
    // A page or pattern file that is refused leaves the page or pattern as it was, tells
    // the user why and does not mark the project as changed.
    void copyPage (PageModel* page, int index, bool internal);   // index -1: the current page number
    void pasteToPage (PageModel* page, bool internal);
    void loadPage (PageModel* page, int index);                   // ".pge" files, or ".tvl" data strings
    void savePage (PageModel* page, int index);
    void copyPattern (PatternModel* pattern);
    void pasteToPattern (PatternModel* pattern);
    void savePattern (PatternModel* pattern);
    void loadPattern (PatternModel* pattern);
    // Points the converter at pattern, writes its conversion there and shows the dialog;
    // does nothing while no editor frame has set editorHooks.showMidiConverterDialog.
    void showMidiConverterComponent (PatternModel* pattern);
    // Reads the page file into page, keeping the page's settings; true when it was read.
    bool loadPageFromFilename (PageModel* page, const juce::String& path);

    // The dialog of the last load or save command; a new command closes it.
    std::shared_ptr<class FileChooserHandle> fileChooser;
    // End of the page and pattern commands

    //==============================================================================
    // Editor hooks (message thread)

    // What the open editor lends the model; empty while none is open.
    EditorHooks editorHooks;

    // The editor's size before UI scaling, at the origin: the sub-project's wish (-1 gives
    // 1100 wide or 660 high), else "uiWidth" x "uiHeight" when both are above 10, else
    // 1100 x 660.
    juce::Rectangle<int> getEditorBaseSize() const;
    // Sizes the editor for a UI scale factor and, unless onlyApply, keeps the factor in the
    // settings. Does nothing while no editor exists.
    void setUiScaling (double scale, bool onlyApply);
    // What follows each layout of the editor: the generator's refresh, the sub-project's
    // boarding instructions (once per instance) and, after a first start, the onboarding
    // dialog, which is shown without waiting for it.
    void theUiOpensAndIsVisibleNow();
    // Called by the editor's frame from its resized: sends calledByFullscreenPaintMessage,
    // which the main screen answers with theUiOpensAndIsVisibleNow.
    void fullScreenWasLaidOut();
    // The example chord progression of the onboarding dialog: the plain file name in the
    // variable "demoFileName" inside data/chord progressions; juce::File() for any other name.
    juce::File getExampleChordsFile() const;
    // Loads a chord-progression data string into the generator; empty until the generator
    // can load one. Called when the user starts with the example chords.
    std::function<void (const juce::String&)> loadChordProgressionIntoGenerator;

    // Called by the processor for each editor it creates. While firstOpenWorkDue is set,
    // the factory content and, in flavour "0", the preset database are brought up to date
    // from the message loop once the editor is open, under progress windows; an editor
    // that closes before that leaves the work to the next one.
    void scheduleFirstOpenWork();
    bool firstOpenWorkDue = false;
    // Time after createEditor before that work starts: the host shows the editor first (in a
    // VST3 host the work waits until it has).
    static constexpr int firstOpenDelayMs = 100;
    // Scans the preset database under a progress window (a request while one runs scans
    // again after it), then sends the database's rescanPackageBrowserMessage.
    void scanPresetDatabase();
    // The work under a progress window that runs now; deleting a handle stops its work.
    std::unique_ptr<UserInteraction::TaskHandle> firstOpenTask, presetScanTask;

    // Scans the preset database on a worker thread under a progress window (the product's
    // name and ": Updating preset database..."), swaps the result in on the message thread,
    // sets the database's wasScannedInThisInstance and then calls onFinished (null allowed).
    // A request while a scan runs is served by one more scan after it, and its onFinished
    // waits for that one.
    void runPresetScanTask (std::function<void()> onFinished = {});

    //==============================================================================
    // Product variables
    void loadVariables();
    juce::String getStringVariable (const juce::String& name, const juce::String& defaultValue = {}) const { return variables.getString (name, defaultValue); }
    int getIntVariable (const juce::String& name, int defaultValue = 0) const { return variables.getInt (name, defaultValue); }
    double getDoubleVariable (const juce::String& name, double defaultValue = 0.0) const { return variables.getDouble (name, defaultValue); }
    juce::Colour getColourVariable (const juce::String& name, const juce::String& defaultColour = "#FF000000") const { return variables.getColour (name, defaultColour); }
    ProductVariables variables;

    //==============================================================================
    void actionListenerCallback (const juce::String& message) override;

    //==============================================================================
    // Fields (names as the rest of the system uses them)
    bool isOvidaneIdentity = false;
    bool isAlverineIdentity = false;
    bool isOvidaneOrAlverine = false;
    bool showOnboardingWhenUiOpens = false;
    juce::Component* getDialogParent() const noexcept override { return editorHooks.editor; }

    std::unique_ptr<InputTransformer> inputTransformer;
    std::unique_ptr<LoadSave> loadSave;
    LoadSave* getLoadSave() const noexcept override { return loadSave.get(); }
    // The sub-project's part of each page; null without a sub-project.
    PageXmlPart* getPageXmlPart() const noexcept override;
    // The state the host stores, and the settings file of the product.
    PluginStateXml stateXml { *this };
    PluginSettings settings { *this };
    std::unique_ptr<TagBrowserDataModel> tagBrowserDataModel;
    std::unique_ptr<MidiFileRecorder> midiFileRecorder;
    std::unique_ptr<VersionManager> versionManager;
    std::unique_ptr<SubProject> subProject;
    // What the sub-project sees of this model (made on first use; message thread).
    SubProjectOwner* getSubProjectOwner();
    std::unique_ptr<GeneratorModel> generatorModel;
    // What the generator sees of this model (made on first use; message thread).
    GeneratorOwner& getGeneratorOwner();
    std::unique_ptr<MidiConverterModel> midiConverterModel;
    std::unique_ptr<SynthAudioSource> synthAudioSource;
    int hostType = 0;
    bool hostIsLogic = false;
    std::unique_ptr<CcTickManager> ccTickManager;
    std::unique_ptr<TvlUpdatesAndMessages> updatesAndMessages;

    bool devMode = false;
    bool pageSwitchingEnabled = true;
    bool uiHasBeenOpened = false;
    bool settingsFolderNotWritable = false;
    juce::String settingsFolderErrorText;
    // Written by the audio thread too (page switch by note), read by the message thread.
    std::atomic<int> internalChangeNumber { 0 };
    int nextPatternId = 0;
    std::atomic<int> currentPageNumber { 0 };
    int mainScreenPage = 0;
    std::atomic<bool> offlineRendering { false };
    std::atomic<bool> abortOfflineRender { false };
    bool editorCreatedOnce = false;
    bool isVst3Wrapper = false;
    bool isAudioUnitWrapper = false;
    juce::String pageCopyString, pageBackupString, patternCopyString;

    std::unordered_map<int, std::unique_ptr<PatternModel>> patternRegistry;
    // Running sequencers in creation order; they come from the pool and go back to it.
    // The minimum size keeps the array from giving back its storage on the audio thread.
    static constexpr int maxSequencers = 256;
    juce::Array<Sequencer*, juce::DummyCriticalSection, maxSequencers> sequencers;
    std::unique_ptr<SequencerPool> sequencerPool;
    juce::OwnedArray<PageModel> pages;

    //==============================================================================
    // The held input notes and the sequencers they started.
    HeldInputNotes heldNotes;

    //==============================================================================
    // Sounding output notes and note-ons deferred by one tick, by (channel, note).
    struct SoundingNote
    {
        bool sounding = false;
        MidiMessageOwner owner;
    };
    std::array<SoundingNote, 16 * 128> soundingNotes {};
    std::array<int, 16 * 128> deferredNoteOns {}; // velocity, or -1 when none
    juce::Array<int> deferredNoteOnKeys;
    // Notes ended where a loop's pass started: until the pass's first tick, a sequencer's
    // note-off for one of them is stale, and a note-on there is no note struck again.
    std::bitset<16 * 128> endedAtPassStart;
    // The held input the current loop pass (or run) started with: taken at its first tick,
    // with the input that joins that tick, and where a host resumes a pass. Where a host
    // runs past the loop's end, a chord held at the wrap that differs from it is not the
    // next pass's first, which that host sends only where it resumes: it waits for that input.
    struct PassStartInput
    {
        std::array<juce::uint64, 2> held {};
        juce::int64 tick = -1;
        bool open = true;
        bool heldWaits = false;
    };
    PassStartInput passStart;
    static int keyIndex (const ChannelNotePair& k) noexcept { return (juce::jlimit (1, 16, k.channel) - 1) * 128 + (k.note & 0x7f); }
    bool isSounding (const ChannelNotePair& k) const noexcept { return soundingNotes[(size_t) keyIndex (k)].sounding; }

    //==============================================================================
    // Tick clock
    TickClock tickClock;
    // The host's position for the next block, as the processor read it.
    juce::Optional<juce::AudioPlayHead::PositionInfo> hostCall;
    double lastInputNoteEventMs = 0.0;
    double constructionTimeMs = 0.0;
    std::atomic<bool> hostNotificationArmed { false };
    // How long after construction the host hears of no change (a project's restore).
    static constexpr double hostQuietPeriodMs = 10500.0;
    // What a restore of the host's state changes counts as no change (PluginStateXml
    // marks its restores).
    StateRestoreQuiet restoreQuiet { [this] { deliverQueuedMessages(); } };

    static juce::AudioPlayHead::CurrentPositionInfo defaultHostPosition();

    // Messages made by the sequencers during one tick (reused; never shrinks).
    juce::Array<MidiMessageOwner> tickMessages;

    // The tile preview's clock: samples from the block start to its next tick, and the
    // messages of one tick (reserved when the generator is made).
    double nextGeneratorTickSample = 0.0;
    juce::Array<juce::MidiMessage> generatorTickMessages;

private:
    // The tick's sequencers, written at pos; the last of an offline render ends every note.
    void processTick (int pos, juce::int64 tick, bool lastOfRender, juce::MidiBuffer& out, PatchModel* preset, bool& aborted);
    // The input events of one position: page switches, input note-offs and note-ons. True when
    // one changed what the sequencers play; `restarted` when a free-running run starts here.
    bool takeInput (juce::MidiBufferIterator groupBegin, juce::MidiBufferIterator groupEnd, bool atResume, bool hostPlays,
                    bool& restarted);
    void startSequencersForPendingNotes (juce::int64 tick);
    // Input that came within the host's rounding after the tick of a host run: starts its
    // sequencers from that tick, writing at pos.
    void joinTickLate (int pos, juce::int64 tick, juce::MidiBuffer& out);
    Sequencer* unstoppedContinuousSequencer() const noexcept;
    // Finished sequencers put their note-offs into tickMessages and go back to the pool.
    void endFinishedSequencers();
    void writeTickMessages (int pos, juce::MidiBuffer& out);
    void clockReset();
    // The ticks start again: the sequencers' and the join window's part of it.
    void ticksRestarted();
    // A looping host's position passed the end of its loop: what follows is the next pass,
    // and it starts as the first did: what still sounds of the last pass ends there, at pos,
    // before the pass's first tick.
    void loopWrapped (int pos, juce::MidiBuffer& out, bool heldIsNotThePassesFirst);
    // Every output note that sounds ends now, written at pos; a note-on still deferred is
    // dropped, as its note-off has reached the host already.
    void endSoundingNotes (int pos, juce::MidiBuffer& out);
    // The note-off of output key idx (channel and note), written at pos into out unless its
    // note-on was still deferred, and given to the preview and the recorder.
    void writeNoteOff (int idx, int pos, bool offline, double timeStamp, double lead, juce::MidiBuffer& out);
    // The host's position jumped while playing: what sounds ends at once, into out.
    void jumped (juce::MidiBuffer& out);
    // Sequencers that have finished end their notes now, written at pos.
    void endSequencersNow (int pos, juce::MidiBuffer& out);
    // The state the block processing uses, allocated before any block runs.
    void preallocateBlockState();
    void checkSettingsFolderIsWritable();
    void setUpNewsService();
    void startFirstOpenWork();
    void updatePresetDatabaseAfterFirstOpen (bool contentWasDue);
    void presetScanTaskEnded();
    // Tells the user when the scan that ended last could not list every folder.
    void reportUnfinishedPresetScan();
    void presetDatabaseWasScanned();
    void showOnboardingDialog();

    bool firstOpenWorkScheduled = false;
    bool presetRescanRequested = false;
    bool presetScanAnnounced = false;
    std::vector<std::function<void()>> presetScanWaiters;

    // Per-tick bookkeeping of writeTickMessages, by (channel, note) key.
    struct TickKeys
    {
        TickKeys() { noteOnIndex.fill (-1); noteOffIndex.fill (-1); retrigger.fill (false); }
        std::array<int, 16 * 128> noteOnIndex, noteOffIndex, onKeys {}, offKeys {};
        std::array<bool, 16 * 128> retrigger;
    };
    TickKeys tickKeys;
    // The pitch-bend jobs ran at the current tick (notes were held then).
    bool pitchBendsRanAtTick = false;

    juce::CriticalSection ownLock;
    const juce::CriticalSection* callbackLock;
    juce::MidiBuffer outBuffer;
    juce::MidiBuffer offlineScratch;   // takes what an offline tick would send out
    // The thread inside processBlock, null when none. Kept here rather than in a thread-local:
    // a plug-in's thread-local storage is allocated on a thread's first use of it, and a
    // host may call each block from a thread that never ran one before.
    std::atomic<juce::Thread::ThreadID> blockThread { nullptr };

    class MessagePump;
    std::unique_ptr<MessagePump> messagePump;
    // The sides of this model that the subsystems see, each in a PluginModel<Name>Side.cpp
    // (a core source may include a subsystem's interface, a core header may not). Made
    // when first asked for, on the message thread.
    // The render side is both the RenderModel and the RenderOwner.
    class RenderSide;
    std::unique_ptr<RenderModel> renderSide;
    class GeneratorSide;
    std::unique_ptr<GeneratorOwner> generatorSide;
    class SubProjectSide;
    std::unique_ptr<SubProjectOwner> subProjectSide;
    ModelMessageQueue messageQueue;

    // Made by the model's constructor (step 15).
    class ConverterSide;
    std::unique_ptr<MidiConverterOwner> converterSide;
    void makeMidiConverter();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginModel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginModel)
};
