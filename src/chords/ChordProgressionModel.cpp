#include "chords/ChordProgressionModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "chords/ChordBassPlacement.h"
#include "chords/ChordGrouping.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "storage/MidiDataModel.h"
#include "tools/MidiTools.h"

ChordProgressionModel::ChordProgressionModel() = default;

ChordProgressionModel::~ChordProgressionModel()
{
    // An open dialog goes first, so that its answer never reaches a half-destroyed model.
    fileChooser.reset();
}

void ChordProgressionModel::sendMessageIfEnabled (const juce::String& message)
{
    if (generatorModel != nullptr && generatorModel->areMessagesEnabled())
        sendActionMessage (message);
}

bool ChordProgressionModel::isValidTimeSignature (int num, int den)
{
    return num >= 1 && num <= 32 && (den == 1 || den == 2 || den == 4 || den == 8 || den == 16 || den == 32);
}

void ChordProgressionModel::setTimeSignature (int newNumerator, int newDenominator)
{
    const bool valid = isValidTimeSignature (newNumerator, newDenominator);
    numerator = valid ? newNumerator : 4;
    denominator = valid ? newDenominator : 4;
}

namespace
{
    // Ticks are kept far from the int range, whatever a file claims.
    constexpr int maxTick = 1 << 28;

    int wholeTick (double time)
    {
        return (int) juce::jlimit (0.0, (double) maxTick, time);
    }

    int snapToGrid (int t)
    {
        const int q = t / 48;
        return (t - 48 * q < 48 * (q + 1) - t) ? 48 * q : 48 * (q + 1);
    }

    // A note-on and its note-off at one time come in either order (a file reader puts the
    // note-offs of a time first). A note-off that ends no sounding note goes after the
    // note-ons of its time, so that a note without length ends where it starts, as a note
    // shorter than the grid does, instead of sounding on. s is sorted by time.
    juce::MidiMessageSequence withEmptyNotesEnded (const juce::MidiMessageSequence& s)
    {
        juce::MidiMessageSequence result;
        std::array<bool, 128> sounding {};
        std::vector<const juce::MidiMessage*> late;
        const auto pitchOf = [] (const juce::MidiMessage& m) { return (size_t) (m.getNoteNumber() & 0x7f); };

        for (int i = 0, n = s.getNumEvents(); i < n;)
        {
            const double time = s.getEventTime (i);
            late.clear();

            for (; i < n && s.getEventTime (i) == time; ++i)
            {
                const auto& m = s.getEventPointer (i)->message;

                if (m.isNoteOff (true) && ! sounding[pitchOf (m)])
                {
                    late.push_back (&m);
                    continue;
                }

                if (m.isNoteOnOrOff())
                    sounding[pitchOf (m)] = m.isNoteOn();

                result.addEvent (m);
            }

            for (const auto* m : late)
            {
                sounding[pitchOf (*m)] = false;
                result.addEvent (*m);
            }
        }

        return result;
    }

    // How far back all events can move without changing the tidied result: the whole
    // periods of the grid, the bar and the chord offset (96 ticks) before the earliest
    // event. A progression that starts late is so tidied near 0, not beyond the ticks
    // that wholeTick keeps.
    double leadingPeriods (const juce::MidiMessageSequence& s, int ticksPerBar)
    {
        const double earliest = s.getNumEvents() > 0 ? s.getEventTime (0) : 0.0;

        if (! (earliest > 0.0))
            return 0.0;

        const auto period = (double) std::lcm (96, ticksPerBar);
        return std::floor (earliest / period) * period;
    }
}

bool ChordProgressionModel::hasNoteOn (const juce::MidiMessageSequence& sequence)
{
    return std::any_of (sequence.begin(), sequence.end(),
                        [] (const juce::MidiMessageSequence::MidiEventHolder* h) { return h->message.isNoteOn(); });
}

bool ChordProgressionModel::isWithinLongestProgression (const juce::MidiMessageSequence& sequence)
{
    const auto end = (double) maxTicks;

    return std::all_of (sequence.begin(), sequence.end(), [end] (const juce::MidiMessageSequence::MidiEventHolder* h)
    {
        const auto time = h->message.getTimeStamp();
        return time >= 0.0 && (time < end || (time == end && ! h->message.isNoteOn()));
    });
}

void ChordProgressionModel::addNote (juce::MidiMessageSequence& sequence, int note, double start, double end)
{
    sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (start));
    sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp (end));
}

void ChordProgressionModel::readTimeSignature (const juce::MidiFile& file, int& num, int& den)
{
    MidiTools::getNumeratorAndDenominatorForMidiFile (file, num, den);

    if (! isValidTimeSignature (num, den))
    {
        num = 4;
        den = 4;
    }
}

juce::MidiMessageSequence ChordProgressionModel::sanitizeChordProgression (juce::MidiMessageSequence sequence) const
{
    return sanitizeChordProgression (std::move (sequence), numerator, denominator);
}

juce::MidiMessageSequence ChordProgressionModel::sanitizeChordProgression (juce::MidiMessageSequence s, int num, int den)
{
    s.sort();
    s = MidiTools::withMatchedPairs (hasNoteOn (s) ? withEmptyNotesEnded (s) : std::move (s));

    if (! isValidTimeSignature (num, den))
    {
        num = 4;
        den = 4;
    }

    const int ticksPerBar = 384 * num / den;
    const double lead = leadingPeriods (s, ticksPerBar);
    const int lastTime = s.getNumEvents() > 0 ? wholeTick (s.getEndTime() - lead) : 0;
    // An end up to a quarter note past a bar line counts as that line; in bars shorter
    // than two quarters that grace would cut off most of a sounding bar, so it is half a bar.
    const int grace = std::min (96, ticksPerBar / 2);
    const int length = ticksPerBar * ((lastTime - grace) / ticksPerBar + 1);

    auto tickOf = [lead] (double time) { return snapToGrid (wholeTick (time - lead)); };
    auto grouping = ChordGrouping::fromSequence (s, tickOf);

    if (! grouping.sawNoteOn)
        return s;

    int earliest = lastTime;
    for (auto* holder : s)
        earliest = std::min (earliest, tickOf (holder->message.getTimeStamp()));

    // A run of equal chords becomes one chord.
    const auto kept = grouping.getTicksWithoutRepeats();
    auto& chords = grouping.chords;

    const int offset = (earliest / 96) * 96;
    juce::MidiMessageSequence result;

    // The last chord is the last one with notes: ticks after it only end notes.
    size_t lastWithNotes = 0;
    for (size_t i = 0; i < kept.size(); ++i)
        if (! chords[kept[i]].empty())
            lastWithNotes = i;

    for (size_t i = 0; i <= lastWithNotes && i < kept.size(); ++i)
    {
        const int tick = kept[i];
        const auto& notes = chords[tick];

        if (notes.empty())
            continue;

        const int start = tick == earliest ? 0 : tick;
        const bool last = i == lastWithNotes;
        int end = last ? (length < start ? lastTime : length) : kept[i + 1];

        if (end == start && ! last)
            continue;

        int shiftedEnd = std::max (end - offset, 0);
        const int shiftedStart = std::max (start - offset, 0);

        // The progression lasts whole bars once the chords have moved by the offset; a last
        // chord that starts where the length ends still lasts until the next bar line.
        if (last)
        {
            shiftedEnd = std::max (shiftedEnd, shiftedStart + 1);
            shiftedEnd = ((shiftedEnd + ticksPerBar - 1) / ticksPerBar) * ticksPerBar;
        }

        for (int note : notes)
            addNote (result, note, shiftedStart, shiftedEnd);
    }

    result = MidiTools::withMatchedPairs (std::move (result));
    return result;
}

void ChordProgressionModel::clearProgressions()
{
    for (auto* file : { &originalMidiFile, &transformedMidiFile })
    {
        file->clear();
        file->setTicksPerQuarterNote (96);
    }

    originalSequence.clear();
    transformedSequence.clear();
    setTimeSignature (4, 4);
}

void ChordProgressionModel::setOriginal (juce::MidiMessageSequence sequence)
{
    originalSequence = std::move (sequence);
    originalSequence = MidiTools::withMatchedPairs (std::move (originalSequence));
    originalMidiFile.clear();
    originalMidiFile.setTicksPerQuarterNote (96);
    originalMidiFile.addTrack (originalSequence);
}

void ChordProgressionModel::transformedIsCopyOfOriginal()
{
    transformedMidiFile = originalMidiFile;
    transformedSequence = originalSequence;
    transformedSequence = MidiTools::withMatchedPairs (std::move (transformedSequence));
}

void ChordProgressionModel::setTransformedTrack()
{
    transformedSequence = MidiTools::withMatchedPairs (std::move (transformedSequence));
    transformedMidiFile.clear();
    transformedMidiFile.setTicksPerQuarterNote (96);
    transformedMidiFile.addTrack (transformedSequence);
}

void ChordProgressionModel::previewTransformed()
{
    if (generatorModel != nullptr)
        generatorModel->setMidiFileForDawPlay (transformedMidiFile, -1, {}, 1.0f);
}

void ChordProgressionModel::init()
{
    clearProgressions();
    chordProgressionAvailable = false;

    if (generatorModel != nullptr && generatorModel->isAlverineIdentity())
    {
        struct Chord { int notes[4]; int on, off; };
        const Chord defaultChords[] = { { { 36, 48, 52, 55 }, 0, 383 },
                                        { { 45, 57, 60, 52 }, 385, 768 },
                                        { { 41, 53, 57, 60 }, 769, 1152 },
                                        { { 43, 55, 59, 62 }, 1153, 1536 } };
        juce::MidiMessageSequence chords;

        for (const auto& chord : defaultChords)
            for (int note : chord.notes)
                addNote (chords, note, chord.on, chord.off);

        setOriginal (sanitizeChordProgression (chords));

        if (generatorModel != nullptr)
            generatorModel->getScaleModel().setFromScaleString ("C Major");

        transformedIsCopyOfOriginal();
        chordProgressionAvailable = true;
    }

    sendMessageIfEnabled (initMessage);
}

juce::MidiMessageSequence ChordProgressionModel::renderDedicatedBass (const juce::MidiMessageSequence& chords)
{
    if (generatorModel == nullptr)
        return {};

    return generatorModel->renderDedicatedBass (transformedMidiFile, chords);
}

void ChordProgressionModel::transformOriginalWithPotentialMovements()
{
    appliedChanges.clear();
    transformedIsCopyOfOriginal();
    transformedSequence = ChordBassPlacement::raise (transformedSequence);

    int chords = 0, chordsWithBass = 0, meanBass = 0;
    MidiTools::getChordProgressionStatistics (transformedSequence, chords, chordsWithBass, meanBass);

    if (chordsWithBass == 0 && chords > 0)
    {
        transformedSequence = renderDedicatedBass (transformedSequence);
        appliedChanges.add (addedDedicatedBassText);
    }
    else if (chordsWithBass != chords)
    {
        bool movedAny = false;
        transformedSequence = ChordBassPlacement::correctBass (transformedSequence, meanBass, movedAny);

        if (movedAny)
            appliedChanges.add (addedBassToSomeChordsText);
    }

    transformedSequence = ChordBassPlacement::placeBass (transformedSequence, targetBassNote);
    transformedSequence = MidiTools::moveBassAndRestCloseToEachOther (transformedSequence);
    setTransformedTrack();
    previewTransformed();
    sendMessageIfEnabled (updateMessage);
}

juce::String ChordProgressionModel::getChordProgressionDataString() const
{
    auto textOf = [this] (const juce::MidiMessageSequence& sequence)
    {
        MidiDataModel data;
        data.bpm = generatorModel != nullptr ? generatorModel->getBpm() : 120.0;
        data.numerator = numerator;
        data.denominator = denominator;
        data.ticksPerQuarterNote = 96;

        if (generatorModel != nullptr)
            data.scale = generatorModel->getScaleModel();

        data.sequence = sequence;
        return data.getString().trim();
    };

    return textOf (originalSequence) + "^" + textOf (transformedSequence);
}

void ChordProgressionModel::transformedChordProgressionIsOK()
{
    sendMessageIfEnabled (transformedIsOkMessage);
}
