/*
 * Revoices the chords of a ChordGenerationState in place. openChords lifts each chord's second
 * note an octave. topAndBassLead opens the first chord into an anchor, then walks the later chords
 * in order. For each one, voiced picks a top with chooseTop and a lowest voice with chooseLowest,
 * and fills the rest with placeInnerVoices. A Lead value carries the mode, the anchor and the
 * previous result from chord to chord, so each voicing depends on the one made before it.
 */
#include "chords/OpenChordsAndLead.h"

#include "chords/BassLineBuilder.h"
#include "chords/ChordNotes.h"

#include <cstdlib>
#include <vector>

namespace
{
    using Notes = juce::Array<int>;

    enum class LeadMode { plain, goUp, alwaysAscending };

    // The lead's targets and what it remembers from chord to chord.
    struct Lead
    {
        LeadMode mode;
        // Semitones the goUp targets climb per chord index.
        double rise;
        // The first chord as given, kept to recognise later repeats of it; anchor is its opened
        // voicing and previous is the last chord written.
        Notes givenFirst;
        Notes anchor;
        Notes previous;
    };

    // Every placement of the note's pitch class from the lowest up to 127.
    template <typename Visit>
    void forEachPlacement (int note, Visit&& visit)
    {
        for (int p = ChordNotes::pitchClass (note); p <= 127; p += 12)
            visit (p);
    }

    struct Choice
    {
        int placement = 0;
        int noteIndex = -1;
        int distance = 0;
        bool found() const { return noteIndex >= 0; }
    };

    // The chord's new top: the allowed placement nearest the target; on the last chord a
    // runner-up within 5 semitones wins instead.
    Choice chooseTop (const Notes& chord, const Lead& lead, int target, bool lastChord)
    {
        Choice best, runnerUp;
        const int previousTop = ChordNotes::top (lead.previous);
        for (int j = 0; j < chord.size(); ++j)
            forEachPlacement (chord[j], [&] (int p)
            {
                // A top equal to the previous chord's top is never chosen, so the lead always
                // moves; alwaysAscending also rejects anything under the target.
                if (p == previousTop || (lead.mode == LeadMode::alwaysAscending && p < target))
                    return;
                const int distance = std::abs (target - p);
                if (! best.found() || distance < best.distance)
                {
                    // runnerUp is the best that was displaced last, not necessarily the second
                    // nearest overall; ties keep the earlier placement because the test is strict.
                    runnerUp = best;
                    best = { p, j, distance };
                }
            });

        // On the last chord this trades a closer hit for a nearby different note: at target 72, a
        // best of 72 and a runnerUp of 68 give 68.
        if (lastChord && runnerUp.found() && runnerUp.distance <= 5)
            return runnerUp;
        return best;
    }

    Choice chooseLowest (const Notes& chord, const std::vector<bool>& usedUp, int target)
    {
        Choice best;
        for (int j = 0; j < chord.size(); ++j)
            if (! usedUp[(size_t) j])
                forEachPlacement (chord[j], [&] (int p)
                {
                    const int distance = std::abs (target - p);
                    if (! best.found() || distance < best.distance)
                        best = { p, j, distance };
                });
        return best;
    }

    // Inner voices: each remaining note at its placement nearest the middle of those placed.
    void placeInnerVoices (const Notes& chord, const std::vector<bool>& usedUp, Notes& placed)
    {
        for (int j = 0; j < chord.size(); ++j)
        {
            if (usedUp[(size_t) j])
                continue;
            placed.sort();
            // The centre is recomputed after each added voice, so later inner voices gather around
            // a moving midpoint; on a tie the lower placement is kept.
            const int centre = (placed.getFirst() + placed.getLast()) / 2;
            int nearest = -1;
            forEachPlacement (chord[j], [&] (int p)
            {
                if (nearest < 0 || std::abs (centre - p) < std::abs (centre - nearest))
                    nearest = p;
            });
            placed.add (nearest);
        }
    }

    Notes voiced (const Notes& chord, const Lead& lead, const Notes& base, int index, bool lastChord)
    {
        const int anchorTop = ChordNotes::top (lead.anchor);
        const int anchorLowest = ChordNotes::lowest (lead.anchor);

        // plain aims at the anchor. goUp climbs by rise per index, truncated: rise 2.2 at index 3
        // gives +6. alwaysAscending aims at the base's top, with the low voice an octave under it.
        int targetTop = anchorTop;
        int targetLow = anchorLowest;
        if (lead.mode == LeadMode::goUp)
        {
            targetTop = (int) (anchorTop + index * lead.rise);
            targetLow = (int) (anchorLowest + index * lead.rise);
        }
        else if (lead.mode == LeadMode::alwaysAscending)
        {
            targetTop = ChordNotes::top (base);
            targetLow = targetTop - 12;
        }

        const auto top = chooseTop (chord, lead, targetTop, lastChord);
        // The chord comes back as given when no top placement is allowed.
        if (! top.found())
            return chord;

        std::vector<bool> usedUp ((size_t) chord.size(), false);
        usedUp[(size_t) top.noteIndex] = true;

        const auto low = chooseLowest (chord, usedUp, targetLow);
        // A one-note chord ends here, since its only note already became the top.
        if (! low.found())
            return chord;
        usedUp[(size_t) low.noteIndex] = true;

        Notes placed { top.placement, low.placement };
        placeInnerVoices (chord, usedUp, placed);
        return placed;
    }
}

void OpenChordsAndLead::openChords (ChordGenerationState& state)
{
    // Chords with fewer than two notes stay as they are.
    for (auto& chord : state.chords)
        if (chord.size() >= 2)
        {
            chord.set (1, chord[1] + 12);
            ChordNotes::foldAndSort (chord);
        }
}

void OpenChordsAndLead::topAndBassLead (ChordGenerationState& state, const juce::String& value)
{
    auto& chords = state.chords;
    if (chords.isEmpty())
        return;

    const auto options = value.fromFirstOccurrenceOf ("top and bass lead", false, false);
    Lead lead;
    // "always ascending" is tested first, so it wins when both phrases appear.
    lead.mode = options.contains ("always ascending") ? LeadMode::alwaysAscending
              : options.contains ("go up")            ? LeadMode::goUp
                                                      : LeadMode::plain;
    // In goUp, shorter progressions climb faster per chord.
    lead.rise = state.barCount < 6 ? 2.2 : 1.2;

    // The first chord spread over more than an octave.
    lead.givenFirst = chords.getFirst();
    auto first = lead.givenFirst;
    // Only a span under 13 semitones is opened; a wider first chord keeps its notes but is still
    // folded and sorted.
    if (ChordNotes::top (first) - ChordNotes::lowest (first) < 13 && first.size() > 1)
        first.set (1, first[1] + 12);
    ChordNotes::foldAndSort (first);
    chords.set (0, first);
    lead.anchor = first;
    lead.previous = first;

    const int everyBars = juce::jmax (1, state.resetCloseNotesAfterBars);
    for (int i = 1; i < chords.size(); ++i)
    {
        // An empty first chord leaves previous empty, so every later chord is skipped unchanged.
        if (lead.previous.isEmpty())
            continue;

        const auto given = chords[i];
        const bool lastChord = i == chords.size() - 1;
        const int bar = state.harmonicRhythm[i] / BassLineBuilder::ticksPerBar;
        // drifted forces a return to the anchor when the top has wandered 7 or more semitones from
        // it. This never happens on the last chord, when bar + 2 is a multiple of everyBars, or in
        // alwaysAscending.
        const bool drifted = std::abs (ChordNotes::top (lead.previous) - ChordNotes::top (lead.anchor)) >= 7
                             && ! lastChord && (bar + 2) % everyBars != 0 && lead.mode != LeadMode::alwaysAscending;
        const bool resetPath = ChordNotes::opensResetBar (state.harmonicRhythm, i, everyBars) || drifted;

        // The base changes targets only in alwaysAscending; chooseTop avoids the previous top
        // either way.
        auto made = voiced (given, lead, resetPath ? lead.anchor : lead.previous, i, lastChord);
        // On a reset, a repeat of the original first chord takes the anchor voicing exactly.
        if (resetPath && given == lead.givenFirst)
            made = lead.anchor;

        ChordNotes::foldAndSort (made);
        chords.set (i, made);
        // The folded, sorted result becomes the next chord's previous, so chords must be processed
        // in order.
        lead.previous = made;
    }
}
