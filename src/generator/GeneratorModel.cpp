/*
 * Builds the generator's model and takes it apart again. The constructor reads chord transform
 * actions, automatic-sound rules and sound-font names from the owner's variables and files, builds
 * the package list, creates the preview player, runs init, and only then creates the render
 * executor. init resets the settings and, unless asked for settings only, reloads the presets and
 * gives them automatic sounds. Without an owner, every variable is its default and only the
 * automatic sound is offered. The destructor stops every user of the presets and the player before
 * it deletes them.
 */
#include "generator/GeneratorModel.h"

#include "generator/RenderContext.h"
#include "generator/RenderExecutor.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "tools/StringTools.h"
#include "tools/Tools.h"
#include "tools/TextInput.h"

namespace
{
// The sound names are one short line per sound font.
constexpr juce::int64 maxSoundNamesFileBytes = 1024 * 1024;

// "key = value" pieces of a ";"-separated variable, line breaks removed; pieces without
// "=" are skipped.
template <typename Fn>
void forEachKeyValuePiece (const juce::String& text, Fn&& fn)
{
    // For example, "x=1;\ny=2;z" gives x with 1 and y with 2, while z is skipped because it has no
    // "=".
    for (auto piece : StringTools::getStringArrayFromString (text, ";", false))
    {
        piece = piece.removeCharacters ("\n");

        if (! piece.contains ("="))
            continue;

        const auto pair = KeyValueStringPair::fromString (piece, "=");
        fn (pair.key, pair.value);
    }
}
}

GeneratorModel::GeneratorModel (GeneratorOwner* generatorOwner, RenderModel* model)
    : owner (generatorOwner),
      renderModel (model)
{
    forEachKeyValuePiece (getVariable ("chordTransformActions"),
                          [this] (const juce::String& key, const juce::String& value)
                          { chordProgressionModel.chordTransformMap.set (key, value); });

    ChordProgressionGenerator::registerAlgorithms (chordProgressionModel.generator,
                                                   [this] (const juce::String& name) { return getVariable (name); });

    // Before init: it gives the packages their preset families.
    buildPackageList();

    readSoundNames();
    startFavouritesWatch();

    chordProgressionModel.addActionListener (this);

    generatorMidiPlayer = std::make_unique<GeneratorMidiPlayer> (owner, this, &chordProgressionModel);

    init (false);

    // The executor gets a render owner only when both a render model and an owner exist, and
    // nullptr otherwise.
    renderExecutor = std::make_unique<RenderExecutor> (*this, renderModel != nullptr && owner != nullptr ? owner->getRenderOwner() : nullptr, 0);

    // Without an owner, the timing values are not recomputed and no chord loader is installed.
    if (owner == nullptr)
        return;

    owner->recomputeTimingValues();

    // The loader captures this, so the destructor clears it before the chord model goes.
    owner->setChordProgressionLoader ([this] (const juce::String& text)
    {
        chordProgressionModel.loadChordProgressionFromDataString (text, false);
    });
}

GeneratorModel::~GeneratorModel()
{
    // Nothing that still runs may reach a preset or the player once they are gone: first
    // every user of them stops, then they are deleted. Render workers go first.
    messagesEnabled = false;
    // With messagesEnabled false, the player's notify and sendMessageIfEnabled stay silent for the
    // rest of the teardown, so the stops in cleanUpPlayback call no listener.
    idleAlive.reset();
    idleCallbacks.clear();
    stopFavouritesWatch();
    renderExecutor.reset();
    if (owner != nullptr)
        owner->setChordProgressionLoader (nullptr);
    chordProgressionModel.removeActionListener (this);
    cleanUpPlayback();

    // Cleared before the presets are deleted, so it never points at a deleted one.
    activePatchModel = nullptr;
    generatorMidiPlayer.reset();
    patchModels.clear (true);
    packageBrowserModel.reset();
}

juce::String GeneratorModel::getVariable (const juce::String& name) const
{
    return getStringVariable (name);
}

juce::String GeneratorModel::getStringVariable (const juce::String& name, const juce::String& defaultValue) const
{
    return owner != nullptr ? owner->getStringVariable (name, defaultValue) : defaultValue;
}

void GeneratorModel::storeSetting (const juce::String& name, const juce::String& value)
{
    if (owner != nullptr)
        owner->storeSetting (name, value);
}

void GeneratorModel::readSoundNames()
{
    // Without an owner there is no synth to ask, so the list holds the automatic sound alone.
    if (owner == nullptr)
    {
        soundNames.add (automaticSound);
        return;
    }

    // The file under the product's base directory wins, and the data directory's copy is read only
    // when it is missing.
    auto file = Tools::getBaseDirectory (owner->productIdentity(), true)
                    .getChildFile ("data").getChildFile ("sounds").getChildFile ("names.txt");

    if (! file.existsAsFile())
        file = LoadSave::dataDirectory().getChildFile ("sounds").getChildFile ("names.txt");

    if (file.existsAsFile())
    {
        const auto installed = owner->getPreviewSynth()->getAvailableSoundFontNames();
        juce::String text;
        // Reads at most 1 MiB, however large the file is.
        TextInput::readFile (file, text, maxSoundNamesFileBytes);
        auto lines = juce::StringArray::fromTokens (text, "\n", "");
        lines.removeEmptyStrings (true);

        for (const auto& line : lines)
        {
            if (! line.contains ("="))
                continue;

            const auto pair = KeyValueStringPair::fromString (line, "=");

            // Keys containing "//" count as commented out, and sounds the preview synth has not
            // installed are left out, so the list offers only sounds that can play.
            if (pair.key.contains ("//") || ! installed.contains (pair.value))
                continue;

            soundNameMap.set (pair.key, pair.value);
            soundNames.add (pair.key);
        }
    }

    // The automatic sound always comes first. The "----" divider is added only when at least one
    // name follows, e.g. automatic, ----, Piano, Strings.
    soundNames.insert (0, automaticSound);

    if (soundNames.size() > 1)
        soundNames.insert (1, "----");
}

// With onlyResetSettings, the chord model, the preset list and the sounds the presets were given
// stay as they are.
void GeneratorModel::init (bool onlyResetSettings)
{
    currentPageIndex = 0;
    bpm = 120.0;
    swing = 0.5;
    swingType = 16;
    octaveShift = 0;
    speedModificator = 1.0;
    externalInputChoice = 0;
    velocityInputChoice = 0;
    hashCodeForChordsAndScale = 0;
    soundName = automaticSound;
    scaleModel.init();
    searchString.clear();
    selectedTags.clear();
    selectedTagsPerCluster.clear();
    activePatchModel = nullptr;

    if (onlyResetSettings)
        return;

    chordProgressionModel.generatorModel = this;
    chordProgressionModel.init();

    loadFullListOfPatches();
    prepareTags();
    updatePackageDescriptions();
    applyAutomaticSounds();
}

void GeneratorModel::applyAutomaticSounds()
{
    struct Rule
    {
        juce::StringArray keywords;
        juce::String sound;
    };

    juce::Array<Rule> rules;

    forEachKeyValuePiece (getVariable ("automaticSoundsFromNames"),
                          [&rules] (const juce::String& ruleName, const juce::String& sound)
                          {
                              // A rule name such as "Pad + Warm" gives the keywords "Pad" and
                              // "Warm". A preset matches when its name holds every keyword,
                              // ignoring case, and a rule left without keywords matches every
                              // preset.
                              Rule rule { juce::StringArray::fromTokens (ruleName, "+", ""), sound };
                              rule.keywords.trim();
                              rule.keywords.removeEmptyStrings (true);
                              rules.add (rule);
                          });

    if (rules.isEmpty())
        return;

    for (auto* patch : patchModels)
    {
        for (const auto& rule : rules)
        {
            bool matches = true;

            for (const auto& keyword : rule.keywords)
                matches = matches && patch->name.containsIgnoreCase (keyword);

            // Only the first matching rule applies to a preset, so the order of the rules in the
            // variable decides.
            if (matches)
            {
                if (patch->soundName != rule.sound)
                    patch->soundName = rule.sound;
                break;
            }
        }
    }
}

void GeneratorModel::actionListenerCallback (const juce::String& message)
{
    // Chords becoming available switch to page 1. A transform that is OK first refilters the
    // presets and invalidates the renders, then switches to page 2.
    if (message == ChordProgressionModel::availableMessage)
    {
        setCurrentPageIndex (1);
    }
    else if (message == ChordProgressionModel::transformedIsOkMessage)
    {
        filterPatches();
        invalidateRenders();
        setCurrentPageIndex (2);
    }
}

void GeneratorModel::sendMessageIfEnabled (const juce::String& message)
{
    // Once messagesEnabled is false, as during teardown, nothing is broadcast.
    if (messagesEnabled)
        sendActionMessage (message);
}
