/*
 * Moves the bass notes of chord progressions held in a MidiMessageSequence. chordsOf groups
 * note-ons by truncated tick into chords. correctBass and placeBass decide per chord where the
 * lowest pitch goes and pass that choice to renumber as a function. renumber rewrites each chosen
 * note-on and its paired note-off, and drops a move that would double a pitch in its chord. raise
 * shifts every note by whole octaves without grouping chords. Sequences are taken by value, and
 * each step re-pairs its result with MidiTools::withMatchedPairs.
 */
#include "chords/ChordBassPlacement.h"
#include "tools/MidiTools.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace
{
    using Holder = juce::MidiMessageSequence::MidiEventHolder;

    juce::int64 chordTick (const juce::MidiMessage& m)
    {
        // Truncation puts note-ons at 95.2 and 95.9 into the same chord.
        return (juce::int64) m.getTimeStamp();
    }

    // The distinct pitches of each chord, sorted, by chord tick.
    std::map<juce::int64, std::vector<int>> chordsOf (const juce::MidiMessageSequence& sequence)
    {
        std::map<juce::int64, std::vector<int>> chords;

        for (auto* holder : sequence)
        {
            // isNoteOn leaves out note-ons with velocity 0.
            if (! holder->message.isNoteOn())
                continue;

            auto& pitches = chords[chordTick (holder->message)];
            const int note = holder->message.getNoteNumber();

            // A pitch struck twice in one chord is counted once.
            if (std::find (pitches.begin(), pitches.end(), note) == pitches.end())
                pitches.push_back (note);
        }

        for (auto& entry : chords)
            std::sort (entry.second.begin(), entry.second.end());

        return chords;
    }

    // A copy in which every note-on that newPitch gives a pitch (not -1) is written with
    // it, and so is its matched note-off. A note moved onto a pitch that its chord already
    // holds is left out with its note-off: the doubled pitch would be paired anew with the
    // wrong note-offs.
    juce::MidiMessageSequence renumber (juce::MidiMessageSequence sequence, const std::function<int (const juce::MidiMessage&)>& newPitch)
    {
        sequence = MidiTools::withMatchedPairs (std::move (sequence));
        std::map<const Holder*, int> pitches;
        std::map<juce::int64, std::set<int>> held;   // chord tick to the pitches it keeps

        // The first pass records, per chord, the pitches that stay where they are, so a moved note
        // landing on one of them can be detected.
        for (auto* holder : sequence)
            if (holder->message.isNoteOn() && newPitch (holder->message) < 0)
                held[chordTick (holder->message)].insert (holder->message.getNoteNumber());

        for (auto* holder : sequence)
        {
            if (! holder->message.isNoteOn())
                continue;

            const int pitch = newPitch (holder->message);

            if (pitch < 0)
                continue;

            // The set also takes each moved pitch, so a second note moved to the same pitch in
            // that chord is dropped as well. Example: in chord 40, 52, 55 with 40 moved to 52, 52
            // is already held, so note 40 and its note-off disappear.
            const bool doubled = ! held[chordTick (holder->message)].insert (pitch).second;
            // -1 marks a holder to drop. The holder pointers stay valid because sequence is not
            // changed while this map is used.
            pitches[holder] = doubled ? -1 : pitch;
            if (holder->noteOffObject != nullptr)
                pitches[holder->noteOffObject] = doubled ? -1 : pitch;
        }

        juce::MidiMessageSequence result;

        for (auto* holder : sequence)
        {
            auto message = holder->message;
            const auto found = pitches.find (holder);

            // Events absent from the map, such as controllers or unmoved notes, are copied
            // unchanged.
            if (found != pitches.end() && found->second < 0)
                continue;

            if (found != pitches.end())
                message.setNoteNumber (found->second);

            result.addEvent (message);
        }

        result = MidiTools::withMatchedPairs (std::move (result));
        return result;
    }

    bool isNoteEvent (const juce::MidiMessage& m)
    {
        return m.isNoteOnOrOff();
    }
}

int ChordBassPlacement::nearestOctaveOf (int pitch, int target)
{
    // Example: pitch 47 with target 36 gives q = 11 + 36 = 47. The candidates 47, 59 and 35 lie
    // 11, 23 and 1 away, so 35 wins. The result is -1 only when no candidate lies in 0..127.
    const int q = pitch % 12 + 12 * (target / 12);
    int best = -1;

    for (int candidate : { q, q + 12, q - 12 })
        if (candidate >= 0 && candidate <= 127 && (best < 0 || std::abs (candidate - target) < std::abs (best - target)))
            best = candidate;

    return best;
}

juce::MidiMessageSequence ChordBassPlacement::raise (juce::MidiMessageSequence sequence)
{
    int highest = -1;

    for (auto* holder : sequence)
        if (isNoteEvent (holder->message))
            highest = std::max (highest, holder->message.getNoteNumber());

    // With no notes, or notes already high enough, the pairs are only matched again. Otherwise a
    // highest note of 100 gives raiseBy (16 + 11) / 12 * 12 = 24, ending at 124, and a highest
    // note of 104 rises by 12 to 116.
    if (highest < 0 || highest >= 116)
    {
        sequence = MidiTools::withMatchedPairs (std::move (sequence));
        return sequence;
    }

    // The highest note ends in 116..127, so no note leaves the MIDI range.
    const int raiseBy = (116 - highest + 11) / 12 * 12;
    juce::MidiMessageSequence result;

    for (auto* holder : sequence)
    {
        auto message = holder->message;

        if (isNoteEvent (message))
            message.setNoteNumber (message.getNoteNumber() + raiseBy);

        result.addEvent (message);
    }

    result = MidiTools::withMatchedPairs (std::move (result));
    return result;
}

juce::MidiMessageSequence ChordBassPlacement::correctBass (juce::MidiMessageSequence sequence, int meanBass, bool& movedAny)
{
    std::map<juce::int64, std::pair<int, int>> moves;   // chord tick to (old bass, new bass)

    for (const auto& [tick, pitches] : chordsOf (sequence))
    {
        // A chord of four or more pitches with a gap of at least 6 above its lowest keeps its
        // bass.
        if (pitches.size() >= 4 && pitches[1] - pitches[0] >= 6)
            continue;

        // Chord 52, 55, 59 with meanBass 40: q = 4 + 36 = 40, so 52 moves to 40.
        const int bass = nearestOctaveOf (pitches[0], meanBass);

        if (bass != pitches[0])
            moves[tick] = { pitches[0], bass };
    }

    // Set from the planned moves, before renumber may drop a doubled one.
    movedAny = ! moves.empty();

    return renumber (std::move (sequence), [&moves] (const juce::MidiMessage& m)
    {
        const auto found = moves.find (chordTick (m));
        // Only a note-on at that tick with the old bass pitch moves.
        return found != moves.end() && found->second.first == m.getNoteNumber() ? found->second.second : -1;
    });
}

juce::MidiMessageSequence ChordBassPlacement::placeBass (juce::MidiMessageSequence sequence, int targetBass)
{
    const auto chords = chordsOf (sequence);
    int mean = targetBass, lowest = 1000, highest = -1000;

    if (! chords.empty())
    {
        int sum = 0;

        for (const auto& entry : chords)
        {
            const int bass = entry.second.front();
            sum += bass;
            lowest = std::min (lowest, bass);
            highest = std::max (highest, bass);
        }

        // The mean is truncated: basses 52, 55 and 57 give 54.
        mean = sum / (int) chords.size();
    }

    // Continuing the example with target 36: q = 6 + 36 = 42, so shift is -12 and the basses
    // become 40, 43 and 45.
    int shift = nearestOctaveOf (mean, targetBass) - mean;

    // These two steps pull the shifted extremes back inside 0..127 by whole octaves. With no
    // chords, lowest 1000 and highest -1000 leave shift unchanged.
    if (lowest + shift < 0)
        shift += (-(lowest + shift) + 11) / 12 * 12;

    if (highest + shift > 127)
        shift -= (highest + shift - 127 + 11) / 12 * 12;

    return renumber (std::move (sequence), [&chords, shift] (const juce::MidiMessage& m)
    {
        const int note = m.getNoteNumber();
        // Every note-on counted by chordsOf has an entry, so at always finds one. Only the chord's
        // lowest pitch moves.
        return note == chords.at (chordTick (m)).front() ? note + shift : -1;
    });
}
