/*
 * Holds the converter's state: note and event models rebuilt on each load, six groups, a start and
 * end window on a step grid, and an optional target PatternModel. Every change goes out as an
 * action message through send, and bulk edits silence it by clearing sendMessages. Messages from
 * notes, events and groups are forwarded unchanged to the model's own listeners. loadMidiFile
 * reads through MidiConverterFileReader and changes the current state only after a read succeeds.
 * The target pattern is held as a raw pointer and dropped when it reports its deletion.
 */
#include "converter/MidiConverterModel.h"

#include <limits>

#include "converter/MidiConverterFileReader.h"
#include "converter/MidiConverterPatternString.h"

#include "converter/MidiConverterOwner.h"
#include "tools/UserInteraction.h"
#include "tools/FileBytes.h"
#include "tools/MidiFileInput.h"

namespace
{
// The "Error" box of a failed load, on the plug-in's editor or else on the first window
// on the desktop.
void showLoadFailure (MidiConverterOwner* owner, const juce::String& message)
{
    auto& ui = UserInteraction::get();
    auto* parent = owner != nullptr ? owner->getDialogParent() : nullptr;

    if (parent == nullptr)
        parent = ui.getDefaultDialogParent();

    ui.showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error", message, "OK", parent);
}
}

juce::int64 MidiConverterModel::nearestStepBoundary (int ticks, int step)
{
    // Adds (step - 2) / 2 and then rounds down to a multiple of step. With step 24 that adds 11,
    // so 36 goes to 24 and 37 goes to 48. The sum is taken in 64 bits so ticks near the int limit
    // cannot overflow.
    return ((juce::int64) ticks + (step - 2) / 2) / step * step;
}

MidiConverterModel::MidiConverterModel (MidiConverterOwner* o) : owner (o)
{
    copiedNoteData.note = -1;

    for (int i = 0; i < numGroups; ++i)
    {
        auto* group = groups.add (new MidiConverterGroupModel (i));
        // The reset is sent before the listener is added, so it is not forwarded.
        group->reset();
        group->addActionListener (this);
    }
}

MidiConverterModel::~MidiConverterModel()
{
    // The target pattern is released first so it no longer calls back into a model being
    // destroyed. Listeners are removed before the notes and events are freed.
    forgetTargetPattern();
    removeAllActionListeners();

    for (auto* note : notes)
        note->removeActionListener (this);

    notes.clear();
    clearCcAndPitches();

    for (auto* group : groups)
        group->removeActionListener (this);
}

void MidiConverterModel::send (const juce::String& message)
{
    if (sendMessages)
        sendActionMessage (message);
}

void MidiConverterModel::actionListenerCallback (const juce::String& message)
{
    // Children's messages are passed on under the same text and are silenced together with the
    // model's own during bulk edits.
    send (message);
}

bool MidiConverterModel::loadMidiFile (const juce::File& file, bool reportErrors)
{
    MidiConverterFileReader reader;
    bool loaded = false;

    // An empty path or a missing file records an error without reading anything.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        reader.error = "File not available: " + file.getFullPathName();
    }
    else
    {
        juce::MemoryBlock bytes;

        // Reads at most MidiFileInput::maxFileBytes. A failed read gets the generic message.
        if (FileBytes::read (file, bytes, MidiFileInput::maxFileBytes))
            loaded = reader.read (bytes.getData(), bytes.getSize());
        else
            reader.error = "Couldn't load MIDI file!";
    }

    // Set on success as well, to an empty text, because the reader clears error when it starts.
    lastLoadError = reader.error;

    if (! loaded)
    {
        if (reportErrors)
            showLoadFailure (owner, lastLoadError);

        return false;
    }

    // Only after a successful read are the old notes, events, selection and groups replaced.
    for (auto* note : notes)
        note->removeActionListener (this);

    notes.clear();
    clearCcAndPitches();
    currentlySelectedNote = nullptr;
    maxVelocity = 0;

    // Each reset broadcasts resetMessage, which is forwarded to this model's listeners.
    for (auto* group : groups)
        group->reset();

    for (const auto& read : reader.notes)
    {
        auto* note = notes.add (new MidiConverterNoteModel());
        note->note = read.note;
        note->velocity = read.velocity;
        note->startInTicks = read.startInTicks;
        note->endInTicks = read.endInTicks;
        note->lengthInTicks = read.endInTicks - read.startInTicks;
        note->addActionListener (this);
    }

    for (const auto& read : reader.events)
        ccAndPitches.add (new MidiConverterCcAndPitchModel (read.controller, read.value, read.tick))->addActionListener (this);

    controllerNumbers = reader.controllerNumbers;
    maxVelocity = reader.maxVelocity;
    numerator = reader.numerator;
    denominator = reader.denominator;
    numberOfBars = reader.numberOfBars;
    lengthInTicks = reader.lengthInTicks;
    // The window is set straight to the whole material first. setEndPositionInTicks then clamps
    // the end, and it sends a message only if the clamp moves the end.
    startPositionInTicks = 0;
    endPositionInTicks = lengthInTicks;
    setEndPositionInTicks (lengthInTicks);
    lowestNoteShown = reader.lowestNoteShown;
    highestNoteShown = reader.highestNoteShown;
    midiFileName = file.getFileName();
    send (loadMidiFileMessage);
    return true;
}

void MidiConverterModel::clearCcAndPitches()
{
    for (auto* event : ccAndPitches)
        event->removeActionListener (this);

    ccAndPitches.clear();
    controllerNumbers.clear();
}

void MidiConverterModel::setStartPositionInTicks (int ticks)
{
    // A step of at least 1 keeps the divisions and remainders below from using zero.
    const int step = juce::jmax (1, ticksPerStep);
    juce::int64 s = nearestStepBoundary (ticks, step);

    // At least four steps before the end, and on the step grid even when the end is not.
    juce::int64 latest = juce::jmax (juce::int64 (0), (juce::int64) endPositionInTicks - 4 * (juce::int64) step);
    // With an end at 100 and a step of 24, 100 - 96 = 4 rounds down to 0, so the start stays at 0.
    latest -= latest % step;
    s = juce::jlimit (juce::int64 (0), latest, s);

    if (s != startPositionInTicks)
    {
        startPositionInTicks = (int) s;
        send (setStartPositionMessage);
    }
}

namespace
{
// A window end of s ticks within the material, at least 4 and at most maxSteps steps
// after the start (the minimum wins past the end of the material).
int clampWindowEnd (juce::int64 s, const MidiConverterModel& m, int step)
{
    s = juce::jmax (juce::int64 (0), s);
    s = juce::jmin (s, (juce::int64) m.lengthInTicks);
    // The minimum of four steps is applied after the material cap, so it wins when the start lies
    // near the end.
    s = juce::jmax (s, (juce::int64) m.startPositionInTicks + 4 * (juce::int64) step);
    s = juce::jmin (s, (juce::int64) m.startPositionInTicks + (juce::int64) m.maxSteps * step);
    // Brings the 64-bit result back into int range before the cast.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), s);
}
}

void MidiConverterModel::setEndPositionInTicks (int ticks)
{
    const int step = juce::jmax (1, ticksPerStep);
    // Two steps more than the nearest boundary: the end marker is dragged by its left edge.
    storeEnd (clampWindowEnd (nearestStepBoundary (ticks, step) + 2 * (juce::int64) step, *this, step));
}

void MidiConverterModel::storeEnd (int ticks)
{
    if (ticks != endPositionInTicks)
    {
        endPositionInTicks = ticks;
        send (setEndPositionMessage);
    }
}

void MidiConverterModel::setTicksPerStep (int ticks)
{
    // Refuses step sizes below 1 and unchanged values.
    if (ticks < 1 || ticks == ticksPerStep)
        return;

    ticksPerStep = ticks;
    // The start is put on the new grid first, because the end is clamped relative to it. Unlike a
    // dragged end, this end gets no two extra steps.
    setStartPositionInTicks (startPositionInTicks);
    storeEnd (clampWindowEnd (nearestStepBoundary (endPositionInTicks, ticks), *this, ticks));
    send (setTicksPerStepMessage);
}

void MidiConverterModel::setCurrentGroupId (int id)
{
    if (id != currentGroupId)
    {
        currentGroupId = id;
        send (setCurrentGroupIdMessage);
    }
}

void MidiConverterModel::setCurrentlySelectedNote (MidiConverterNoteModel* note)
{
    if (note != currentlySelectedNote)
    {
        currentlySelectedNote = note;
        send (setCurrentlySelectedNoteMessage);
    }
}

void MidiConverterModel::setConsiderSustainCCs (bool shouldConsider)
{
    if (shouldConsider != considerSustainCCs)
    {
        considerSustainCCs = shouldConsider;
        send (sustainHandlingChangedMessage);
    }
}

void MidiConverterModel::setNormalizeVelocity (bool shouldNormalize)
{
    if (shouldNormalize != normalizeVelocity)
    {
        normalizeVelocity = shouldNormalize;
        send (normalizeHandlingChangedMessage);
    }
}

void MidiConverterModel::moveSustainCCsToTheLeft()
{
    for (auto* event : ccAndPitches)
        if (event->controller == MidiConverterCcAndPitchModel::sustainController)
            event->tick = event->tick <= 12 ? 0 : event->tick - 12;

    send (moveSustainCCsToTheLeftMessage);
}

void MidiConverterModel::copyNoteData (MidiConverterNoteModel* note)
{
    if (note != nullptr)
        copiedNoteData.copySettingsFrom (*note);
}

void MidiConverterModel::pasteNoteData (MidiConverterNoteModel* note)
{
    if (note != nullptr)
        note->copySettingsFrom (copiedNoteData);
}

void MidiConverterModel::selectAllNotes()
{
    // Silences the per-note messages so listeners get one summary message instead.
    sendMessages = false;

    for (auto* note : notes)
        note->setGroupId (currentGroupId);

    sendMessages = true;
    send (selectAllNotesMessage);
}

void MidiConverterModel::setSelectedNotesToCorrespondingTriggerNumbers()
{
    sendMessages = false;

    for (auto* note : notes)
        if (note->groupId != -1 && note->note >= 60)
            note->setTriggerValue (note->note - 60);

    sendMessages = true;
    send (setSelectedNotesToTriggerNumbersMessage);
}

juce::String MidiConverterModel::getPatternStringForGroupId (int groupId) const
{
    return MidiConverterPatternString::forGroup (*this, groupId);
}

void MidiConverterModel::setPatternModelToCurrentState()
{
    const auto text = getPatternStringForGroupId (currentGroupId);

    // An empty string leaves the target pattern as it is.
    if (patternModel != nullptr && text.isNotEmpty())
        patternModel->setFromPatternString (text);
}

void MidiConverterModel::exportCurrentPatternString (bool copyToClipboard)
{
    const auto text = getPatternStringForGroupId (currentGroupId);

    // Copied even when the string is empty.
    if (copyToClipboard)
        UserInteraction::get().copyTextToClipboard (text);

    if (patternModel != nullptr && text.isNotEmpty())
        patternModel->setFromPatternString (text);
}

void MidiConverterModel::setTargetPattern (PatternModel* pattern, const juce::String& cancelText)
{
    // The previous registration is dropped first, so this model listens to at most one pattern.
    forgetTargetPattern();
    patternModel = pattern;
    patternStringForCancel = cancelText;

    if (patternModel != nullptr)
        patternModel->addContentListener (this);
}

void MidiConverterModel::forgetTargetPattern()
{
    if (patternModel != nullptr)
        patternModel->removeContentListener (this);

    patternModel = nullptr;
    patternStringForCancel.clear();
}

void MidiConverterModel::patternWillBeDeleted (PatternModel& pattern)
{
    // Reacts only when the pattern being deleted is the one held.
    if (&pattern == patternModel)
        forgetTargetPattern();
}
