#include "generator/GeneratorModel.h"

#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LeadingNumbers.h"

#include <cmath>
#include <limits>

namespace
{
constexpr const char* chordsNameBase = "Chords";
// Longer progressions are rendered for their first bars only.
constexpr int maxRenderBars = ChordProgressionModel::maxBars;

// The longest active pattern of the current page, in whole quarter notes (at least 1).
int quartersOfLongestActivePattern (PluginModel& model)
{
    int longest = 0;

    if (auto* page = model.getCurrentPage())
        for (auto* pattern : page->getPatternModels())
            if (pattern != nullptr && pattern->active != 0)
                longest = juce::jmax (longest, pattern->length * pattern->noteLength);

    return longest == 0 ? 1 : (longest + 95) / 96;
}

// The quarter notes the preset needs: its "NumberOfBeats", or measured from its pages
// (rounded up to whole bars of four when the product asks for that).
int beatsNeededBy (PatchModel& patch, PluginModel& model)
{
    int beats = patch.getNumberOfBeats();
    bool measure = false;
    const int alwaysMeasure = model.getIntVariable ("alwaysCalculateNumberOfBeatsAutomatically", 0);

    if (alwaysMeasure > 0 && patch.isAllowedToCalculateNumberOfBeatsRequiredByPatch)
    {
        beats = alwaysMeasure == 2 ? -1 : 0;
        measure = true;
    }
    else if (beats <= 0)
    {
        measure = patch.isAllowedToCalculateNumberOfBeatsRequiredByPatch;
        if (! measure)
            beats = 4;
    }

    if (! measure)
        return beats;

    patch.preparePages();
    model.setCurrentPageNumber (0, false);
    const int measured = quartersOfLongestActivePattern (model);
    return beats == -1 ? (measured + 3) / 4 * 4 : measured;
}

juce::MidiMessageSequence repeated (const juce::MidiMessageSequence& sequence, int copies, int ticksPerCopy)
{
    juce::MidiMessageSequence result;

    for (int copy = 0; copy < copies; ++copy)
        for (const auto* holder : sequence)
            result.addEvent (holder->message, (double) copy * ticksPerCopy);

    return result;
}

// The chord changes of the sequence (sorted by time), newest first; see ChordChangeInfo.
juce::OwnedArray<ChordChangeInfo> chordChangesNewestFirst (const juce::MidiMessageSequence& sequence, double speed)
{
    juce::OwnedArray<ChordChangeInfo> changes;

    for (int i = sequence.getNumEvents(); --i >= 0;)
    {
        const auto& message = sequence.getEventPointer (i)->message;

        if (! message.isNoteOn (false))
            continue;

        const int position = (int) ((int) message.getTimeStamp() * speed);

        if (changes.isEmpty() || changes.getLast()->position != position)
        {
            if (! changes.isEmpty())
                changes.getLast()->previousPosition = position;

            auto* change = changes.add (new ChordChangeInfo());
            change->position = position;
        }

        auto* change = changes.getLast();
        const int note = message.getNoteNumber();
        change->lowestNote = juce::jmin (change->lowestNote, note);

        if (! change->notes.contains (note))
            change->notes.addUsingDefaultSort (note);
    }

    // The chord before each one in time; before the first comes the last.
    for (int k = 0; k < changes.size(); ++k)
    {
        auto& change = *changes.getUnchecked (k);
        const auto& previous = *changes.getUnchecked (k + 1 < changes.size() ? k + 1 : 0);

        change.lowestNoteMovement = change.lowestNote - previous.lowestNote;
        change.noteMovements.clearQuick();

        for (int n = 0; n < change.notes.size(); ++n)
        {
            const int previousNote = previous.notes.isEmpty() ? 0
                                                              : previous.notes[juce::jmin (n, previous.notes.size() - 1)];
            change.noteMovements.add (change.notes.getUnchecked (n) - previousNote);
        }
    }

    return changes;
}

// The velocity every input note-on gets from a velocity text; -1 leaves them as they are.
int velocityForText (const juce::String& text)
{
    if (text.isEmpty())
        return -1;

    if (! text.startsWith ("fixed "))
        return 100;

    const int v = LeadingNumbers::readInt (text.substring (6)) & 0xff;
    return v >= 127 ? 127 : v;
}

juce::MidiMessageSequence withVelocity (const juce::MidiMessageSequence& sequence, int velocity)
{
    juce::MidiMessageSequence result;

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;

        if (m.isNoteOn (false))
            result.addEvent (juce::MidiMessage::noteOn (m.getChannel(), m.getNoteNumber(), (juce::uint8) velocity)
                                 .withTimeStamp (m.getTimeStamp()));
        else
            result.addEvent (m);
    }

    result.sort();
    result.updateMatchedPairs();
    return result;
}

// Note-ons at their tick, note-offs one tick earlier, all on channel 1, at the sample
// positions that the offline block processing visits.
juce::MidiBuffer inputBuffer (const juce::MidiMessageSequence& sequence, double samplesPerFileTick)
{
    juce::MidiBuffer buffer;

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        const double time = m.getTimeStamp();

        if (m.isNoteOn (false))
            buffer.addEvent (juce::MidiMessage::noteOn (1, m.getNoteNumber(), (juce::uint8) juce::jmin (127, (int) m.getVelocity())),
                             (int) (time * samplesPerFileTick));
        else if (m.isNoteOff (true))
            buffer.addEvent (juce::MidiMessage::noteOff (1, m.getNoteNumber(), (juce::uint8) 0),
                             juce::jmax (0, (int) ((time - 1.0) * samplesPerFileTick)));
    }

    return buffer;
}
// Two events at the last two ticks keep the file's length at whole bars in the hosts;
// one host takes controller 105 for them, the others a pitch bend just off centre.
void addEndMarkers (MidiFileRecorder& recorder, int hostType, int totalTicks)
{
    const bool controllerMarkers = hostType == (int) juce::PluginHostType::FruityLoops;
    const auto first = controllerMarkers ? juce::MidiMessage::controllerEvent (1, 105, 1) : juce::MidiMessage::pitchWheel (1, 8194);
    const auto last = controllerMarkers ? juce::MidiMessage::controllerEvent (1, 105, 0) : juce::MidiMessage::pitchWheel (1, 8192);
    recorder.events.addEvent (first.withTimeStamp (totalTicks - 2));
    recorder.events.addEvent (last.withTimeStamp (totalTicks - 1));
}
}

void GeneratorModel::generateMidiDataForPatch (PatchModel* patch, juce::MidiFile chordFile, juce::MidiMessageSequence chords)
{
    if (patch == nullptr || pluginModel == nullptr)
        return;

    const int ticksPerQuarter = chordFile.getTimeFormat();

    if (ticksPerQuarter <= 0)   // SMPTE timing: nothing to lay out
        return;

    auto& model = *pluginModel;
    const bool isChords = patch->nameBase == chordsNameBase;
    const int previousRenderActive = model.offlineRenderActive;
    model.offlineRenderActive = 1;
    patch->octaveShiftApplied = false;

    // The generator's tempo is the tempo of the render (0 counts as 120, as from a host).
    const double tempo = bpm > 0.0 ? bpm.load() : 120.0;
    model.effectiveTempo = tempo;
    model.samplesPerTick = model.sampleRate * 60.0 / tempo / model.ticksPerQuarter;
    model.samplesPerGeneratorTick = model.samplesPerTick;
    model.quartersPerSample = tempo / (model.sampleRate * 60.0);

    // Lengths: whole bars that cover the progression.
    const bool validSignature = chordProgressionModel.numerator > 0 && chordProgressionModel.denominator > 0;
    const int numerator = validSignature ? chordProgressionModel.numerator : 4;
    const int denominator = validSignature ? chordProgressionModel.denominator : 4;
    const double samplesPerFileTick = model.sampleRate * 60.0 / tempo / ticksPerQuarter;
    const int ticksPerBar = juce::jmax (1, (int) (denominator * numerator * 24 * std::pow (4.0 / denominator, 2.0)));
    // A render never runs past maxRenderBars, nor past the samples one block can count.
    const juce::int64 samplesPerTickWhole = juce::jmax ((juce::int64) 1, (juce::int64) samplesPerFileTick);
    const juce::int64 maxTicks = juce::jmin ((juce::int64) maxRenderBars * ticksPerBar,
                                             (juce::int64) std::numeric_limits<int>::max() / samplesPerTickWhole);
    const auto end = (juce::int64) juce::jlimit (0.0, (double) maxTicks, chordFile.getLastTimestamp());
    const juce::int64 lastBar = juce::jmax (end - 1, (juce::int64) 0) / ticksPerBar;
    int totalTicks = (int) juce::jmin ((lastBar + 1) * ticksPerBar, maxTicks);

    chords.sort();

    // Nothing past the render's end is laid out (a note may end on it).
    for (int i = chords.getNumEvents(); --i >= 0;)
    {
        const double time = chords.getEventTime (i);

        if (! (time <= totalTicks) || (time == totalTicks && chords.getEventPointer (i)->message.isNoteOn()))
            chords.deleteEvent (i, false);
    }

    chords.updateMatchedPairs();

    const int beats = beatsNeededBy (*patch, model);

    // A progression shorter than the preset is laid out as often as the preset needs.
    const double speed = speedModificator > 0.0 ? speedModificator : 1.0;
    const int quartersNeeded = (int) (beats / speed);
    const int quartersPresent = juce::jmax (1, totalTicks / 96);   // bars shorter than a quarter count as one

    if (quartersPresent < quartersNeeded)
    {
        const int copies = (int) juce::jmin ((juce::int64) (quartersNeeded - 1) / quartersPresent + 1,
                                             juce::jmax ((juce::int64) 1, maxTicks / totalTicks));
        chords = repeated (chords, copies, totalTicks);
        totalTicks *= copies;
    }

    const int totalSamples = (int) ((juce::int64) samplesPerFileTick * totalTicks);

    const auto changes = chordChangesNewestFirst (chords, speed);
    juce::Array<ChordChangeInfo*> newestFirst;
    patch->chordChanges.clearQuick();

    for (auto* change : changes)
        newestFirst.add (change);

    for (int k = changes.size(); --k >= 0;)
        patch->chordChanges.add (*changes.getUnchecked (k));

    patch->generationLength = (int) (speed * totalTicks);
    patch->generationTimeFormat = ticksPerQuarter;
    patch->preparePages();
    chords.sort();
    chords.updateMatchedPairs();

    // Velocity: the generator's choice (the "Chords" preset keeps 100).
    const juce::String velocityText = velocityInputChoice != 0 && ! isChords ? "fixed " + juce::String (velocityInputChoice)
                                                                              : juce::String ("fixed 100");
    if (const int velocity = velocityForText (velocityText); velocity >= 0)
        chords = withVelocity (chords, velocity);

    auto input = inputBuffer (chords, samplesPerFileTick);

    // One block over the whole length, recorded from its first sample.
    auto& recorder = *model.midiFileRecorder;
    recorder.trackName = patch->name.replaceCharacter ('\\', ' ').replaceCharacter ('/', ' ');
    model.offlineRendering = true;
    model.resetClock();
    model.processBlock (totalSamples, input, nullptr, patch, &newestFirst);

    addEndMarkers (recorder, model.hostType, totalTicks);

    model.hostStopsPlaying();
    model.offlineRendering = false;

    patch->midiFile = recorder.midiFile;
    model.offlineRenderActive = previousRenderActive;

    if (messagesEnabled)
        patch->sendActionMessage (PatchModel::newMidiFileMessage);

    patch->setIsDataGenerated (true, false);
}
