/*
 * Drives the preview synthesiser by choosing between the sine instrument and a sound font found by
 * name in the shared or user sounds folder, reading the font's gain file and broadcasting each
 * switch. prepareToPlay sizes the MIDI collector and the block buffer ahead of time.
 * getNextAudioBlock takes each block's messages and renders either the sine voices or the sound
 * font split at event positions, then runs the high-pass filters and the smoothed output gain. The
 * sound-font synthesiser is acquired once per block and released before filtering, and note-offs
 * also go to the instrument that is not playing.
 */
#include "sound/SynthAudioSource.h"

#include "tools/LeadingNumbers.h"
#include "tools/FolderListing.h"
#include "tools/ResidentMemory.h"
#include "tools/SafePaths.h"
#include "tools/TextInput.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Tried in this order, so for "Piano" the file Piano.sf2 wins over Piano_.sf2, Piano.sf3 and
// Piano_.sf3.
const char* const fontFileEndings[] = { ".sf2", "_.sf2", ".sf3", "_.sf3" };
const juce::String fallbackSoundName ("Grand Piano");

juce::File findFontFile (const juce::File& soundsFolder, const juce::String& fontName)
{
    // An unset folder finds nothing; callers read the default File as "not found".
    if (soundsFolder.getFullPathName().isEmpty())
        return {};

    // The name comes from a state: a file it names outside the folder is ignored.
    for (auto* ending : fontFileEndings)
    {
        auto candidate = SafePaths::resolveInside (soundsFolder, fontName + ending);

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}

bool isNoteOff (const juce::uint8* data, int numBytes)
{
    // The velocity byte data[2] is read, so shorter messages never count as note-offs.
    if (numBytes < 3)
        return false;

    const int type = data[0] & 0xF0;
    // A note-on with velocity 0 counts as a note-off, as in MIDI running practice.
    return type == 0x80 || (type == 0x90 && data[2] == 0);
}

// A gain file holds one number; anything bigger is not read.
constexpr juce::int64 maxGainFileBytes = 1024;

// Reads a font's gain file: one decimal number; 1 when there is no file, it is empty or
// too big, 0 when its text does not start with a number.
double readGainFile (const juce::File& gainFile)
{
    juce::String text;

    // A read that fails, as for a missing or oversized file, gives unity gain.
    if (! TextInput::readFile (gainFile, text, maxGainFileBytes))
        return 1.0;

    text = text.removeCharacters ("\n").trim();

    if (text.isEmpty())
        return 1.0;

    const double gain = LeadingNumbers::readDouble (text);
    // A non-finite result mutes the font rather than passing through.
    return std::isfinite (gain) ? gain : 0.0;
}

// The collector's queue keeps its storage once grown, but starts with none: filled once
// here (and emptied by the reset that follows), it neither grows nor faults on the audio
// thread. Its storage is private, so it is written through events: long system-exclusive
// ones, so that a large room takes few of them.
void growCollectorQueue (juce::MidiMessageCollector& collector, double sampleRate, int numBytes)
{
    // Bytes each event costs beyond its data: a 4-byte time and a 2-byte size, plus the F0 and F7
    // that wrap system-exclusive data.
    constexpr int eventHeader = (int) (sizeof (juce::int32) + sizeof (juce::uint16)) + 2;
    constexpr int longestData = 60000;
    collector.reset (sampleRate);
    collector.ensureStorageAllocated ((size_t) numBytes);
    const std::vector<juce::uint8> zeros ((size_t) longestData, 0);
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    for (int left = numBytes; left > eventHeader;)
    {
        // With 8192 bytes, one event of 8184 data bytes fills the room exactly and leaves 0.
        const int size = juce::jmin (longestData, left - eventHeader);
        collector.addMessageToQueue (juce::MidiMessage::createSysExMessage (zeros.data(), size).withTimeStamp (now));
        left -= size + eventHeader;
    }
}
}

SynthAudioSource::SynthAudioSource (const SoundFontFolders& soundFolders)
    : folders (soundFolders)
{
    // Gives the collector a rate, so messages queued before the first preparation can be timed.
    midiCollector.reset (44100.0);

    // A 35 Hz filter at 44100 Hz serves until prepareToPlay publishes coefficients from
    // highPassCutoff and highPassQ.
    const auto initialCoefficients = juce::IIRCoefficients::makeHighPass (44100.0, 35.0, 1.0);

    for (auto& filter : highPass)
        filter.setCoefficients (initialCoefficients);

    // Voices get a rate before the first preparation, so a stray block can't divide by 0.
    synthesiser.setCurrentPlaybackSampleRate (44100.0);
    blockMidi.ensureSize ((size_t) midiBytesPerBlock);

    // The list is still empty here, so the folders are scanned; later calls return this cached
    // list.
    soundFontNames = getAvailableSoundFontNames();
    soundName = fallbackSoundName;

    for (int i = 0; i < numSineVoices; ++i)
        synthesiser.addVoice (new SineWaveVoice());

    // Starts off and suspended; the broadcast lets listeners read the initial state.
    soundMode = 0;
    suspended = true;
    sendActionMessage (synthChangeMessage);
}

SynthAudioSource::~SynthAudioSource() = default;

void SynthAudioSource::setSoundNumber (int number)
{
    // Sound 1 is handled as the sound font.
    if (number == 1)
        number = 3;

    switch (number)
    {
        case 0:
            soundMode = 0;
            suspended = true;
            sendActionMessage (synthChangeMessage);
            break;

        case 2:
            setUsingSineWaveSound();
            break;

        case 3:
            // With no font names found at construction, the sound-font choice plays the sine.
            if (soundFontNames.isEmpty())
                setUsingSineWaveSound();
            else
                setUsingSoundFontSound();
            break;

        // Other numbers leave the state as it was.
        default:
            break;
    }
}

void SynthAudioSource::restoreSound (int number, const juce::String& name)
{
    // This runs with the previous soundName; the mode-3 call below then loads the restored name.
    setSoundNumber (number);
    soundName = name;
    previewGain = 1.0f;
    updateOutputGainTarget();

    if (soundMode.load() == 3)
        setUsingSoundFontSound();
}

void SynthAudioSource::setUsingSineWaveSound()
{
    soundMode = 2;
    synthesiser.clearSounds();
    // Channel 0 covers all channels, and without tail-off the voices stop at once, so no earlier
    // note rings under the new sound.
    synthesiser.allNotesOff (0, false);
    synthesiser.addSound (new SineWaveSound());
    suspended = false;
    sendActionMessage (synthChangeMessage);
}

void SynthAudioSource::setUsingSoundFontSound()
{
    // "Name_instrument5": font "Name", program 5.
    auto fontName = soundName;
    int program = 0;
    // The last "_instrument" splits the name: "Strings_instrument12" gives font "Strings" and
    // program 12.
    const int instrumentIndex = soundName.lastIndexOf ("_instrument");

    if (instrumentIndex >= 0)
    {
        fontName = soundName.substring (0, instrumentIndex);
        program = LeadingNumbers::readInt (soundName.substring (instrumentIndex + (int) std::strlen ("_instrument")));
    }

    // The shared folder shadows the user's.
    auto fontFile = findFontFile (folders.sharedSoundsFolder(), fontName);

    if (fontFile == juce::File())
        fontFile = findFontFile (folders.userSoundsFolder(), fontName);

    if (fontFile == juce::File())
    {
        // The fallback is looked for only in the user folder.
        fontFile = findFontFile (folders.userSoundsFolder(), fallbackSoundName);

        if (fontFile != juce::File())
        {
            // The name follows the file that was found, and the program resets to 0.
            soundName = fallbackSoundName;
            program = 0;
        }
    }

    if (fontFile == juce::File())
    {
        setUsingSineWaveSound();
        return;
    }

    // Loads on this thread; the audio thread keeps its sound until the new one is in.
    soundfontSource.installFontFile (fontFile);

    // Beside the font: only the file name is changed.
    const auto gainFile = fontFile.getSiblingFile (fontFile.getFileName().replace (".sf2", "gain.txt").replace (".sf3", "gain.txt"));
    // For Piano.sf2 the gain file is Pianogain.txt beside it; setGain then applies it to every
    // cached synthesiser.
    soundFontGain = readGainFile (gainFile);
    soundfontSource.setGain ((float) soundFontGain);

    // Comes after the install, so it reaches the new current synthesiser; a font that failed to
    // load leaves none, and the change is dropped.
    soundfontSource.programChange (program);
    updateOutputGainTarget();

    // Mode and suspension change only after the font is current and its gain is set.
    soundMode = 3;
    suspended = false;
    sendActionMessage (synthChangeMessage);
}

juce::StringArray SynthAudioSource::getAvailableSoundFontNames()
{
    // Once the list is filled it is returned as it is, so the folders are scanned only while it is
    // empty.
    if (! soundFontNames.isEmpty())
        return soundFontNames;

    juce::StringArray names;

    // Only the folders themselves: a font is found by name there and nowhere below.
    for (const auto& folder : { folders.userSoundsFolder(), folders.sharedSoundsFolder() })
    {
        if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
            continue;

        for (const auto& file : FolderListing::findChildFiles (folder, juce::File::findFiles, false, "*.sf2;*.sf3"))
        {
            auto name = file.getFileNameWithoutExtension();

            // "Piano_.sf2" is listed as "Piano", matching the "_" endings that findFontFile tries.
            if (name.endsWith ("_"))
                name = name.dropLastCharacters (1);

            // The comparison is case-sensitive, so a name present in both folders appears once.
            names.addIfNotAlreadyThere (name, false);
        }
    }

    names.sort (true);
    return names;
}

void SynthAudioSource::updateOutputGainTarget()
{
    // For example, a volume of 0.5 and a preview gain of 0.8 give a target of 0.4.
    outputGainTarget.store (volumeGain.load() * previewGain.load());
}

void SynthAudioSource::updateHighPassCoefficients()
{
    highPassCoefficients.publish (std::make_unique<juce::IIRCoefficients> (
        juce::IIRCoefficients::makeHighPass (currentSampleRate.load(), (float) highPassCutoff.load(), (float) highPassQ.load())));
}

void SynthAudioSource::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    currentSampleRate = sampleRate;
    growCollectorQueue (midiCollector, sampleRate, midiBytesPerBlock);
    // Drops the filler events queued above; the grown storage stays.
    midiCollector.reset (sampleRate);
    ResidentMemory::reserve (blockMidi, midiBytesPerBlock);

    for (auto& filter : highPass)
        filter.reset();

    updateHighPassCoefficients();

    updateOutputGainTarget();
    outputGain.setTargetValue (outputGainTarget.load());

    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
    soundfontSource.prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void SynthAudioSource::releaseResources()
{
    soundfontSource.releaseResources();
}

void SynthAudioSource::noteOffToSine (const juce::uint8* data)
{
    // Status 0x82 gives Synthesiser channel 3, because the low nibble counts from 0; velocity is
    // scaled into 0 to 1 and the voice may release.
    synthesiser.noteOff ((data[0] & 0x0F) + 1, data[1], (float) data[2] / 127.0f, true);
}

void SynthAudioSource::passNoteOffs (fluid_synth_t* fontSynth, bool toSine)
{
    for (const auto event : blockMidi)
    {
        // Only note-offs pass here; every other event is dropped for this instrument.
        if (! isNoteOff (event.data, event.numBytes))
            continue;

        soundfontSource.processMidi (fontSynth, event.data, event.numBytes);

        if (toSine)
            noteOffToSine (event.data);
    }
}

void SynthAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Returns before clearing, so an empty request leaves the buffer untouched.
    if (info.buffer == nullptr || info.numSamples <= 0)
        return;

    auto& buffer = *info.buffer;
    const int start = info.startSample;
    const int numSamples = info.numSamples;

    // The sine voices add into the buffer, so it must start silent.
    info.clearActiveBufferRegion();

    blockMidi.clear();
    midiCollector.removeNextBlockOfMessages (blockMidi, numSamples);

    // Acquired before any branch, and each path below releases it.
    auto* fontSynth = soundfontSource.acquireCurrentSynth();

    if (suspended.load())
    {
        // Silent, but the note-offs still land, so nothing hangs when the sound comes back.
        passNoteOffs (fontSynth, true);
        soundfontSource.releaseCurrentSynth();
        return;
    }

    if (soundMode.load() == 3)
    {
        walkSoundFontBlock (blockMidi, numSamples,
            [&] (int position, int length)
            {
                soundfontSource.render (fontSynth, buffer, start + position, length);
            },
            [&] (const juce::MidiMessageMetadata& event)
            {
                soundfontSource.processMidi (fontSynth, event.data, event.numBytes);

                if (isNoteOff (event.data, event.numBytes))
                    noteOffToSine (event.data);
            });
    }
    else
    {
        // The sine voices get every event, and the sound font gets only the note-offs.
        synthesiser.renderNextBlock (buffer, blockMidi, start, numSamples);
        passNoteOffs (fontSynth, false);
    }

    // Released before filtering, so a message thread waiting to reset the old synthesiser is not
    // held longer.
    soundfontSource.releaseCurrentSynth();

    const float gainTarget = outputGainTarget.load();

    if (gainTarget != outputGain.getTargetValue())
        outputGain.setTargetValue (gainTarget);

    const int numChannels = buffer.getNumChannels();

    if (highPassCoefficients.update())
        for (auto& filter : highPass)
            filter.setCoefficients (*highPassCoefficients.get());

    // A cutoff at or below 20 Hz bypasses the filter, and only the first two channels are
    // filtered.
    if (highPassCutoff.load() > 20.0)
        for (int ch = 0; ch < juce::jmin (numChannels, (int) highPass.size()); ++ch)
            highPass[(size_t) ch].processSamples (buffer.getWritePointer (ch, start), numSamples);

    if (! outputGain.isSmoothing())
    {
        // With no ramp running, one constant gain is applied in a single pass.
        buffer.applyGain (start, numSamples, outputGain.getCurrentValue());
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = outputGain.getNextValue();

            for (int ch = 0; ch < numChannels; ++ch)
                buffer.getWritePointer (ch)[start + i] *= gain;
        }
    }
}
