/*
 * Connects the active preset to the preview players. Choosing a preset can load its MIDI into the
 * host-synced player, and setMidiFileForDawPlay sets up the preview synthesiser's sound, high-pass
 * filter and gain around that load. cleanUpPlayback stops the generator's own player and empties
 * the synced one.
 */
#include "generator/GeneratorModel.h"

#include "sound/SynthAudioSource.h"

void GeneratorModel::setActivePatchModel (PatchModel* patch, bool play)
{
    // Choosing the preset that is already active neither replays it nor resends the message.
    // Clearing to null sends no message either.
    if (patch == activePatchModel)
        return;

    activePatchModel = patch;

    if (patch == nullptr)
        return;

    if (play)
        setMidiFileForDawPlay (patch->midiFile, getChordProgressionEnd(), getEffectiveSoundName(), patch->gainModificator);

    // The active package follows the preset's parent package.
    setActivePackage (patch->getParentPackage());
    sendMessageIfEnabled (activePatchModelChangedMessage);
}

void GeneratorModel::setMidiFileForDawPlay (juce::MidiFile file, int length, const juce::String& newSoundName, float gain)
{
    auto* synth = owner != nullptr ? owner->getPreviewSynth() : nullptr;

    if (synth != nullptr)
    {
        synth->soundName = newSoundName;
        // The gain is held at 1.0 while the file is swapped. It is set to the preset's gain only
        // after the filter has been updated.
        synth->previewGain = 1.0f;

        if (synth->soundMode.load() == 3)
            synth->setUsingSoundFontSound();
    }

    dawSyncedMidiFilePlayer.setMidiFileForDawPlay (file, length);

    if (synth != nullptr)
    {
        // Sounds made for the generator ("tvl_") keep their lowest notes.
        synth->highPassCutoff = newSoundName.toLowerCase().contains ("tvl_") ? 2.0 : 71.0;
        synth->highPassQ = 0.42;
        synth->updateHighPassCoefficients();

        synth->previewGain = gain;
        synth->updateOutputGainTarget();
    }

    // Sent even when no preview synth exists.
    sendMessageIfEnabled (setMidiFileForDawPlayMessage);
}

void GeneratorModel::cleanUpPlayback()
{
    if (generatorMidiPlayer != nullptr)
        generatorMidiPlayer->stop();

    // An empty file with length -1 clears the host-synced preview.
    dawSyncedMidiFilePlayer.setMidiFileForDawPlay (juce::MidiFile(), -1);
}
