#include "generator/RenderContext.h"

#include "chords/ChordProgressionModel.h"
#include "core/MidiFileRecorder.h"
#include "core/RenderCaches.h"
#include "storage/StorageOwner.h"
#include "generator/ChordInputTransformation.h"
#include "generator/PatchModel.h"
#include "generator/RenderOwner.h"
#include "generator/RenderScratchPage.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "tools/LeadingNumbers.h"
#include "tools/MidiBufferFill.h"
#include "tools/MidiTools.h"
#include "tools/StringTools.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace
{
constexpr const char* chordsNameBase = "Chords";
constexpr int renderTicksPerQuarter = 96;
// A preset that asks for more beats than the progression holds gets the progression laid
// out again, but never beyond this many bars: a "NumberOfBeats" of thousands would make
// every render of a short progression that many times longer (time, memory, file size),
// while no preset's patterns run longer than a few bars.
constexpr juce::int64 maxRepeatedBars = 64;

// The longest active pattern of the current page, in whole quarter notes (at least 1).
int quartersOfLongestActivePattern (RenderModel& model)
{
    juce::int64 longest = 0;

    if (auto* page = model.getOwner().getCurrentPage())
        for (auto* pattern : page->getPatternModels())
            if (pattern != nullptr && pattern->active != 0)
                longest = juce::jmax (longest, (juce::int64) pattern->length * pattern->noteLength);

    return longest <= 0 ? 1 : (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max() / 2, (longest + 95) / 96);
}

// The quarter notes the preset needs: its "NumberOfBeats", or measured from its pages
// (rounded up to whole bars of four when the product asks for that).
int beatsNeededBy (PatchModel& patch, RenderModel& model, const RenderSettings& settings)
{
    int beats = patch.getNumberOfBeats();
    bool measure = false;
    const int alwaysMeasure = settings.alwaysCalculateNumberOfBeatsAutomatically;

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

    patch.preparePages (model, &settings);
    model.setCurrentPageNumber (0, false);
    const int measured = quartersOfLongestActivePattern (model);
    return beats == -1 ? (measured + 3) / 4 * 4 : measured;
}

// The sequence and its end moved to 96 ticks per quarter note.
void rescaleToRenderTicks (juce::MidiMessageSequence& sequence, double& end, int ticksPerQuarter)
{
    if (ticksPerQuarter == renderTicksPerQuarter)
        return;

    const double factor = (double) renderTicksPerQuarter / ticksPerQuarter;

    for (auto* holder : sequence)
        holder->message.setTimeStamp (std::round (holder->message.getTimeStamp() * factor));

    end = std::round (end * factor);
    sequence.sort();
    sequence = MidiTools::withMatchedPairs (std::move (sequence));
}

juce::MidiMessageSequence repeated (const juce::MidiMessageSequence& sequence, int copies, juce::int64 ticksPerCopy)
{
    juce::MidiMessageSequence result;

    for (int copy = 0; copy < copies; ++copy)
        for (const auto* holder : sequence)
            result.addEvent (holder->message, (double) copy * (double) ticksPerCopy);

    return result;
}

// Input notes 0 to 11 switch pages in the block processing, so a chord note there would
// silence the render from its chord on. Such a note (a bass that the bass placement kept
// within the MIDI range, say) is played an octave up, where it keeps its place in the
// chord; where the chord starts that pitch at the same time already, it is left out. The
// sequence's pairs are matched.
juce::MidiMessageSequence withoutPageSwitchNotes (const juce::MidiMessageSequence& sequence)
{
    const auto switchesPage = [] (const juce::MidiMessage& m) { return m.isNoteOnOrOff() && m.getNoteNumber() < numberOfPluginPages; };

    if (std::none_of (sequence.begin(), sequence.end(), [&] (const auto* holder) { return switchesPage (holder->message); }))
        return sequence;

    std::set<std::pair<double, int>> starts;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn() && ! switchesPage (holder->message))
            starts.insert ({ holder->message.getTimeStamp(), holder->message.getNoteNumber() });

    std::set<const juce::MidiMessageSequence::MidiEventHolder*> leftOut;
    juce::MidiMessageSequence result;

    for (const auto* holder : sequence)
    {
        auto message = holder->message;

        if (leftOut.count (holder) > 0)
            continue;

        if (switchesPage (message))
        {
            message.setNoteNumber (message.getNoteNumber() + numberOfPluginPages);

            if (message.isNoteOn() && ! starts.insert ({ message.getTimeStamp(), message.getNoteNumber() }).second)
            {
                leftOut.insert (holder->noteOffObject);
                continue;
            }
        }

        result.addEvent (message);
    }

    return MidiTools::withMatchedPairs (std::move (result));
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

// The velocity text of a render: the generator's choice, else the only page's text.
juce::String velocityTextFor (const PatchModel& patch, const RenderSettings& settings, bool isChords)
{
    if (settings.velocityInputChoice != 0 && ! isChords)
        return "fixed " + juce::String (settings.velocityInputChoice);

    if (patch.pages.size() == 1)
        return patch.pages.getFirst()->velocity;

    return "fixed 100";
}

// The velocity every input note-on gets from a velocity text; -1 leaves them as they are.
// A fixed velocity is read as a byte and kept audible: 0 would turn every note-on into a
// note-off, and the block processing takes input notes below velocity 2 for none, so
// either would render the preset silent.
int velocityForText (const juce::String& text)
{
    if (text.isEmpty())
        return -1;

    if (! text.startsWith ("fixed "))
        return 100;

    constexpr int lowestPlayedVelocity = 2;
    const int v = LeadingNumbers::readInt (text.substring (6)) & 0xff;
    return juce::jlimit (lowestPlayedVelocity, 127, v);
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
    result = MidiTools::withMatchedPairs (std::move (result));
    return result;
}

// Note-ons at their tick, note-offs one tick earlier, all on channel 1, at the sample
// positions that the offline block processing visits.
juce::MidiBuffer inputBuffer (const juce::MidiMessageSequence& sequence, double samplesPerFileTick)
{
    // In one pass: a progression of thousands of chords filled event by event took seconds.
    MidiBufferFill buffer;
    buffer.reserve ((size_t) sequence.getNumEvents());

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        const double time = m.getTimeStamp();

        if (m.isNoteOn (false))
            buffer.add (juce::MidiMessage::noteOn (1, m.getNoteNumber(), (juce::uint8) juce::jmin (127, (int) m.getVelocity())),
                        (int) (time * samplesPerFileTick));
        else if (m.isNoteOff (true))
            buffer.add (juce::MidiMessage::noteOff (1, m.getNoteNumber(), (juce::uint8) 0),
                        juce::jmax (0, (int) ((time - 1.0) * samplesPerFileTick)));
    }

    return buffer.take();
}

// Two events at the last two ticks keep the file's length at whole bars in the hosts;
// one host takes controller 105 for them, the others a pitch bend just off centre.
void addEndMarkers (MidiFileRecorder& recorder, int hostType, juce::int64 totalTicks)
{
    const bool controllerMarkers = hostType == (int) juce::PluginHostType::FruityLoops;
    const auto first = controllerMarkers ? juce::MidiMessage::controllerEvent (1, 105, 1) : juce::MidiMessage::pitchWheel (1, 8194);
    const auto last = controllerMarkers ? juce::MidiMessage::controllerEvent (1, 105, 0) : juce::MidiMessage::pitchWheel (1, 8192);
    recorder.events().addEvent (first.withTimeStamp ((double) (totalTicks - 2)));
    recorder.events().addEvent (last.withTimeStamp ((double) (totalTicks - 1)));
}

// The seed of a render's random draws, from the preset and the chords. Unsigned, so that
// the mixing wraps instead of overflowing.
juce::uint64 renderSeedFor (const PatchModel& patch, const RenderSettings& settings)
{
    return (juce::uint64) patch.name.hashCode64() * 31u + (juce::uint64) (juce::uint32) settings.hashCodeForChordsAndScale;
}

// The after-effects of the preset, in order, then its post-processing variables. Their
// random draws start from the render's seed, so a render is repeatable.
juce::MidiFile withAfterEffects (juce::MidiFile file, const PatchModel& patch, juce::uint64 seed)
{
    auto nextSeed = [&seed] { return (juce::int64) (seed++ * 7919u); };

    for (const auto& line : patch.afterFX)
    {
        if (line.startsWith ("minimumOverlapLegato"))
        {
            const int overlap = line.contains ("(") ? StringTools::getIntValueFromStringWithBraces (line, "(", ")") : 2;
            file = MidiTools::minimumOverlapLegato (file, overlap);
        }
        else if (line.startsWith ("velocityRnd"))
        {
            if (const int n = StringTools::getIntValueFromStringWithBraces (line, "(", ")"); n != 0)
                file = MidiTools::randomizeVelocity (file, n, nextSeed());
        }
        else if (line.startsWith ("positionRnd"))
        {
            if (const int n = StringTools::getIntValueFromStringWithBraces (line, "(", ")"); n != 0)
                file = MidiTools::randomizePosition (file, n, nextSeed());
        }
    }

    if (const int n = LeadingNumbers::readInt (patch.getVariableFromScript ("PostprocessingVelocityRnd", "0")); n != 0)
        file = MidiTools::randomizeVelocity (file, n, nextSeed());

    if (const int n = LeadingNumbers::readInt (patch.getVariableFromScript ("PostprocessingPositionRnd", "0")); n != 0)
        file = MidiTools::randomizePosition (file, n, nextSeed());

    return file;
}

// What a render run sets on the model before each preset: the plug-in-wide input
// transformation and the generator's page settings on all twelve pages.
void applyPageSettings (RenderModel& model, const RenderSettings& settings)
{
    model.getInputTransformer().setValuesFromString (settings.inputTransformation);

    for (int i = 0; i < model.getNumPages(); ++i)
    {
        auto* page = model.getPage (i);
        page->setOctaveShift (settings.octaveShift);
        page->setSwing (settings.swing);
        page->setSwingType (settings.swingType);
        page->setSpeedModificator (settings.speedModificator);
        page->scaleModel.setRootNote (settings.scaleRootNote);
        page->scaleModel.setScaleNumber (settings.scaleNumber);
    }
}

// The render plays at the generator's tempo (0 counts as 120, as from a host).
void applyTiming (RenderModel& model, const RenderSettings& settings)
{
    const double tempo = settings.bpm > 0.0 ? settings.bpm : 120.0;
    model.setRenderTiming (settings.sampleRate > 0.0 ? settings.sampleRate : 44100.0, tempo);
}
}

RenderContext::RenderContext (const RenderContextOrigin& origin, RenderModelFactory makeModel)
    : model (makeModel (origin))
{
    lendScratchPage();
}

RenderContext::RenderContext (const RenderOwner& owner)
    : RenderContext (owner.renderContextOrigin(), owner.getRenderModelFactory())
{
}

RenderContext::~RenderContext()
{
    model->getRenderCaches().scratchPage = nullptr;
    scratchPage.reset();
}

// The page-script runs of this context's renders share one scratch page.
void RenderContext::lendScratchPage()
{
    scratchPage = std::make_unique<RenderScratchPage> (model->getOwner());
    model->getRenderCaches().scratchPage = [page = scratchPage.get()]() -> PageModel& { return page->fresh(); };
}

bool RenderContext::render (PatchModel& patch, const RenderSettings& settings, const CancellationToken& cancel,
                            RenderResult& result)
{
    result = {};
    const int fileTicksPerQuarter = settings.chordFile.getTimeFormat();

    if (fileTicksPerQuarter <= 0 || cancel.isCancelled())   // SMPTE timing: nothing to lay out
        return false;

    auto& m = *model;
    const bool isChords = patch.nameBase == chordsNameBase;
    patch.octaveShiftApplied = false;
    auto& caches = m.getRenderCaches();
    caches.hashCodeForChordsAndScale = settings.hashCodeForChordsAndScale;
    caches.seed = renderSeedFor (patch, settings);
    caches.sequencersStarted = 0;
    applyTiming (m, settings);
    applyPageSettings (m, settings);

    // Lengths: whole bars that cover the progression, at 96 ticks per quarter note.
    auto chords = settings.chords;
    double fileEnd = juce::jmax (0.0, settings.chordFile.getLastTimestamp());
    chords.sort();
    rescaleToRenderTicks (chords, fileEnd, fileTicksPerQuarter);

    const bool validSignature = settings.numerator > 0 && settings.denominator > 0;
    const int numerator = validSignature ? settings.numerator : 4;
    const int denominator = validSignature ? settings.denominator : 4;
    const double samplesPerFileTick = m.getSamplesPerTick();
    const juce::int64 ticksPerBar = juce::jmax ((juce::int64) 1,
                                                (juce::int64) (denominator * numerator * 24 * std::pow (4.0 / denominator, 2.0)));
    // A render never runs past the longest progression (longer ones are rendered for their
    // first bars only), nor past the samples one block can count.
    const juce::int64 samplesPerTickWhole = juce::jmax ((juce::int64) 1, (juce::int64) samplesPerFileTick);
    const juce::int64 longestProgression = ChordProgressionModel::maxTicks;
    const juce::int64 maxTicks = juce::jmax (ticksPerBar, juce::jmin (longestProgression,
                                                                      (juce::int64) std::numeric_limits<int>::max() / samplesPerTickWhole));
    const auto end = (juce::int64) juce::jlimit (0.0, (double) maxTicks, fileEnd);
    const juce::int64 lastBar = juce::jmax (end - 1, (juce::int64) 0) / ticksPerBar;
    juce::int64 totalTicks = juce::jmin ((lastBar + 1) * ticksPerBar, maxTicks);

    // Nothing past the render's end is laid out (a note may end on it).
    for (int i = chords.getNumEvents(); --i >= 0;)
    {
        const double time = chords.getEventTime (i);

        if (! (time <= (double) totalTicks) || (time == (double) totalTicks && chords.getEventPointer (i)->message.isNoteOn()))
            chords.deleteEvent (i, false);
    }

    chords = withoutPageSwitchNotes (MidiTools::withMatchedPairs (std::move (chords)));

    const int beats = beatsNeededBy (patch, m, settings);

    // A progression shorter than the preset is laid out as often as the preset needs.
    const double speed = settings.speedModificator > 0.0 ? settings.speedModificator : 1.0;
    const auto quartersNeeded = (juce::int64) juce::jlimit (-1.0e12, 1.0e12, beats / speed);
    const juce::int64 quartersPresent = juce::jmax ((juce::int64) 1, totalTicks / renderTicksPerQuarter);   // less than a quarter counts as one

    if (quartersPresent < quartersNeeded)
    {
        const juce::int64 longestRepeated = juce::jmin (maxRepeatedBars * ticksPerBar, maxTicks);
        const auto copies = (int) juce::jmax ((juce::int64) 1, juce::jmin ((quartersNeeded - 1) / quartersPresent + 1,
                                                                           longestRepeated / totalTicks));
        chords = repeated (chords, copies, totalTicks);
        totalTicks *= copies;
    }

    const auto totalSamples = (int) (samplesPerTickWhole * totalTicks);

    const auto changes = chordChangesNewestFirst (chords, speed);
    juce::Array<ChordChangeInfo*> newestFirst;
    patch.chordChanges.clearQuick();

    for (auto* change : changes)
        newestFirst.add (change);

    for (int k = changes.size(); --k >= 0;)
        patch.chordChanges.add (*changes.getUnchecked (k));

    patch.generationLength = (int) juce::jmin ((double) std::numeric_limits<int>::max(), speed * (double) totalTicks);
    patch.generationTimeFormat = renderTicksPerQuarter;
    patch.preparePages (m, &settings);
    chords.sort();
    chords = MidiTools::withMatchedPairs (std::move (chords));

    if (! isChords)
    {
        PositionStringPair mode;
        mode.text = patch.input.isNotEmpty() ? patch.input
                  : patch.pages.size() == 1  ? patch.pages.getFirst()->input
                                             : juce::String ("chords");
        chords = ChordInputTransformation::transform (chords, { mode }, (int) totalTicks, settings.externalInputChoice,
                                                      settings.scaleRootNote, settings.scaleNumber);
    }

    if (const int velocity = velocityForText (velocityTextFor (patch, settings, isChords)); velocity >= 0)
        chords = withVelocity (chords, velocity);

    // What the preset's input transformation made of the chords may reach that low too.
    auto input = inputBuffer (withoutPageSwitchNotes (chords), samplesPerFileTick);

    if (cancel.isCancelled())
        return false;

    // One block over the whole length, recorded from its first sample.
    auto& recorder = m.getRecorder();
    recorder.trackName = patch.name.replaceCharacter ('\\', ' ').replaceCharacter ('/', ' ');
    m.setOfflineRendering (true);
    m.resetClock();
    caches.cancellation = &cancel;
    m.processBlock (totalSamples, input, patch, newestFirst);
    caches.cancellation = nullptr;

    const bool cancelled = cancel.isCancelled();

    if (! cancelled)
        addEndMarkers (recorder, settings.hostType, totalTicks);

    m.hostStopsPlaying();
    m.setOfflineRendering (false);

    if (cancelled)
        return false;

    result.midiFile = withAfterEffects (recorder.midiFile, patch, renderSeedFor (patch, settings));
    result.chordChanges = patch.chordChanges;
    result.generationLength = patch.generationLength;
    result.generationTimeFormat = patch.generationTimeFormat;
    result.rendered = true;
    return true;
}
