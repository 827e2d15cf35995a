#include "core/PluginModel.h"
#include "core/CcTickManager.h"
#include "core/ClockTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PageHeaderView.h"
#include "core/Sequencer.h"
#include "core/SequencerPool.h"
#include "core/ThemedLook.h"
#include "converter/MidiConverterModel.h"
#include "generator/CancellationToken.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "harmony/InputTransformer.h"
#include "library/TagBrowserDataModel.h"
#include "library/TvlUpdatesAndMessages.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "storage/VersionManager.h"
#include "subprojects/SubProject.h"
#include "tools/SafePaths.h"
#include "tools/StringTools.h"
#include "tools/Tools.h"
#include "tools/UserInteraction.h"
#include "BinaryData.h"

#include <bitset>
#include <optional>
#include <vector>
#include <sched.h>

static_assert (PluginModel::maxSequencers == SequencerPool::capacity, "one slot per pooled sequencer");

namespace
{
const char* const versionText = "2.6.0";
const char* const makerSiteAddress = "https://tavernel.example/";
constexpr double quietPeriodMs = 10500.0;
constexpr double freeRunningStopMs = 1500.0;

thread_local int blockProcessingDepth = 0;

struct BlockProcessingScope
{
    BlockProcessingScope() noexcept { ++blockProcessingDepth; }
    ~BlockProcessingScope() noexcept { --blockProcessingDepth; }
};

bool isNoteOn (const juce::MidiMessage& m) noexcept  { return m.isNoteOn (false); }
bool isNoteOff (const juce::MidiMessage& m) noexcept { return m.isNoteOff (true); }

int channelNibble (int channel) noexcept
{
    if (channel > 16) return 15;
    if (channel < 1)  return 0;
    return channel - 1;
}
}

juce::String PluginModel::makerSiteUrl (const juce::String& path)
{
    return makerSiteAddress + path;
}

//==============================================================================
SettingsHelper* SettingsHelper::settingsHelper = nullptr;
int SettingsHelper::listenerCounter = 0;

void SettingsHelper::updateSettingsInAllInstances()
{
    if (settingsHelper != nullptr)
        settingsHelper->sendActionMessage ("updateSettingsInAllInstances");
}

//==============================================================================
// Drains the message queue on the message thread and starts or stops the model's
// idle timer on behalf of the audio thread.
class PluginModel::MessagePump : private juce::Timer
{
public:
    explicit MessagePump (PluginModel& m) : model (m) { startTimer (10); }
    ~MessagePump() override { stopTimer(); }

    std::atomic<bool> idleTimerWanted { false };

private:
    void timerCallback() override
    {
        model.deliverQueuedMessages();

        const bool wanted = idleTimerWanted.load();
        if (wanted && ! model.isTimerRunning())
            model.startTimer (1000);
        else if (! wanted && model.isTimerRunning())
            model.stopTimer();
    }

    PluginModel& model;
};

//==============================================================================
juce::String PluginModel::productCodeFor (const juce::String& identity)
{
    static const std::pair<const char*, const char*> table[] = {
        { "Tonalyx", "tx" }, { "Embrosa", "em" }, { "Quintara", "qu" }, { "Mistrelow", "mw" },
        { "Marrowby", "mb" }, { "Sellavine", "px" }, { "Corrantel", "crl" }, { "Pexwood", "px" },
        { "Alverine", "av" }, { "Gorsedale", "gd" }, { "Tindrel", "tn" }, { "Ovidane", "ov" }
    };

    for (const auto& entry : table)
        if (identity == entry.first)
            return entry.second;

    return "tvl";
}

juce::AudioPlayHead::CurrentPositionInfo PluginModel::defaultHostPosition()
{
    juce::AudioPlayHead::CurrentPositionInfo info;
    info.resetToDefault();
    return info;
}

//==============================================================================
PluginModel::PluginModel (const BuildConfig& config, const juce::CriticalSection* lock)
    : buildConfig (config),
      callbackLock (lock != nullptr ? lock : &ownLock)
{
    // 1. identity
    isOvidaneIdentity = productIdentity() == "Ovidane";
    isAlverineIdentity = productIdentity() == "Alverine";
    isOvidaneOrAlverine = isOvidaneIdentity || isAlverineIdentity;
    inputTransformer = std::make_unique<InputTransformer>();
    synthAudioSource = std::make_unique<SynthAudioSource> (SoundFontFolders { Tools::getBaseDirectory (productIdentity(), false),
                                                                             Tools::getBaseDirectory (productIdentity(), true) });

    // 2. host and tick bookkeeping
    const juce::PluginHostType host;
    hostType = (int) host.type;
    hostIsLogic = host.isLogic() || juce::String (host.getHostDescription()).contains ("Logic");
    ccTickManager = std::make_unique<CcTickManager> (96);
    updatesAndMessages = std::make_unique<TvlUpdatesAndMessages>();

    // 3. plain state, preallocated for the audio thread
    preallocateBlockState();
    outBuffer.ensureSize (8192);

    // 4.
    if (isFlavour ("2"))
        synthAudioSource->setSoundNumber (3);

    // 5. settings relay
    if (SettingsHelper::settingsHelper == nullptr)
        SettingsHelper::settingsHelper = new SettingsHelper();
    SettingsHelper::settingsHelper->addActionListener (this);
    ++SettingsHelper::listenerCounter;

    // 6. variables and times
    loadVariables();
    constructionTimeMs = nowMs();
    lastInputNoteEventMs = constructionTimeMs - 2000.0;

    // 7. storage: folders and settings
    loadSave = std::make_unique<LoadSave> (this);
    settings.load();

    // 8.
    devMode = LoadSave::settingsDirectory().getChildFile ("devMode.txt").existsAsFile();

    // 9. factory content
    versionManager = std::make_unique<VersionManager> (LoadSave::baseDirectory(), LoadSave::settingsDirectory(),
                                                       juce::StringArray { versionText, juce::String (versionText) + "_0",
                                                                           juce::String (versionText) + "_1",
                                                                           juce::String (versionText) + "_2" },
                                                       productIdentity(), buildConfig.buildFlavour);
    versionManager->addActionListener (this);

    if (! isFlavour ("0") && versionManager->shouldWork (true) && versionManager->shouldWork (false))
    {
        versionManager->copyFiles (nullptr);
        factoryContentWasInstalled();
    }

    // 10. preset database (reads its file)
    tagBrowserDataModel = std::make_unique<TagBrowserDataModel> (LoadSave::presetsDirectory(), "*.pge",
                                                                 "newPresetSelected", loadSave.get());

    // 11. recorder
    midiFileRecorder = std::make_unique<MidiFileRecorder> (
        [this] (juce::ActionBroadcaster& target, ModelMessage message) { postMessage (target, message); });

    // 12. pages
    clearHeldInputNotes();
    for (int i = 0; i < 12; ++i)
        pages.add (new PageModel (this, i));
    mainScreenPage = 0;

    // 13. the first pattern of a new instance
    if (auto* first = getPatternModelForId (pages[0]->patternIds[0]))
    {
        first->setActive (1, true);
        first->setFromPatternString ("0|-|1|-|2|-");
    }
    pages[0]->setPatternTriggerType (1);

    // 14.
    checkSettingsFolderIsWritable();

    // 15.
    midiConverterModel = std::make_unique<MidiConverterModel> (this);

    // 16. by flavour
    if (isFlavour ("1"))
    {
        if (productIdentity() == "Zindo")
            subProject = std::make_unique<SubProjectZindo> (this);
        else if (productIdentity() == "Tonalyx")
            subProject = std::make_unique<SubProjectTonalyx> (this);

        if (subProject != nullptr)
        {
            subProject->setPageNumber (0, true);
            if (auto* header = subProject->getPageHeader())
                header->setNewPageModel (getCurrentPage());
            subProject->calculateGenerateButtonActiveState();
        }
    }
    else if (isFlavour ("2"))
    {
        generatorModel = std::make_unique<GeneratorModel> (this);
        generatorTickMessages.ensureStorageAllocated (ClockTickManager::maxMessagesPerTick);
    }

    // 17. visit every page so the sub-project generates the ones never generated
    if (subProject != nullptr)
    {
        for (int i = 0; i <= 12; ++i)
        {
            setCurrentPageNumber (i < 12 ? i : 0, false);
            if (auto* header = subProject->getPageHeader())
                header->setNewPageModel (getCurrentPage());
            subProject->calculateGenerateButtonActiveState();
        }
    }

    // 18. derived timing
    recomputeTimingValues();

    // 19. news service
    setUpNewsService();

    messagePump = std::make_unique<MessagePump> (*this);
}

// The quiet model of a render context. Only what an offline render walks through is made:
// the pages with their patterns, the sequencers, the recorder and the input transformation.
// Everything that would read files, start timers or talk to the message thread stays null
// (synthesiser, sub-models, message pump, settings relay), and the pages never notify
// (offlineRenderActive stays 1 for the life of the context).
PluginModel::PluginModel (RenderContextTag tag, const PluginModel& owner)
    : PluginModel (tag, owner.renderContextOrigin())
{
}

PluginModel::PluginModel (RenderContextTag, const RenderContextOrigin& origin)
    : buildConfig (origin.buildConfig),
      callbackLock (&ownLock)
{
    isRenderContext = true;
    isOvidaneIdentity = origin.isOvidaneIdentity;
    isAlverineIdentity = origin.isAlverineIdentity;
    isOvidaneOrAlverine = origin.isOvidaneOrAlverine;
    variables = origin.variables;
    hostType = origin.hostType;
    devMode = origin.devMode;
    sampleRate = origin.sampleRate;
    offlineRenderActive = 1;
    pageSwitchingEnabled = true;

    inputTransformer = std::make_unique<InputTransformer>();
    ccTickManager = std::make_unique<CcTickManager> (96);

    preallocateBlockState();

    // Page loading reads through a LoadSave; the settings file is not read.
    loadSave = std::make_unique<LoadSave> (this);

    // The recorder's messages are for views; a context has none.
    midiFileRecorder = std::make_unique<MidiFileRecorder> ([] (juce::ActionBroadcaster&, ModelMessage) {});

    clearHeldInputNotes();
    for (int i = 0; i < 12; ++i)
        pages.add (new PageModel (this, i));

    recomputeTimingValues();
}

RenderContextOrigin PluginModel::renderContextOrigin() const
{
    RenderContextOrigin origin;
    origin.buildConfig = buildConfig;
    origin.isOvidaneIdentity = isOvidaneIdentity;
    origin.isAlverineIdentity = isAlverineIdentity;
    origin.isOvidaneOrAlverine = isOvidaneOrAlverine;
    origin.variables = variables;
    origin.hostType = hostType;
    origin.devMode = devMode;
    origin.sampleRate = sampleRate;
    return origin;
}

void PluginModel::preallocateBlockState()
{
    hostPosition = defaultHostPosition();
    deferredNoteOns.fill (-1);
    deferredNoteOnKeys.ensureStorageAllocated (16 * 128);
    tickMessages.ensureStorageAllocated (4096);
    sequencers.ensureStorageAllocated (SequencerPool::capacity);
    // A render context's blocks run on a worker, where making a sequencer when first
    // needed is allowed: it seldom needs more than a few of the pool's 256.
    sequencerPool = std::make_unique<SequencerPool> (isRenderContext ? 0 : SequencerPool::capacity);
}

void PluginModel::recomputeTimingValues()
{
    const double generatorTempo = generatorModel != nullptr ? generatorModel->bpm.load() : 0.0;
    effectiveTempo = generatorModel != nullptr ? generatorTempo : 120.0;
    if (effectiveTempo <= 0.0)
        effectiveTempo = 120.0;
    samplesPerTick = sampleRate * 60.0 / effectiveTempo / ticksPerQuarter;
    quartersPerSample = effectiveTempo / (sampleRate * 60.0);
    samplesPerGeneratorTick = generatorTempo > 0.0 ? sampleRate * 60.0 / generatorTempo / ticksPerQuarter : 0.0;
}

PluginModel::~PluginModel()
{
    isBeingDestroyed = true;
    masterReference.clear();
    // Work on a progress task's thread stops before the models it uses go.
    firstOpenTask.reset();
    presetScanTask.reset();
    messagePump.reset();
    stopTimer();

    subProject.reset();
    generatorModel.reset();
    midiConverterModel.reset();

    for (auto* s : sequencers)
        sequencerPool->release (s);
    sequencers.clear();
    pages.clear (true);
    patternRegistry.clear();

    midiFileRecorder.reset();
    loadSave.reset();
    tagBrowserDataModel.reset();
    versionManager.reset();

    if (SettingsHelper::settingsHelper != nullptr && ! isRenderContext)
    {
        SettingsHelper::settingsHelper->removeActionListener (this);
        const int before = SettingsHelper::listenerCounter--;
        if (before <= 1)
        {
            delete SettingsHelper::settingsHelper;
            SettingsHelper::settingsHelper = nullptr;
            SettingsHelper::listenerCounter = 0;
        }
    }

    updatesAndMessages.reset();
    sequencerPool.reset();
}

//==============================================================================
void PluginModel::loadVariables()
{
    juce::String text;

    if (isFlavour ("2"))
    {
        text << "testString = hello world\n"
                "testString2 = hello\n"
                "testString2 += world\n"
                "testInt = int 42\n"
                "testDouble = double 0.42\n"
                "testColour = colour #424242\n"
                "playButtonActive = colour #FF487E89\n"
                "playButtonInactive = colour #FF4E4E4E\n"
                "cModificatorComponentsHolder = colour #FF1B1B1B\n"
                "cMainPanel = colour #FF2A2A2A\n"
                "cMainBackground = colour #FF2A2A2A\n"
                "uiWidth = int 900\n"
                "uiHeight = int 510\n"
                "chordTransformActions =  Test 1 = 20,9,0,0,0,0,0_;\n"
                "chordTransformActions += Test 2 = 2,9,0,0,0,0,0_;\n"
                "// loadPatchesInTvlDirectory = Tonalyx/presets\n"
                "automaticTagsFromNames = piano = piano, keys; melodic = melody, melodic, lead; glide = glide\n";
    }

    // The flavour's own values first, so that a product identity's file can change them.
    // The Alverine identity renders the same preset library and chord algorithms as the
    // main product, so it reads the main product's values before its own.
    juce::StringArray resources;
    if (isFlavour ("2"))
        resources.add ("variablesFlavour2_txt");
    if (isAlverineIdentity)
        resources.add ("variablesTonalyx_txt");
    resources.add ("variables" + productIdentity() + "_txt");

    for (const auto& name : resources)
    {
        int size = 0;

        if (const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size); data != nullptr && size > 0)
            text << "\n" << StringTools::fromLatin1 (data, size);
    }

    variables.parse (text);
}

//==============================================================================
void PluginModel::postMessage (ModelMessage message)
{
    postMessage (*this, message);
}

void PluginModel::postMessage (juce::ActionBroadcaster& target, ModelMessage message)
{
    if (isRenderContext)   // nobody listens to a render context
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        target.sendActionMessage (message);
    else
        messageQueue.push (&target, message);
}

void PluginModel::deliverQueuedMessages()
{
    juce::ActionBroadcaster* target = nullptr;
    ModelMessage message = nullptr;

    while (messageQueue.pop (target, message))
        if (target != nullptr && message != nullptr)
            target->sendActionMessage (message);
}

//==============================================================================
void PluginModel::checkSettingsFolderIsWritable()
{
    settingsFolderErrorText = {};
    const auto folder = LoadSave::settingsDirectory();
    const auto testFile = folder.getChildFile ("testWrite");

    if (testFile.existsAsFile())
        return;

    testFile.replaceWithText ("", false, false, "\r\n");

    if (testFile.existsAsFile())
        return;

    settingsFolderNotWritable = true;
    settingsFolderErrorText = juce::String ("Error: It is not possible to write to the settings directory.\n"
                                            "This is a severe error that means that the product won't work properly.")
                            + "\n\nSettings directory:\n" + folder.getFullPathName()
                            + "\n\nYou can contact the Tavernel support here:\n" + makerSiteUrl ("support");
}

void PluginModel::setUpNewsService()
{
    auto& news = *updatesAndMessages;
    news.folder = Tools::getBaseDirectory (productIdentity(), false).getChildFile ("data").getChildFile ("ud");
    if (! news.folder.isDirectory())
        news.folder.createDirectory();

    news.settingsFile = news.folder.getChildFile ("settings.dat");
    news.protocolVersion = "1";
    // A test or a staging build points the service elsewhere with this variable.
    news.baseAddress = getStringVariable (newsBaseAddressVariable, makerSiteUrl ("ud/"));
    news.productCode = productCodeFor (productIdentity());
    news.productName = productIdentity();
    news.version = versionText;
    news.setAudience (devMode);
    news.decideWhetherEnabled (versionManager->getMainMarkerFile());
}

//==============================================================================
int PluginModel::registerPattern (PatternModel* pattern)
{
    while (patternRegistry.count (nextPatternId) > 0)
        ++nextPatternId;

    // Ids of patterns that went are not handed out again.
    const int id = nextPatternId++;
    patternRegistry[id].reset (pattern);
    return id;
}

void PluginModel::unregisterPatterns (const juce::Array<int>& ids)
{
    std::vector<std::unique_ptr<PatternModel>> gone;
    gone.reserve ((size_t) ids.size());

    {
        // The audio thread looks patterns up by id inside this lock.
        const juce::ScopedLock sl (getCallbackLock());

        for (int id : ids)
        {
            if (auto it = patternRegistry.find (id); it != patternRegistry.end())
            {
                gone.push_back (std::move (it->second));
                patternRegistry.erase (it);
            }
        }
    }
    // deleted here, outside the lock
}

PatternModel* PluginModel::getPatternModelForId (int id) const
{
    auto it = patternRegistry.find (id);
    return it != patternRegistry.end() ? it->second.get() : nullptr;
}

void PluginModel::copyPatternContent (PatternModel& source, int sourceSlot, PatternModel& target)
{
    auto xml = loadSave->getXmlForPatternModel (&source, sourceSlot);
    loadSave->setPatternModelFromXml (&target, xml.get(), false, true);
}

void PluginModel::setCurrentPageNumber (int page, bool force)
{
    const juce::ScopedLock sl (getCallbackLock());

    if (page != currentPageNumber)
        informHostAboutChanges();

    if ((! force && page == currentPageNumber) || ! pageSwitchingEnabled)
        return;

    // Callers pass 0 to 11; anything else would index past the pages.
    if (page < 0 || page >= pages.size())
        return;

    hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
    currentPageNumber = page;

    if (subProject != nullptr)
        subProject->setPageNumber (page, false);

    postMessage (pageChangeMessage);
}

void PluginModel::setMainScreenPage (int page)
{
    if (page == mainScreenPage)
        return;

    mainScreenPage = page;
    sendActionMessage (mainScreenPageChangeMessage);

    if (page == 1 && ! tagBrowserDataModel->wasScannedInThisInstance && presetScanTask == nullptr)
        scanPresetDatabase();
}

void PluginModel::informHostAboutChanges()
{
    if (isRenderContext)
        return;

    auto* page = getCurrentPage();
    if (page == nullptr || ! page->mayNotify())
        return;

    if (! hostNotificationArmed)
    {
        if (nowMs() - constructionTimeMs > quietPeriodMs)
            hostNotificationArmed = true;
        else
            return;
    }

    // A counter restored from a state may stand anywhere in the int range.
    internalChangeNumber = (int) (((juce::int64) internalChangeNumber + 1) % 998);
    postMessage ("internalChangeNumberChange");
}

void PluginModel::setInternalChangeNumber (int n)
{
    if (n == internalChangeNumber)
        return;

    internalChangeNumber = n;
    postMessage ("internalChangeNumberChange");
}

//==============================================================================
void PluginModel::actionListenerCallback (const juce::String& message)
{
    if (message == "newPresetSelected")
    {
        if (loadSave != nullptr && tagBrowserDataModel != nullptr)
        {
            // The browser names a file of the database, which lives in the presets folder:
            // only a file inside that folder is read.
            const auto& path = tagBrowserDataModel->selectedFile;

            if (const auto file = SafePaths::absolute (path);
                file != juce::File() && SafePaths::isInsideWithoutLinks (LoadSave::presetsDirectory(), file))
                loadPageFromFilename (path);
        }
        sendActionMessage (scrollSequencerPageToTopMessage);
    }
    else if (message == "tagBrowserDoubleclick")
    {
        if (mainScreenPage != 0)
        {
            mainScreenPage = 0;
            sendActionMessage (mainScreenPageChangeMessage);
        }
    }
    else if (message == "versionManagerTestWriteDidntWork")
    {
        const auto text = juce::String ("Error: It is not possible to write to the settings directory.\n"
                                        "This is a severe error that means that the product cannot be used properly.")
                        + "\n\nSettings directory:\n" + LoadSave::settingsDirectory().getFullPathName();
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Attention", text, "OK", editor);
    }
    else if (message == "updateSettingsInAllInstances")
    {
        if (editor != nullptr)
            if (auto* look = dynamic_cast<ThemedLook*> (lookAndFeel))
                look->readThemeFromSettings();

        settings.load();

        if (editor != nullptr && mainContentComponent != nullptr)
            mainContentComponent->repaint();
    }
}

void PluginModel::factoryContentWasInstalled()
{
    // The preview synthesiser listed its sounds before the content (with its piano) arrived.
    synthAudioSource->soundFontNames = synthAudioSource->getAvailableSoundFontNames();
}

bool PluginModel::loadPageFromFilename (const juce::String& fileName)
{
    return loadPageFromFilename (getCurrentPage(), fileName);
}

//==============================================================================
// Held input notes

int PluginModel::getNumHeldInputNotes() const noexcept
{
    return numHeldInputNotes.load (std::memory_order_relaxed);
}

void PluginModel::holdInputNote (int note, juce::uint8 velocity)
{
    if (note < 0 || note > 127)
        return;

    auto& slot = heldInputNotes[(size_t) note];

    if (! slot.held)
        numHeldInputNotes.fetch_add (1, std::memory_order_relaxed);

    slot.held = true;
    slot.entry = { nullptr, note, velocity };
    slot.addOrder = ++heldNoteAddCounter;
    heldNoteMask[(size_t) note / 64] |= (juce::uint64) 1 << (note % 64);
}

void PluginModel::releaseHeldInputNote (int note)
{
    if (note < 0 || note > 127)
        return;

    if (heldInputNotes[(size_t) note].held)
        numHeldInputNotes.fetch_sub (1, std::memory_order_relaxed);

    heldInputNotes[(size_t) note] = {};
    heldNoteMask[(size_t) note / 64] &= ~((juce::uint64) 1 << (note % 64));
}

void PluginModel::clearHeldInputNotes()
{
    for (auto& slot : heldInputNotes)
        slot = {};

    heldNoteMask = {};
    numHeldInputNotes.store (0, std::memory_order_relaxed);
}

template <typename Fn>
void PluginModel::forEachHeldSlot (Fn&& fn)
{
    for (size_t word = 0; word < heldNoteMask.size(); ++word)
        for (auto bits = heldNoteMask[word]; bits != 0; bits &= bits - 1)
            fn (heldInputNotes[word * 64 + (size_t) __builtin_ctzll (bits)]);
}

void PluginModel::recomputePendingInputNotes()
{
    pendingInputNotes = false;
    forEachHeldSlot ([this] (const HeldInputNoteSlot& slot)
    {
        if (slot.entry.sequencer == nullptr)
            pendingInputNotes = true;
    });
}

static void removeNoteFromSequencer (Sequencer& s, int note)
{
    s.inputNotes.removeAllInstancesOf (note);
}

void PluginModel::removeAllInputNotesFromRunningSequencers (bool clearHeldNotes)
{
    const juce::ScopedLock sl (getCallbackLock());

    for (auto& slot : heldInputNotes)
    {
        if (! slot.held)
            continue;

        for (auto* s : sequencers)
            removeNoteFromSequencer (*s, slot.entry.note);

        slot.entry.sequencer = nullptr;
    }

    if (clearHeldNotes)
        clearHeldInputNotes();

    recomputePendingInputNotes();
}

void PluginModel::cleanUpPreviousNotesInTransformers()
{
    const juce::ScopedLock sl (getCallbackLock());

    inputTransformer->clearPreviousChord();

    for (auto* page : pages)
    {
        page->inputTransformer.clearPreviousChord();

        for (int slot = 0; slot < PageModel::numPatterns; ++slot)
            if (auto* pattern = getPatternModelForId (page->patternIds[slot]))
                pattern->inputTransformer.clearPreviousChord();
    }
}

void PluginModel::hardStopAllSequencersAndReuseInputNotesToStartNewSequencers()
{
    const juce::ScopedLock sl (getCallbackLock());

    std::array<int, 128> velocities;
    velocities.fill (-1);

    for (const auto& slot : heldInputNotes)
        if (slot.held)
            velocities[(size_t) slot.entry.note] = slot.entry.velocity;

    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();

    for (int note = 0; note < 128; ++note)
        if (velocities[(size_t) note] >= 0)
            holdInputNote (note, (juce::uint8) velocities[(size_t) note]);

    recomputePendingInputNotes();
}

void PluginModel::addSequencer (Sequencer* sequencer)
{
    sequencers.add (sequencer);

    double shift = 0.0;
    if (startNotOnQuarter)
    {
        if ((currentTick + 1) % 12 == 0)
            shift = -1.0;
        else if ((currentTick + 2) % 12 == 0)
            shift = -2.0;
    }
    midiFileRecorder->gridShift = shift;
}

void PluginModel::removeNoteFromPlayingNotes (int channel, int note)
{
    auto& entry = soundingNotes[(size_t) keyIndex ({ channel, note })];
    entry.sounding = false;
    entry.owner = {};
}

//==============================================================================
// Clock

void PluginModel::clockReset()
{
    if (ticksSinceNoteOn >= 0 && ticksSinceNoteOn <= 4)
        hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();

    sampleCounter = 0;
    currentTick = -1;
    ticksSinceNoteOn = -1;
    nextTickSample = 0.0;
    startPpq = -1.0;

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;
}

void PluginModel::resetClock()
{
    const juce::ScopedLock sl (getCallbackLock());
    clockReset();
}

void PluginModel::prepare (double newSampleRate, int samplesPerBlock)
{
    const juce::ScopedLock sl (getCallbackLock());
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    if (synthAudioSource != nullptr)
        synthAudioSource->prepareToPlay (samplesPerBlock, sampleRate);
    outBuffer.ensureSize ((size_t) juce::jmax (8192, samplesPerBlock * 16));
    clockReset();
}

void PluginModel::updateTimingFromHost (bool gotPosition, const juce::AudioPlayHead::CurrentPositionInfo& info)
{
    hostPosition = gotPosition ? info : defaultHostPosition();

    effectiveTempo = (gotPosition && info.bpm > 0.0) ? info.bpm : 120.0;
    samplesPerTick = sampleRate * 60.0 / effectiveTempo / ticksPerQuarter;
    quartersPerSample = effectiveTempo / (sampleRate * 60.0);

    if (! gotPosition || ! hostPosition.isPlaying || offlineRendering.load())
        return;

    const double ppq = hostPosition.ppqPosition;
    constexpr double oneTick = 1.0 / 96.0;

    auto applyStartPoint = [this, ppq, oneTick]
    {
        if (ppq >= 0.0 && ppq == std::floor (ppq))
        {
            startPpq = ppq;
        }
        else if (ppq >= 0.0)
        {
            startNotOnQuarter = true;
            startPpq = loopCount < 1 ? std::floor (ppq) + 1.0 + oneTick : ppq;
        }
        else
        {
            startNotOnQuarter = true;
            startPpq = loopCount < 1 ? oneTick : ppq;
        }
    };

    if (startPpq < 0.0)
        applyStartPoint();

    const double rel = ppq - startPpq;

    if ((double) (juce::int32) currentTick / 96.0 - 0.5 > rel)
    {
        loopCount = playStarted ? loopCount + 1 : 0;
        clockReset();
        applyStartPoint();
        cleanUpPreviousNotesInTransformers();
        return;
    }

    if (currentTick >= 0)
    {
        const juce::int64 d = (juce::int64) (rel * 96.0) - (nextTickSample == 0.0 ? 1 : 0) - currentTick;
        if (d > 0)
            nextTickSample = (double) sampleCounter;
        else if (d < 0)
            nextTickSample += samplesPerTick;
    }
}

void PluginModel::hostStopsPlaying()
{
    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();
    midiFileRecorder->finalize();
    playStarted = false;
    if (messagePump != nullptr)
        messagePump->idleTimerWanted = false;
    lastInputNoteEventMs = nowMs() - 2000.0;
    ticksSinceNoteOn = -1;
    loopCount = 0;
    startNotOnQuarter = false;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::nonHostStopsPlaying()
{
    const juce::ScopedLock sl (getCallbackLock());

    if (playStarted)
        return;

    midiFileRecorder->finalize();
    removeAllInputNotesFromRunningSequencers (true);

    for (auto* s : sequencers)
        if (s->patternTriggerType == 2)
            s->stopped = true;

    ccTickManager->reset();
    if (messagePump != nullptr)
        messagePump->idleTimerWanted = false;
    stopTimer();
    ticksSinceNoteOn = -1;
    loopCount = 0;
    startNotOnQuarter = false;
    cleanUpPreviousNotesInTransformers();
}

void PluginModel::timerCallback()
{
    const juce::ScopedLock sl (getCallbackLock());

    if (getNumHeldInputNotes() > 0 || hostIsPlaying() || offlineRendering.load())
        return;

    if (nowMs() - lastInputNoteEventMs > freeRunningStopMs)
        nonHostStopsPlaying();
}

//==============================================================================
// Block processing

bool PluginModel::isInsideBlockProcessing() noexcept
{
    return blockProcessingDepth > 0;
}

juce::MidiBuffer& PluginModel::processBlock (int n, juce::MidiBuffer& midi, juce::AudioBuffer<float>* audio,
                                             PatchModel* preset, juce::Array<ChordChangeInfo*>*)
{
    const BlockProcessingScope insideBlock;
    const bool offline = offlineRendering.load();

    // An offline render runs on the message thread for the whole length at once; holding
    // the callback lock for that long would stall the audio thread, which in the
    // generator flavour still runs the clock, the preview players and the synthesiser.
    std::optional<juce::ScopedLock> sl;
    if (! offline)
        sl.emplace (getCallbackLock());

    abortOfflineRender = false;
    outBuffer.clear();

    // Pass-through of everything that is not a note. An offline render only records:
    // its output is never used, so it is not filled.
    if (! offline)
    {
        for (const auto meta : midi)
        {
            const auto msg = meta.getMessage();
            if (msg.isNoteOnOrOff())
                continue;
            if (hostIsLogic && msg.isSysEx())
                continue;
            outBuffer.addEvent (msg, meta.samplePosition);
        }
    }

    const bool hostPlays = hostIsPlaying();

    if ((hostPlays || offline) && ! playStarted)
    {
        loopCount = 0;
        currentTick = -1;
        if (messagePump != nullptr)
            messagePump->idleTimerWanted = false;
        if (offline)
            midiFileRecorder->startRecording (true, 0, 0);
        else
            midiFileRecorder->startRecording (true, hostPosition.timeSigNumerator, hostPosition.timeSigDenominator);
        playStarted = true;
    }

    const bool hostDriven = hostPlays && ! offline;
    const double rel = hostPosition.ppqPosition - startPpq;
    const int step = offline ? juce::jmax (1, (int) samplesPerTick) : 1;

    auto eventIt = midi.cbegin();
    const auto eventEnd = midi.cend();

    for (int i = 0; i < n;)
    {
        const int pos = offline ? (int) ((double) (i / step) * samplesPerTick) : i;

        // The input events at this position (events at positions never visited are not seen)
        while (eventIt != eventEnd && (*eventIt).samplePosition < pos)
            ++eventIt;

        auto groupBegin = eventIt, groupEnd = eventIt;
        while (groupEnd != eventEnd && (*groupEnd).samplePosition == pos)
            ++groupEnd;

        const bool hasEvents = groupBegin != groupEnd;
        std::bitset<128> cancelled;

        if (hasEvents)
        {
            // A note-on followed by a note-off of the same note at the same position cancels both
            std::bitset<128> onSeen;
            for (auto it = groupBegin; it != groupEnd; ++it)
            {
                const auto m = (*it).getMessage();
                if (isNoteOn (m))
                    onSeen.set ((size_t) m.getNoteNumber());
                else if (isNoteOff (m) && onSeen.test ((size_t) m.getNoteNumber()))
                    cancelled.set ((size_t) m.getNoteNumber());
            }

            // Page switch by notes 0 to 11
            for (auto it = groupBegin; it != groupEnd; ++it)
            {
                const auto m = (*it).getMessage();
                const int note = m.getNoteNumber();
                if (! isNoteOn (m) || note > 11 || cancelled.test ((size_t) note))
                    continue;

                if (note != currentPageNumber)
                    informHostAboutChanges();

                if (pageSwitchingEnabled)
                {
                    hardStopAllSequencersAndReuseInputNotesToStartNewSequencers();
                    currentPageNumber = note;
                    if (subProject != nullptr)
                        subProject->setPageNumber (note, false);
                    postMessage (pageChangeMessage);
                }
            }
        }

        // Tick
        const juce::uint64 absSample = sampleCounter + (juce::uint64) pos;
        bool newTick = false;

        if (hostDriven)
        {
            const auto t = (juce::int64) ((quartersPerSample * pos + rel) / (1.0 / 96.0));
            newTick = t != currentTick;
            if (newTick)
                currentTick = t;
            if (absSample >= (juce::uint64) juce::jmax (0.0, nextTickSample))
                nextTickSample += samplesPerTick;
        }
        else if (absSample >= (juce::uint64) juce::jmax (0.0, nextTickSample))
        {
            ++currentTick;
            newTick = true;
            nextTickSample += samplesPerTick;
        }

        if (hasEvents)
        {
            // Input note-offs
            for (auto it = groupBegin; it != groupEnd; ++it)
            {
                const auto m = (*it).getMessage();
                const int note = m.getNoteNumber();
                if (! isNoteOff (m) || note < 12 || cancelled.test ((size_t) note))
                    continue;

                for (auto* s : sequencers)
                    removeNoteFromSequencer (*s, note);
                lastInputNoteEventMs = nowMs();
                releaseHeldInputNote (note);
                recomputePendingInputNotes();
            }

            // Input note-ons and all-notes-off
            for (auto it = groupBegin; it != groupEnd; ++it)
            {
                const auto m = (*it).getMessage();

                if (m.isController() && m.getControllerNumber() == 123)
                {
                    for (auto& slot : heldInputNotes)
                        if (slot.held)
                            for (auto* s : sequencers)
                                removeNoteFromSequencer (*s, slot.entry.note);
                    clearHeldInputNotes();
                    pendingInputNotes = false;
                    continue;
                }

                const int note = m.getNoteNumber();
                if (! isNoteOn (m) || note < 12 || m.getVelocity() < 2 || cancelled.test ((size_t) note))
                    continue;

                if (getNumHeldInputNotes() == 0 && ! hostPlays && ! offline
                    && nowMs() - lastInputNoteEventMs > freeRunningStopMs)
                {
                    clockReset();
                    loopCount = 0;
                    currentTick = -1;
                    midiFileRecorder->startRecording (false, 0, 0);
                    if (messagePump != nullptr)
                        messagePump->idleTimerWanted = true;
                }

                lastInputNoteEventMs = nowMs();

                if (! isNoteHeld (note))
                    holdInputNote (note, m.getVelocity());

                recomputePendingInputNotes();
                ticksSinceNoteOn = 0;
            }
        }

        if (newTick)
        {
            bool aborted = false;
            processTick (pos, currentTick, i, step, n, outBuffer, preset, aborted);

            if (aborted)
            {
                outBuffer.clear();
                if (! offline)
                    outBuffer.addEvents (midi, 0, -1, 0);
                return outBuffer;
            }
        }
        else
        {
            i += step;
        }
    }

    sampleCounter += (juce::uint64) n;
    midi.clear();

    if (audio != nullptr && synthAudioSource != nullptr)
        synthAudioSource->getNextAudioBlock (juce::AudioSourceChannelInfo (audio, 0, audio->getNumSamples()));

    if (! hostPlays && ! offline && playStarted)
        hostStopsPlaying();

    return outBuffer;
}

void PluginModel::processTick (int pos, juce::int64 tick, int& i, int step, int n,
                               juce::MidiBuffer& out, PatchModel* preset, bool& aborted)
{
    if (abortOfflineRender.load() || (renderCancellation != nullptr && renderCancellation->isCancelled()))
    {
        sched_yield();
        aborted = true;
        return;
    }

    if (preset != nullptr && tick == 0)
        setCurrentPageNumber (currentPageNumber, true);

    if (ticksSinceNoteOn != -1)
        ++ticksSinceNoteOn;

    auto* page = getCurrentPage();
    const int trigger = page->patternTriggerType;
    tickMessages.clearQuick();

    auto findUnstoppedContinuous = [this]() -> Sequencer*
    {
        for (auto* s : sequencers)
            if (s->patternTriggerType == 2 && ! s->stopped)
                return s;
        return nullptr;
    };

    if (trigger == 2 && tick >= 0 && findUnstoppedContinuous() == nullptr)
        if (auto* s = sequencerPool->acquire (this, page, 2, tick, 127))
            addSequencer (s);

    if (pendingInputNotes)
        startSequencersForPendingNotes (tick);

    i += step;

    const bool offline = offlineRendering.load();

    if (offline && i >= n)
    {
        removeAllInputNotesFromRunningSequencers (true);
        for (auto* s : sequencers)
            if (s->patternTriggerType == 2)
                s->stopped = true;
        ccTickManager->reset();
    }

    if (midiFileRecorder->isRecording)
        midiFileRecorder->tickHasHappened (tick, hostPosition.timeSigNumerator, hostPosition.timeSigDenominator);

    // Note-ons held back from the previous tick
    for (int key : deferredNoteOnKeys)
    {
        const int velocity = deferredNoteOns[(size_t) key];
        if (velocity >= 0 && ! offline)
            out.addEvent (juce::MidiMessage (0x90 | (key / 128), key % 128, juce::jmin (127, velocity)), pos);
        deferredNoteOns[(size_t) key] = -1;
    }
    deferredNoteOnKeys.clearQuick();

    // Finished sequencers end their notes and go back to the pool
    for (int k = 0; k < sequencers.size();)
    {
        auto* s = sequencers.getUnchecked (k);
        const bool finished = s->patternTriggerType == 2 ? s->stopped : s->inputNotes.isEmpty();

        if (finished)
        {
            s->stopAllNotes (tickMessages, 0.0);
            sequencers.remove (k);
            sequencerPool->release (s);
        }
        else
        {
            ++k;
        }
    }

    if (tick >= 0)
        for (auto* s : sequencers)
            s->processNewTick (tick, tickMessages);

    writeTickMessages (pos, out);

    if (getNumHeldInputNotes() > 0)
    {
        // Offline, what the pitch-bend jobs send goes to the recorder only.
        if (offline)
            offlineScratch.clear();

        ccTickManager->processTick (offline ? offlineScratch : out, pos, midiFileRecorder.get(),
                                    offline || synthAudioSource == nullptr ? nullptr : &synthAudioSource->midiCollector,
                                    sampleRate, offline ? 0.0 : nowMs());
    }
}

void PluginModel::startSequencersForPendingNotes (juce::int64 tick)
{
    // A note that joined a chord sequencer stays pending, so this runs on every tick; while
    // every pending note plays in some sequencer already the visit below changes nothing.
    bool anyToStart = false;
    forEachHeldSlot ([this, &anyToStart] (const HeldInputNoteSlot& slot)
    {
        if (anyToStart || slot.entry.sequencer != nullptr)
            return;

        for (auto* s : sequencers)
            if (s->inputNotes.contains (slot.entry.note))
                return;

        anyToStart = true;
    });

    if (! anyToStart)
        return;

    auto* page = getCurrentPage();
    const int trigger = page->patternTriggerType;

    forEachHeldInputNoteInSlotOrder ([&] (InputNote& entry) -> bool
    {
        if (entry.sequencer != nullptr)
            return true;

        for (auto* s : sequencers)
            if (s->inputNotes.contains (entry.note))
                return true;

        if (trigger == 0)
        {
            if (auto* s = sequencerPool->acquire (this, page, 0, tick, entry.velocity))
            {
                s->addInputNote (entry.note, 127);
                addSequencer (s);
                entry.sequencer = s;
            }
        }
        else if (trigger == 1)
        {
            Sequencer* chord = nullptr;
            for (auto* s : sequencers)
                if (s->patternTriggerType == 1 && ! s->inputNotes.isEmpty())
                {
                    chord = s;
                    break;
                }

            if (chord != nullptr)
            {
                chord->addInputNote (entry.note, 127);
            }
            else if (auto* s = sequencerPool->acquire (this, page, 1, tick, entry.velocity))
            {
                addSequencer (s);
                entry.sequencer = s;
                s->addInputNote (entry.note, 127);
            }
        }
        else if (trigger == 2)
        {
            Sequencer* continuous = nullptr;
            for (auto* s : sequencers)
                if (s->patternTriggerType == 2 && ! s->stopped)
                {
                    continuous = s;
                    break;
                }

            if (continuous != nullptr)
            {
                entry.sequencer = continuous;
                continuous->addInputNote (entry.note, entry.velocity);
            }
            else if (auto* s = sequencerPool->acquire (this, page, 2, tick, entry.velocity))
            {
                addSequencer (s);
                entry.sequencer = s;
                s->addInputNote (entry.note, entry.velocity);
                return false;
            }
        }

        return true;
    });

    recomputePendingInputNotes();
}

void PluginModel::writeTickMessages (int pos, juce::MidiBuffer& out)
{
    if (tickMessages.isEmpty())
        return;

    auto& noteOnIndex = tickKeys.noteOnIndex;
    auto& noteOffIndex = tickKeys.noteOffIndex;
    auto& retrigger = tickKeys.retrigger;
    auto& onKeys = tickKeys.onKeys;
    auto& offKeys = tickKeys.offKeys;
    int numOnKeys = 0, numOffKeys = 0;

    auto keyOf = [this] (const MidiMessageOwner& m) -> ChannelNotePair
    {
        auto* pattern = getPatternModelForId (m.patternId);
        const int channel = pattern != nullptr ? pattern->channel : 1;
        return { juce::jlimit (1, 16, channel), m.message.getNoteNumber() & 0x7f };
    };

    for (int k = 0; k < tickMessages.size(); ++k)
    {
        const auto& m = tickMessages.getReference (k);
        if (! isNoteOn (m.message))
            continue;

        const auto key = keyOf (m);
        const int idx = keyIndex (key);
        const bool wasSounding = isSounding (key);

        if (wasSounding)
            removeNoteFromPlayingNotes (key.channel, key.note);

        soundingNotes[(size_t) idx].sounding = true;
        soundingNotes[(size_t) idx].owner = m;

        if (wasSounding)
        {
            if (noteOffIndex[(size_t) idx] < 0)
                offKeys[(size_t) numOffKeys++] = idx;
            noteOffIndex[(size_t) idx] = k;
        }

        if (noteOnIndex[(size_t) idx] < 0)
            onKeys[(size_t) numOnKeys++] = idx;
        noteOnIndex[(size_t) idx] = k;
    }

    for (int k = 0; k < tickMessages.size(); ++k)
    {
        const auto& m = tickMessages.getReference (k);
        if (! isNoteOff (m.message))
            continue;

        const auto key = keyOf (m);
        const int idx = keyIndex (key);

        if (noteOnIndex[(size_t) idx] >= 0)
        {
            retrigger[(size_t) idx] = true;
            continue;
        }

        auto& sounding = soundingNotes[(size_t) idx];
        if (sounding.sounding && sounding.owner.owner == m.owner && sounding.owner.patternId == m.patternId)
        {
            removeNoteFromPlayingNotes (key.channel, key.note);
            if (noteOffIndex[(size_t) idx] < 0)
            {
                offKeys[(size_t) numOffKeys++] = idx;
                noteOffIndex[(size_t) idx] = k;
            }
        }
    }

    const bool offline = offlineRendering.load();
    const double timeStamp = offline ? 0.0 : nowMs() * 0.001 + pos / sampleRate;
    auto* recorder = midiFileRecorder.get();
    const bool recording = recorder->isRecording;

    for (int k = 0; k < numOffKeys; ++k)
    {
        const int idx = offKeys[(size_t) k];
        const int channel = idx / 128 + 1, note = idx % 128;
        const auto& m = tickMessages.getReference (noteOffIndex[(size_t) idx]);
        const juce::MidiMessage off (0x80 | channelNibble (channel), note, 0);

        if (! offline)
        {
            out.addEvent (off, pos);

            if (synthAudioSource != nullptr)
            {
                auto queued = off;
                queued.setTimeStamp (timeStamp);
                synthAudioSource->midiCollector.addMessageToQueue (queued);
            }
        }

        if (recording)
            recorder->addNoteOff (channel, note, m.message.getTimeStamp());

        noteOffIndex[(size_t) idx] = -1;
    }

    for (int k = 0; k < numOnKeys; ++k)
    {
        const int idx = onKeys[(size_t) k];
        const int channel = idx / 128 + 1, note = idx % 128;
        const auto& m = tickMessages.getReference (noteOnIndex[(size_t) idx]);
        const int velocity = juce::jmin (127, (int) m.message.getVelocity());
        const juce::MidiMessage on (0x90 | channelNibble (channel), note, velocity);

        if (retrigger[(size_t) idx])
        {
            if (deferredNoteOns[(size_t) idx] < 0)
                deferredNoteOnKeys.add (idx);
            deferredNoteOns[(size_t) idx] = velocity;
        }
        else if (! offline)
        {
            out.addEvent (on, pos);
        }

        if (! offline && synthAudioSource != nullptr)
        {
            auto queued = on;
            queued.setTimeStamp (timeStamp);
            synthAudioSource->midiCollector.addMessageToQueue (queued);
        }

        if (recording)
            recorder->addNoteOn (channel, note, velocity, m.message.getTimeStamp());

        noteOnIndex[(size_t) idx] = -1;
        retrigger[(size_t) idx] = false;
    }

}
