// The plug-in model's construction and destruction, the quiet model of a render context,
// the timing values, the product variables and the set-up of the settings check and news.
#include "core/PluginModel.h"
#include "core/CcTickManager.h"
#include "core/ClockTickManager.h"
#include "core/MidiFileRecorder.h"
#include "core/PluginModelInternals.h"
#include "core/SequencerPool.h"
#include "converter/MidiConverterModel.h"
#include "converter/MidiConverterOwner.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderModel.h"
#include "harmony/InputTransformer.h"
#include "library/TagBrowserDataModel.h"
#include "library/TvlUpdatesAndMessages.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "storage/VersionManager.h"
#include "subprojects/SubProject.h"
#include "subprojects/SubProjectOwner.h"
#include "tools/StringTools.h"
#include "tools/Tools.h"
#include "BinaryData.h"

// Each pooled sequencer needs its own slot in the model, so the two counts must match at compile
// time.
static_assert (PluginModel::maxSequencers == SequencerPool::capacity, "one slot per pooled sequencer");

namespace
{
const char* const versionText = "2.6.0";
const char* const makerSiteAddress = "https://tavernel.example/";


}

// Appends path directly to the site's base address, which already ends in a slash, so path is
// given without a leading one, as "support" or "ud/".
juce::String PluginModel::makerSiteUrl (const juce::String& path)
{
    return makerSiteAddress + path;
}

//==============================================================================
juce::String PluginModel::productCodeFor (const juce::String& identity)
{
    // Maps a product identity to the short code the news service reports; the match is exact and
    // case-sensitive, and the first matching entry wins.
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
    // Every field gets JUCE's default through resetToDefault, so callers get a complete position
    // without any host.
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
    // Set either by JUCE's host detection or by the name appearing in the host description, so
    // either source is enough.
    hostIsLogic = host.isLogic() || juce::String (host.getHostDescription()).contains ("Logic");
    // Tick bookkeeping runs at 96 ticks per quarter note, the same resolution the MIDI file
    // recorder writes.
    ccTickManager = std::make_unique<CcTickManager> (96);
    updatesAndMessages = std::make_unique<TvlUpdatesAndMessages>();

    // 3. plain state, preallocated for the audio thread
    preallocateBlockState();
    // Reserves the output buffer's byte storage now, so adding events in a block does not allocate
    // until more than 8192 bytes are needed.
    outBuffer.ensureSize (8192);

    // 4.
    if (isFlavour ("2"))
        synthAudioSource->setSoundNumber (3);

    // 5. settings relay
    if (SettingsHelper::settingsHelper == nullptr)
        SettingsHelper::settingsHelper = new SettingsHelper();
    // One settings relay is shared by every instance: the first one creates it, each registers and
    // bumps the counter, and the destructor deletes it when the last listener leaves.
    SettingsHelper::settingsHelper->addActionListener (this);
    ++SettingsHelper::listenerCounter;

    // 6. variables and times
    loadVariables();
    constructionTimeMs = nowMs();
    // The last input note is dated two seconds before construction, so any measure of time since
    // the last input note starts at two seconds rather than zero.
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
    // The model listens to the version manager's broadcasts as well as to the settings relay.
    versionManager->addActionListener (this);

    // Factory content is copied only outside flavour "0" and when shouldWork holds for both
    // arguments; && stops at the first false, so a false first check skips the second call.
    if (! isFlavour ("0") && versionManager->shouldWork (true) && versionManager->shouldWork (false))
    {
        versionManager->copyFiles (nullptr);
        factoryContentWasInstalled();
    }

    // 10. preset database (reads its file)
    tagBrowserDataModel = std::make_unique<TagBrowserDataModel> (LoadSave::presetsDirectory(), "*.pge",
                                                                 newPresetSelectedMessage, loadSave.get());

    // 11. recorder
    midiFileRecorder = std::make_unique<MidiFileRecorder> (
        [this] (juce::ActionBroadcaster& target, ModelMessage message) { postMessage (target, message); });

    // 12. pages
    heldNotes.clear();
    // Pages exist from here on; the pattern lookup below and every later step that touches a page
    // depend on this loop having run.
    for (int i = 0; i < numberOfPages; ++i)
        pages.add (new PageModel (this, i));
    mainScreenPage = 0;

    // 13. the first pattern of a new instance
    if (auto* first = getPatternModelForId (pages[0]->patternIds[0]))
    {
        // Skipped when the first page's first pattern id has no model; otherwise a fresh instance
        // starts with this pattern active and filled from the pattern string.
        first->setActive (1, true);
        first->setFromPatternString ("0|-|1|-|2|-");
    }
    pages[0]->setPatternTriggerType (1);

    // 14.
    checkSettingsFolderIsWritable();

    // 15.
    makeMidiConverter();

    // 16. by flavour
    if (isFlavour ("1"))
    {
        // Only the two identities named here get a sub-project in flavour "1"; any other leaves
        // subProject null, which also skips step 17.
        if (productIdentity() == "Zindo")
            subProject = std::make_unique<SubProjectZindo> (getSubProjectOwner());
        else if (productIdentity() == "Tonalyx")
            subProject = std::make_unique<SubProjectTonalyx> (getSubProjectOwner());

        if (subProject != nullptr)
        {
            subProject->setPageNumber (0, true);
            subProject->calculateGenerateButtonActiveState();
        }
    }
    else if (isFlavour ("2"))
    {
        // Flavour "2" gets a generator instead; its tick message list is sized for the most
        // messages one clock tick can produce.
        generatorModel = std::make_unique<GeneratorModel> (&getGeneratorOwner(), &getRenderModel());
        generatorTickMessages.ensureStorageAllocated (ClockTickManager::maxMessagesPerTick);
    }

    // 17. visit every page so the sub-project generates the ones never generated
    if (subProject != nullptr)
    {
        // Runs numberOfPages + 1 times: the last pass selects page 0 again, so construction ends
        // on the first page after every page has been visited once.
        for (int i = 0; i <= numberOfPages; ++i)
        {
            setCurrentPageNumber (i < numberOfPages ? i : 0, false);
            subProject->calculateGenerateButtonActiveState();
        }
    }

    // 18. derived timing
    recomputeTimingValues();

    // 19. news service
    setUpNewsService();

    // Made last in construction; the destructor resets it early, before the sub-models, sequencers
    // and pages are released.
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

// Copies what the origin captured and builds only the offline-render parts; callbackLock is always
// this model's own lock.
PluginModel::PluginModel (RenderContextTag, const RenderContextOrigin& origin)
    : buildConfig (origin.buildConfig),
      callbackLock (&ownLock)
{
    // Must be set before preallocateBlockState runs below, which then sizes the sequencer pool to
    // zero for a render context.
    isRenderContext = true;
    isOvidaneIdentity = origin.isOvidaneIdentity;
    isAlverineIdentity = origin.isAlverineIdentity;
    isOvidaneOrAlverine = origin.isOvidaneOrAlverine;
    variables = origin.variables;
    hostType = origin.hostType;
    devMode = origin.devMode;
    // The transport is prepared at the owner's sample rate, so ticks map to samples as in the
    // owning instance.
    tickClock.transport.prepare (origin.sampleRate);
    offlineRenderActive = 1;
    pageSwitchingEnabled = true;

    inputTransformer = std::make_unique<InputTransformer>();
    ccTickManager = std::make_unique<CcTickManager> (96);

    preallocateBlockState();

    // Page loading reads through a LoadSave; the settings file is not read.
    loadSave = std::make_unique<LoadSave> (this);

    // The recorder's messages are for views; a context has none.
    midiFileRecorder = std::make_unique<MidiFileRecorder> ([] (juce::ActionBroadcaster&, ModelMessage) {});

    heldNotes.clear();
    for (int i = 0; i < numberOfPages; ++i)
        pages.add (new PageModel (this, i));

    recomputeTimingValues();
}

// Captures exactly the fields the render-context constructor reads, including the current sample
// rate, so a context can be built from this value alone.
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
    origin.sampleRate = tickClock.sampleRate();
    return origin;
}

void PluginModel::preallocateBlockState()
{
    deferredNoteOns.fill (-1);
    // Room for one key per channel and note number (16 × 128 = 2048), reserved before any block
    // runs.
    deferredNoteOnKeys.ensureStorageAllocated (16 * 128);
    tickMessages.ensureStorageAllocated (4096);
    sequencers.ensureStorageAllocated (SequencerPool::capacity);
    // A render context's blocks run on a worker, where making a sequencer when first
    // needed is allowed: it seldom needs more than a few of the pool's 256.
    sequencerPool = std::make_unique<SequencerPool> (isRenderContext ? 0 : SequencerPool::capacity);
}

void PluginModel::recomputeTimingValues()
{
    // The generator's tempo drives both values; without a generator the transport runs at 120 bpm
    // and generator ticks get no sample length.
    const double generatorTempo = generatorModel != nullptr ? generatorModel->bpm.load() : 0.0;
    double tempo = generatorModel != nullptr ? generatorTempo : 120.0;
    // A generator tempo at or below zero still gives the transport 120 bpm, while
    // samplesPerGeneratorTick below stays 0.
    if (tempo <= 0.0)
        tempo = 120.0;
    tickClock.transport.setTempo (tempo);
    // Samples per tick is sampleRate × 60 / tempo / ticksPerQuarter: at 48000 Hz, 120 bpm and 96
    // ticks per quarter, 48000 × 60 / 120 / 96 = 250 samples.
    tickClock.samplesPerGeneratorTick = generatorTempo > 0.0 ? tickClock.sampleRate() * 60.0 / generatorTempo / tickClock.ticksPerQuarter() : 0.0;
}

PluginModel::~PluginModel()
{
    isBeingDestroyed = true;
    // From here on every juce::WeakReference to this model reads null.
    masterReference.clear();
    // Work on a progress task's thread stops before the models it uses go.
    firstOpenTask.reset();
    presetScanTask.reset();
    messagePump.reset();
    stopTimer();

    subProject.reset();
    generatorModel.reset();
    midiConverterModel.reset();

    // Sequencers go back to the pool they came from, which is reset only at the very end, so the
    // pool outlives every release.
    for (auto* s : sequencers)
        sequencerPool->release (s);
    sequencers.clear();
    // clear (true) deletes the page models as well as emptying the array.
    pages.clear (true);
    patternRegistry.clear();

    midiFileRecorder.reset();
    loadSave.reset();
    tagBrowserDataModel.reset();
    versionManager.reset();

    // A render context never registered with the settings relay, so it skips this; otherwise the
    // instance whose decrement finds the count at 1 or below deletes the shared helper and resets
    // the count.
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

    // Flavour "2" starts from a built-in block of variable lines that the resources below can
    // override.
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

    // Each resource found is appended after a newline, in the order above; a missing or empty
    // resource is skipped, so an identity without its own file keeps the earlier values.
    for (const auto& name : resources)
    {
        int size = 0;

        if (const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size); data != nullptr && size > 0)
            text << "\n" << StringTools::fromLatin1 (data, size);
    }

    variables.parse (text);
}


//==============================================================================
void PluginModel::checkSettingsFolderIsWritable()
{
    // Clears the error text, then judges the folder writable if the test file already exists or
    // can be written now.
    settingsFolderErrorText = {};
    const auto folder = LoadSave::settingsDirectory();
    const auto testFile = folder.getChildFile ("testWrite");

    // An existing test file counts as proof of writing, so nothing is written on later starts.
    if (testFile.existsAsFile())
        return;

    // Writes an empty test file; whether it then exists is the test, since the write's own result
    // is not checked.
    testFile.replaceWithText ("", false, false, "\r\n");

    if (testFile.existsAsFile())
        return;

    // Reached only when both checks fail: the flag is set and the message names the folder and the
    // support page.
    settingsFolderNotWritable = true;
    settingsFolderErrorText = juce::String ("Error: It is not possible to write to the settings directory.\n"
                                            "This is a severe error that means that the product won't work properly.")
                            + "\n\nSettings directory:\n" + folder.getFullPathName()
                            + "\n\nYou can contact the Tavernel support here:\n" + makerSiteUrl ("support");
}

void PluginModel::setUpNewsService()
{
    auto& news = *updatesAndMessages;
    // The news folder sits under the base directory's data/ud and is created if missing.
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
    // Whether the service runs is decided last, once every field above is set, from the version
    // manager's main marker file.
    news.decideWhetherEnabled (versionManager->getMainMarkerFile());
}
