#include "chords/ChordProgressionModel.h"

#include <algorithm>
#include <map>
#include <vector>

#include "chords/ChordGrouping.h"
#include "generator/GeneratorModel.h"
#include "tools/MidiTools.h"

ChordProgressionModel::ChordProgressionModel (PluginModel* model) : pluginModel (model) {}

ChordProgressionModel::~ChordProgressionModel()
{
    // An open dialog goes first, so that its answer never reaches a half-destroyed model.
    fileChooser.reset();
}

void ChordProgressionModel::sendMessageIfEnabled (const juce::String& message)
{
    if (generatorModel != nullptr && generatorModel->messagesEnabled)
        sendActionMessage (message);
}

namespace
{
    bool isValidTimeSignature (int numerator, int denominator)
    {
        return numerator >= 1 && numerator <= 32
            && (denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8
                || denominator == 16 || denominator == 32);
    }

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

    void addNote (juce::MidiMessageSequence& sequence, int note, int start, int end)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100).withTimeStamp (start));
        sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0).withTimeStamp (end));
    }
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
    s.updateMatchedPairs();

    if (! isValidTimeSignature (num, den))
    {
        num = 4;
        den = 4;
    }

    const int ticksPerBar = 384 * num / den;
    const int lastTime = s.getNumEvents() > 0 ? wholeTick (s.getEndTime()) : 0;
    const int length = ticksPerBar * ((lastTime - 96) / ticksPerBar + 1);

    auto tickOf = [] (double time) { return snapToGrid (wholeTick (time)); };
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

    for (size_t i = 0; i < kept.size(); ++i)
    {
        const int tick = kept[i];
        const auto& notes = chords[tick];

        if (notes.empty())
            continue;

        const int start = tick == earliest ? 0 : tick;
        const bool last = i + 1 == kept.size();
        int end = last ? (length < start ? lastTime : length) : kept[i + 1];

        if (end == start)
            continue;

        int shiftedEnd = std::max (end - offset, 0);

        // The progression lasts whole bars once the chords have moved by the offset.
        if (last)
            shiftedEnd = ((shiftedEnd + ticksPerBar - 1) / ticksPerBar) * ticksPerBar;

        const int shiftedStart = std::max (start - offset, 0);

        for (int note : notes)
            addNote (result, note, shiftedStart, shiftedEnd);
    }

    result.updateMatchedPairs();
    return result;
}

void ChordProgressionModel::init() {}
void ChordProgressionModel::transformOriginalWithPotentialMovements() {}
juce::String ChordProgressionModel::getChordProgressionDataString() const { return {}; }
void ChordProgressionModel::transformedChordProgressionIsOK() {}
