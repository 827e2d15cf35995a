#include "chords/ChordProgressionModel.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>
#include <cmath>

#include "chords/ChordProgressionLimits.h"
#include "storage/MidiDataModel.h"
#include "tools/StringTools.h"
#include "tools/MidiFileInput.h"
#include "tools/TextInput.h"
#include "tools/MidiTools.h"
#include "tools/SafePaths.h"

namespace
{
    void showError (ChordProgressionOwner* owner, const juce::String& message)
    {
        UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error", message, "OK",
                                                    owner != nullptr ? owner->getDialogParent() : nullptr);
    }

    juce::File existingFile (const juce::String& path)
    {
        const auto file = SafePaths::absolute (path);
        return file != juce::File() && file.existsAsFile() ? file : juce::File();
    }
}

int ChordProgressionModel::hashOfDataString (const juce::String& text)
{
    juce::uint32 h = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        h = 31u * h + (juce::uint32) p.getAndAdvance();

    // In 64 bits, so that the absolute value of INT_MIN does not overflow; 0 means "no
    // progression" to the generator and the page scripts, so a text never hashes to it.
    const auto magnitude = std::llabs ((long long) (juce::int32) h);
    return (int) juce::jlimit (1LL, (long long) INT_MAX, magnitude);
}

bool ChordProgressionModel::loadChordProgressionFromDataString (const juce::String& text, bool setHash)
{
    if (text.isEmpty())
        return false;

    const auto parts = StringTools::getStringArrayFromString (text, "^", false);

    if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;

    // The text keeps the progression's time signature (one out of range reads as 4/4), so
    // that a progression comes back with the bars it was saved with.
    int textNumerator = 4, textDenominator = 4;
    ChordProgressionLimits::readTimeSignatureOfText (parts[0], textNumerator, textDenominator);

    if (! isValidTimeSignature (textNumerator, textDenominator))
        textNumerator = textDenominator = 4;

    // Held to the longest progression a user can make, before either part is read: chords
    // before the start or past the end would render nothing, and a text far beyond it
    // would fill the memory.
    for (const auto& part : { parts[0], parts[1] })
    {
        if (const auto why = ChordProgressionLimits::refusalOfText (part); why.isNotEmpty())
        {
            showError (generatorModel, why);
            return false;
        }
    }

    // Both parts are read before anything changes: a transformed part without notes
    // leaves the model as it was.
    MidiDataModel original, transformed;
    original.setFromString (parts[0]);
    transformed.setFromString (parts[1]);

    if (! hasNoteOn (transformed.sequence))
        return false;

    appliedChanges.clear();
    clearProgressions();
    setTimeSignature (textNumerator, textDenominator);
    chordProgressionAvailable = false;

    if (generatorModel != nullptr)
        generatorModel->getScaleModel() = original.scale;

    transformedSequence = transformed.sequence;
    setTransformedTrack();
    setOriginal (original.sequence);
    chordProgressionAvailable = true;

    if (setHash)
    {
        if (generatorModel != nullptr)
            generatorModel->setHashCodeForChordsAndScale (hashOfDataString (getChordProgressionDataString()));

        sendMessageIfEnabled (transformedIsOkMessage);
    }
    else
    {
        previewTransformed();
        sendMessageIfEnabled (updateMessage);
        sendMessageIfEnabled (availableMessage);
    }

    return true;
}

void ChordProgressionModel::loadChordProgressionFromMidiFile (const juce::String& path)
{
    const auto file = existingFile (path);

    if (file == juce::File())
        return;

    if (file.getSize() > maxMidiFileBytes)
        return showError (generatorModel, midiFileTooLargeText);

    juce::MidiFile midi;

    // Without the framework's pairing, which searches onwards from each note-on: the
    // notes are paired once they are tidied.
    if (! MidiFileInput::read (file, midi, false))
        return showError (generatorModel, "Couldn't load MIDI file!");

    const int ticksPerQuarter = midi.getTimeFormat();

    if (ticksPerQuarter == 0)
        return showError (generatorModel, "The MIDI file's division is 0 ticks per quarter note.");

    if (ticksPerQuarter < 0)
        return showError (generatorModel, "The MIDI file works with a time format that couldn't get recognized.");

    if (midi.getNumTracks() == 0)
        return showError (generatorModel, "The MIDI file doesn't contain any tracks.");

    const juce::MidiMessageSequence* chosen = nullptr;

    for (int i = 0; i < midi.getNumTracks() && chosen == nullptr; ++i)
        if (hasNoteOn (*midi.getTrack (i)))
            chosen = midi.getTrack (i);

    if (chosen == nullptr)
        return showError (generatorModel, "The MIDI file doesn't contain any notes.");

    int fileNumerator = 4, fileDenominator = 4;
    readTimeSignature (midi, fileNumerator, fileDenominator);

    // In floating point: an integer factor tpq / 96 is 0 below 96 ticks per quarter.
    juce::MidiMessageSequence notes;

    // Note events with a data byte above 127 are malformed and left out.
    const auto wellFormed = [] (const juce::MidiMessage& m)
    {
        return m.getRawDataSize() >= 3 && m.getRawData()[1] < 0x80 && m.getRawData()[2] < 0x80;
    };

    for (auto* holder : *chosen)
        if (holder->message.isNoteOnOrOff() && wellFormed (holder->message))
            notes.addEvent (holder->message.withTimeStamp (std::floor (holder->message.getTimeStamp() * 96.0 / ticksPerQuarter)));

    auto tidied = sanitizeChordProgression (notes, fileNumerator, fileDenominator);

    // Notes too short for the chord grid all vanish in tidying, which leaves no progression.
    if (! hasNoteOn (tidied))
        return showError (generatorModel, "The MIDI file doesn't contain any notes.");

    if (! isWithinLongestProgression (tidied))
        return showError (generatorModel, "The MIDI file's chord progression is longer than " + juce::String (maxBars) + " bars of 4/4.");

    setTimeSignature (fileNumerator, fileDenominator);
    setOriginal (std::move (tidied));

    generator.lastAlgorithmName = {};
    transformOriginalWithPotentialMovements();
    setScaleForOriginalChordProgressionAutomatically();
    chordProgressionAvailable = true;
    sendMessageIfEnabled (availableMessage);
}

juce::MidiMessageSequence ChordProgressionModel::getTestChordProgression (bool hold)
{
    // With hold, the third chord keeps the second chord's 57 and 60 sounding.
    const int heldEnd = hold ? 1151 : 767;
    struct Note { int note, on, off; };
    std::vector<Note> notes { { 36, 96, 383 }, { 48, 96, 383 }, { 52, 96, 383 }, { 55, 96, 383 },
                              { 45, 384, 767 }, { 57, 384, heldEnd }, { 60, 384, heldEnd }, { 64, 384, 767 },
                              { 41, 768, 1151 }, { 53, 768, 1151 } };

    if (! hold)
        notes.insert (notes.end(), { { 57, 768, 1151 }, { 60, 768, 1151 } });

    notes.insert (notes.end(), { { 43, 1152, 1535 }, { 55, 1152, 1535 }, { 59, 1152, 1535 }, { 62, 1152, 1535 } });

    juce::MidiMessageSequence chords;

    for (const auto& n : notes)
        addNote (chords, n.note, n.on, n.off);

    chords = MidiTools::withMatchedPairs (std::move (chords));
    return chords;
}

void ChordProgressionModel::loadTestChordProgression (bool hold)
{
    clearProgressions();
    setOriginal (sanitizeChordProgression (getTestChordProgression (hold)));

    setScaleForOriginalChordProgressionAutomatically();
    appliedChanges.clear();

    // The test chords carry their bass: no transformation.
    transformedIsCopyOfOriginal();

    previewTransformed();
    sendMessageIfEnabled (updateMessage);
    chordProgressionAvailable = true;
    sendMessageIfEnabled (availableMessage);
}

void ChordProgressionModel::loadChordProgressionFromDirectoryWithFileDialog (const juce::String& folder)
{
    UserInteraction::FileChooserRequest request;
    request.title = "Choose a chord progression...";
    request.filePatterns = "*.cps";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.useNativeDialog = true;
    request.parent = generatorModel != nullptr ? generatorModel->getMainContentComponent() : nullptr;

    if (const auto start = SafePaths::absolute (folder); start != juce::File() && start.isDirectory())
        request.initialFileOrDirectory = start;

    // The old dialog goes first; deleting it means its answer never comes.
    fileChooser.reset();
    fileChooser = UserInteraction::get().launchFileChooser (request, [this] (const juce::Array<juce::URL>& results)
    {
        juce::String path;

        for (const auto& url : results)
            path = url.isLocalFile() ? url.getLocalFile().getFullPathName() : url.toString (false);

        chordFileChosen (path);
    });
}

void ChordProgressionModel::chordFileChosen (const juce::String& path)
{
    const auto file = existingFile (path);

    if (file == juce::File())
        return;

    juce::String text;
    TextInput::readFile (file, text);
    loadChordProgressionFromDataString (text.trim(), false);
    generator.lastAlgorithmName = {};
}

void ChordProgressionModel::calculateChordProgressionReferenceStringForEdit (bool clear)
{
    referenceStringForEdit = clear ? juce::String() : getChordProgressionDataString();
}
