/*
 * Setters for the generator's page, sound name, swing grid and chord-and-scale hash, plus the
 * package and sound-name lookups they rely on. Each setter returns early on an unchanged value and
 * otherwise sends its own change message. Changes that alter the rendered output call
 * invalidateRenders, which bumps renderGeneration, cancels the executor and marks every preset
 * ungenerated.
 */
#include "generator/GeneratorModel.h"

#include <limits>

#include "generator/RenderExecutor.h"
#include "sound/SynthAudioSource.h"
#include "storage/LoadSave.h"
#include "tools/SafePaths.h"

void GeneratorModel::setCurrentPageIndex (int pageIndex)
{
    if (pageIndex == currentPageIndex)
        return;

    // The host-synced preview goes from the old file straight to the page's own.
    const DawSyncedMidiFilePlayer::ChangeBatch previewChange (dawSyncedMidiFilePlayer);
    cleanUpPlayback();
    currentPageIndex = pageIndex;

    // On page 2, when isAlverineIdentity holds and the active preset lacks data, presets are
    // filtered and re-rendered on this thread first. The active preset's file then goes to the
    // preview. Page 1 previews the transformed chord progression. Other pages keep the empty
    // preview left by cleanUpPlayback.
    if (pageIndex == 2)
    {
        if (isAlverineIdentity()
            && (activePatchModel == nullptr || ! activePatchModel->isDataGenerated))
        {
            filterPatches();
            invalidateRenders();
            generatePatchesOutput (false, true, false, {});
        }

        if (activePatchModel != nullptr)
            setMidiFileForDawPlay (activePatchModel->midiFile, getChordProgressionEnd(), getEffectiveSoundName(),
                                   activePatchModel->gainModificator);
    }
    else if (pageIndex == 1)
    {
        setMidiFileForDawPlay (chordProgressionModel.transformedMidiFile, -1, {}, 1.0f);
    }

    sendMessageIfEnabled (pageIndexMessage);
}

void GeneratorModel::setSoundName (const juce::String& newSoundName)
{
    if (newSoundName == soundName)
        return;

    soundName = newSoundName;

    // The synth is only updated when getEffectiveSoundName has something to resolve: either an
    // active preset, or a mapped name other than automaticSound.
    const bool hasEffectiveName = activePatchModel != nullptr
                               || (soundName != automaticSound && soundNameMap.contains (soundName));

    if (hasEffectiveName)
    {
        auto& synth = *owner->getPreviewSynth();
        synth.soundName = getEffectiveSoundName();
        // The gain stays at 1.0 until the next setMidiFileForDawPlay applies a preset's gain.
        synth.previewGain = 1.0f;
        synth.updateOutputGainTarget();

        if (synth.soundMode.load() == 3)
            synth.setUsingSoundFontSound();
    }

    sendMessageIfEnabled (soundNameChangeMessage);
}

void GeneratorModel::setSwingType (int newSwingType)
{
    if (newSwingType == swingType)
        return;

    // Playback stops before the grid changes and the presets must render again. Nothing here
    // starts that render.
    cleanUpPlayback();
    swingType = newSwingType;
    invalidateRenders();
    sendMessageIfEnabled (swingTypeChangeMessage);
}

void GeneratorModel::setHashCodeForChordsAndScale (int value)
{
    if (value == hashCodeForChordsAndScale)
        return;

    hashCodeForChordsAndScale = value;
    // Unlike setSwingType, this leaves the preview playing.
    invalidateRenders();
    sendMessageIfEnabled (hashCodeChangeMessage);
}

namespace
{
// A package name from a script is one file name of printable characters inside the
// packages folder; anything else counts as a missing cover.
bool coverExists (const juce::String& packageName)
{
    // Control characters (below 0x20, and DEL) make the name count as having no cover.
    for (auto p = packageName.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c < 0x20 || c == 0x7f)
            return false;

    // The part of the name from its last dot is replaced by the extension.
    const auto base = packageName.containsChar ('.') ? packageName.upToLastOccurrenceOf (".", false, false)
                                                     : packageName;
    // For "Lo.Fi.v2" the cover looked for is "Lo.Fi.jpg"; "Pop" becomes "Pop.jpg".
    return SafePaths::childOf (LoadSave::dataDirectory().getChildFile ("packages"), base + ".jpg").exists();
}
}

void GeneratorModel::setActivePackage (const juce::String& packageName)
{
    // An empty name means the general collection.
    auto name = packageName.isEmpty() ? juce::String (generalCollection) : packageName;

    // Unless isAlverineIdentity holds or loadPatchesInTvlDirectory is set, a package without a
    // cover image falls back to the general collection.
    if (! owner->isAlverineIdentity() && owner->getStringVariable ("loadPatchesInTvlDirectory").isEmpty()
        && ! coverExists (name))
        name = generalCollection;

    if (name == activePackageName)
        return;

    activePackageName = name;
    sendMessageIfEnabled (activePackageNameChangedMessage);
}

void GeneratorModel::invalidateRenders()
{
    // Results still on their way belong to the old settings.
    ++renderGeneration;

    if (renderExecutor != nullptr)
        renderExecutor->cancel();

    // Every preset becomes ungenerated, and all presets except the active one are hidden.
    for (auto* patch : patchModels)
    {
        patch->setIsDataGenerated (false, false);

        if (patch != activePatchModel)
            patch->setIsShowing (false);
    }
}

juce::String GeneratorModel::getEffectiveSoundName() const
{
    // The sound is resolved in this order. With soundName equal to automaticSound and an active
    // preset, the preset's sound is used. Otherwise a soundNameMap entry is used, then the active
    // preset's sound, and finally an empty string when there is no active preset.
    if (soundName == automaticSound && activePatchModel != nullptr)
        return activePatchModel->soundName;

    if (soundNameMap.contains (soundName))
        return soundNameMap[soundName];

    return activePatchModel != nullptr ? activePatchModel->soundName : juce::String();
}

int GeneratorModel::getChordProgressionEnd() const
{
    const double end = chordProgressionModel.transformedMidiFile.getLastTimestamp();

    // A restored progression may hold any time; ticks stay within the int range.
    return (int) juce::jmin (end, (double) std::numeric_limits<int>::max());
}
