/*
 * Implements the numbered chord steps that reshape a chord, reached by step id through a table of
 * plain functions, and apply, which runs the step for one id. Every step works on one Work: it
 * edits the notes list in place and reads the chord as it came in (input), the scale degrees (null
 * when there is no scale), the tonic, and the previous and first results. Steps marked as needing
 * a scale return at once without one. Steps 19 and 20 change no notes; they put follow-up step ids
 * into the step list after the running step. Note arithmetic runs in 64 bits and is clamped back
 * to int.
 */
#include "harmony/InputTransformerSteps.h"

#include "harmony/InputTransformer.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

using Work = InputTransformerSteps::Work;

namespace
{
    // Gives 0..11 for negative notes too: -1 gives ((-1 % 12) + 12) % 12 = 11.
    int pitchClass (int n) noexcept { return ((n % 12) + 12) % 12; }
    // Integer division truncates toward zero: 50 gives 48 and -1 gives 0.
    int octaveBase (int n) noexcept { return 12 * (n / 12); }
    // The difference is taken in 64 bits, so notes at opposite ends of the int range do not
    // overflow; the result is capped at INT_MAX.
    int absDiff (int a, int b) noexcept { return (int) std::min<juce::int64> (std::llabs ((juce::int64) a - b), std::numeric_limits<int>::max()); }
    int clampToInt (juce::int64 v) noexcept
    {
        // Saturates instead of wrapping, so shifted or lowered notes stay inside the int range.
        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v);
    }

    // Nearest placement of pitch class p at reference c.
    int nearestPlacement (int p, int c) noexcept
    {
        // t1 puts p in c's octave and t2 in the neighbouring octave on c's side. A tie goes to t2:
        // p = 11, c = 48 gives t1 = 59, t2 = 47 and returns 47; p = 6, c = 48 is 6 from both 54
        // and 42 and returns 42.
        const juce::int64 t1 = (juce::int64) octaveBase (c) + p;
        const juce::int64 t2 = c < t1 ? t1 - 12 : t1 + 12;
        return clampToInt (std::llabs (c - t1) < std::llabs (c - t2) ? t1 : t2);
    }

    // Lowers the bass by octaves until it lies at least 6 semitones under the next note;
    // a bass that falls below 0 is removed (with every entry equal to it).
    void separateBass (NoteList& w)
    {
        // Expects w[0] to be a newly placed bass and w[1] the lowest of the rest; callers sort the
        // rest first.
        while (w.size() >= 2)
        {
            // A gap of 6 or more (first < second - 5) already separates them.
            const juce::int64 first = w[0], second = w[1];
            if (first < second - 5)
                break;

            // The loop lowers one octave at a time; jump over the octaves it would take.
            const juce::int64 toSeparate = (first - (second - 6) + 11) / 12;
            // toSeparate = ceil((first - (second - 6)) / 12); toNegative counts the octaves that
            // take first below 0. With first 48 and second 52 the bass becomes 36; with first 10
            // and second 12 both counts are 1, so the bass becomes -2 and is removed.
            const juce::int64 toNegative = first >= 0 ? first / 12 + 1 : 1;
            if (toNegative <= toSeparate)
            {
                const int gone = clampToInt (first - 12 * toNegative);
                w.set (0, gone);
                // Entries equal to the dropped bass are removed with it, which also removes the
                // bass itself at index 0.
                w.removeAllInstancesOf (gone);
                break;
            }
            w.set (0, clampToInt (first - 12 * toSeparate));
        }
        w.sort();
    }

    // Step 9, first loop: raise the lowest note by octaves while it lies below d.
    void raiseLowestBelow (NoteList& w, int d)
    {
        // Needs a sorted list. Each pass lifts the lowest note to or above the lesser of d and the
        // next note, merging duplicates. With d = 60 and notes 40,52,55 the passes give 52,55,
        // then 55,64, then 64,67.
        while (! w.isEmpty() && w[0] < d)
        {
            const juce::int64 low = w[0];
            const juce::int64 bound = w.size() > 1 ? std::min<juce::int64> (d, w[1]) : d;
            // Always at least one octave, so each pass raises the lowest note and the loop ends.
            const juce::int64 steps = std::max<juce::int64> (1, (bound - low + 11) / 12);
            const int x = clampToInt (low + 12 * steps);
            // Any existing copy of the target goes first. The target lies above the lowest note,
            // so index 0 is still the note being moved.
            w.removeAllInstancesOf (x);
            w.set (0, x);
            w.sort();
        }
    }

    // Lowers the highest note by octaves while (highest - 12) >= minAllowed.
    void lowerHighestWhile (NoteList& w, juce::int64 minAllowed)
    {
        // Each pass lowers the highest note to just under max(second highest + 1, minAllowed +
        // 12), never below minAllowed. The loop ends once the highest note is under minAllowed +
        // 12.
        while (! w.isEmpty() && (juce::int64) w.getLast() - 12 >= minAllowed)
        {
            const int n = w.size();
            const juce::int64 high = w.getLast();
            // With one note the second highest is a very low sentinel; the quarter of the int64
            // minimum leaves room for the + 1 below.
            const juce::int64 second = n > 1 ? (juce::int64) w[n - 2] : std::numeric_limits<juce::int64>::min() / 4;
            const juce::int64 bound = std::max (second + 1, minAllowed + 12);
            // x lands in [bound - 12, bound). Example: high 76, second 64, minAllowed 60 gives
            // bound 72 and x = 64, which merges with the old 64.
            const juce::int64 steps = high >= bound ? (high - bound) / 12 + 1 : 1;
            const int x = clampToInt (high - 12 * steps);
            w.removeAllInstancesOf (x);
            w.set (w.size() - 1, x);
            w.sort();
        }
    }

    // Interval class 0..6 between the pitch classes, e.g. 0 and 11 give 1.
    int circularDistance (int a, int b) noexcept
    {
        const int d = std::abs (pitchClass (a) - pitchClass (b));
        return std::min (d, 12 - d);
    }

    void shiftAll (NoteList& w, juce::int64 by)
    {
        for (auto& n : w)
            n = clampToInt (n + by);
    }

    //==============================================================================
    // What the steps share

    bool hasScale (const Work& work) noexcept { return work.degrees != nullptr; }

    // True when the chord has at least minNotes notes (and a scale when one is needed);
    // sorts it then.
    bool needs (Work& work, int minNotes, bool scaleNeeded)
    {
        // Sorts only when the checks pass; a failing step leaves the order as it was.
        if (scaleNeeded && ! hasScale (work))
            return false;
        if (work.notes.size() < minNotes)
            return false;
        work.notes.sort();
        return true;
    }

    // Puts step id right after the running step, when the list has room.
    void insertAfter (Work& work, int id)
    {
        // The step list holds at most four steps; when it is full the id is dropped without
        // notice.
        if (work.stepCount >= 4)
            return;
        for (int i = work.stepCount; i > work.position + 1; --i)
            work.stepList[i] = work.stepList[i - 1];
        work.stepList[work.position + 1] = id;
        ++work.stepCount;
    }

    int previousBass (const Work& work) noexcept
    {
        // 0 when there is no previous result.
        return work.previousOutput.isEmpty() ? 0 : work.previousOutput[0];
    }

    // The lowest note of the previous result, when it lies between tonic + 24 and + 48.
    bool previousBassUsable (const Work& work) noexcept
    {
        // Both bounds are strict: a previous bass of exactly tonic + 24 or tonic + 48 is not used.
        return ! work.previousOutput.isEmpty()
                && work.tonic + 24 < work.previousOutput[0] && work.previousOutput[0] < work.tonic + 48;
    }

    //==============================================================================
    // The steps, by id

    void noEffect (Work&) {}

    // 1
    void removeBass (Work& work)
    {
        if (needs (work, 2, false))
            work.notes.remove (0);
    }

    // 2
    void openChord (Work& work)
    {
        auto& w = work.notes;
        if (! needs (work, 2, false))
            return;
        // Lifts the second note by an octave, or the third note when the bass already stands 6 or
        // more below the second. 48,52,55 gives 48,55,64 and 36,48,52 gives 36,48,64.
        int index = 1;
        if (w[1] - w[0] >= 6 && w.size() >= 3)
            index = 2;
        const int chosen = w[index];
        // Above 115 the lifted note would pass 127, so the chord is left as it is.
        if (chosen > 115)
            return;
        w.removeAllInstancesOf (chosen + 12);
        w.set (index, chosen + 12);
        w.sort();
    }

    // 3
    void keepOnlyBass (Work& work)
    {
        // removeRange (1, size - 1) keeps only the lowest note.
        if (needs (work, 1, false))
            work.notes.removeRange (1, work.notes.size() - 1);
    }

    // 4: into the 4th octave
    void moveCloseToTonic (Work& work)
    {
        auto& w = work.notes;
        // Shifts the whole chord so the bass lands on its pitch class nearest tonic + 48. With
        // tonic 2 and bass 40 the target is 52, so every note rises by 12.
        if (needs (work, 1, true))
            shiftAll (w, (juce::int64) nearestPlacement (pitchClass (w[0]), work.tonic + 48) - w[0]);
    }

    // 5: into the 4th octave
    void moveAboveTonic (Work& work)
    {
        auto& w = work.notes;
        if (! needs (work, 1, true))
            return;
        const int pc = pitchClass (w[0]);
        // The bass goes to 48 + its pitch class, or 60 + it when the pitch class is below the
        // tonic. With tonic 7, bass pitch class 2 goes to 62 and 9 goes to 57.
        const juce::int64 target = (pc < work.tonic ? 60 : 48) + pc;
        shiftAll (w, target - w[0]);
    }

    // 6: into the 4th octave
    void closedRootPosition (Work& work)
    {
        auto& w = work.notes;
        if (! needs (work, 3, true))
            return;
        int closed[InputTransformer::ChordTable::maxChordNotes];
        // The chord's root goes to its pitch class + 48, raised one octave when below tonic + 48.
        // An unrecognised chord stays unchanged.
        const int numClosed = InputTransformer::getCalculatedClosedRootChord (w.begin(), w.size(), 48, work.tonic + 48, closed);
        if (numClosed > 0)
        {
            w.clearQuick();
            w.addArray (closed, numClosed);
        }
    }

    // 7 places the root in the 3rd octave, 8 above the scale's tonic there (and needs a scale).
    void addCalculatedRootBass (Work& work, bool aboveTonic)
    {
        if (aboveTonic && ! hasScale (work))
            return;
        auto& w = work.notes;
        const auto& input = work.input;
        w.sort();
        // The root is taken from the incoming chord, not from the chord as reshaped so far. It
        // falls back to the first incoming note, or 0 when there is none.
        int bass = input.isEmpty() ? 0 : input[0];
        if (input.size() >= 3)
        {
            int closed[InputTransformer::ChordTable::maxChordNotes];
            if (InputTransformer::getCalculatedClosedRootChord (input.begin(), input.size(), 36,
                                                                aboveTonic ? work.tonic + 36 : 36, closed) > 0)
                bass = closed[0];
        }
        // The new bass may land above other notes; separateBass then lowers it under them or drops
        // it when it would fall below 0.
        w.insert (0, bass);
        separateBass (w);
    }

    void addRootBass (Work& work) { addCalculatedRootBass (work, false); }
    void addRootBassAboveTonic (Work& work) { addCalculatedRootBass (work, true); }

    // 9: into the 4th octave
    void invertAboveTonic (Work& work)
    {
        // After both loops every note lies in tonic + 48 .. tonic + 59, with duplicates merged.
        if (! needs (work, 1, true))
            return;
        const int d = work.tonic + 48;
        raiseLowestBelow (work.notes, d);
        lowerHighestWhile (work.notes, d);
    }

    // 10
    void octaveUp (Work& work)
    {
        if (needs (work, 1, false))
            shiftAll (work.notes, 12);
    }

    // 11
    void addOriginalBass (Work& work)
    {
        auto& w = work.notes;
        // The bass is the first incoming note, or 0 when there is none.
        juce::int64 bass = work.input.isEmpty() ? 0 : work.input[0];
        w.sort();
        // A chord of fewer than two notes gets the bass appended as it is, without lowering or
        // separating it.
        if (w.size() < 2)
        {
            w.add ((int) bass);
            return;
        }
        const juce::int64 m = std::min<juce::int64> (bass, w[0]);
        // k = ceil((bass - lowest) / 12) octaves take the bass to or below the lowest note; k is 0
        // when it is already there. Bass 62 over lowest 55 gives 50.
        const juce::int64 k = (bass - m + 11) / 12;
        bass -= 12 * k;
        // A bass lowered to 0 or below becomes 0.
        if (bass <= 0)
            bass = 0;
        w.add (clampToInt (bass));
        w.sort();
        separateBass (w);
    }

    // 12
    void removeBassStandingApart (Work& work)
    {
        auto& w = work.notes;
        // The bass is dropped only when it stands 6 or more below the next note.
        if (needs (work, 2, false) && (juce::int64) w[1] - w[0] >= 6)
            w.remove (0);
    }

    // 13: into the 3rd octave
    void moveBassCloseToTonic (Work& work)
    {
        auto& w = work.notes;
        if (! needs (work, 1, true))
            return;
        // Only the bass moves, to its pitch class nearest tonic + 36. When that lies above the
        // other notes, separateBass lowers it again.
        w.set (0, nearestPlacement (pitchClass (w[0]), work.tonic + 36));
        separateBass (w);
    }

    // 14
    void moveBassCloseToTonicOrPreviousBass (Work& work)
    {
        auto& w = work.notes;
        if (! needs (work, 1, true))
            return;
        const bool usable = previousBassUsable (work);
        const int previous = previousBass (work);
        const int pc = pitchClass (w[0]);
        const int a = work.tonic + 36;
        // The previous bass is the reference only when it is usable; otherwise the tonic's third
        // octave is.
        const int reference = usable ? previous : a;

        bool taken = false;
        int candidate = w[0];
        int best = 1000;
        const int t = nearestPlacement (pc, a);
        // The placement near the tonic is taken when the reference is no farther from it than
        // tonic + 36 is, which always holds without a usable previous bass.
        if (absDiff (reference, t) <= absDiff (a, t))
        {
            candidate = t;
            taken = true;
            best = absDiff (a, t);
        }
        if (usable)
        {
            const int t2 = nearestPlacement (pc, previous);
            // A placement near the previous bass wins when it is no farther from the previous bass
            // than best and lies within 11 of tonic + 36. Example: tonic 0, previous bass 40, bass
            // pitch class 7: the placement 31 is rejected (9 from 40, 5 from 36); then 43 is 3
            // from 40 and 7 from 36, so the bass becomes 43.
            if (absDiff (previous, t2) <= best && absDiff (a, t2) < 12)
            {
                candidate = t2;
                taken = true;
            }
        }
        // When neither placement is taken the bass stays where it was.
        if (taken)
            w.set (0, candidate);
        separateBass (w);
    }

    // 15
    void followPreviousChord (Work& work)
    {
        auto& w = work.notes;
        if (work.previousOutput.isEmpty())
            return;
        w.sort();

        const int firstTop = work.firstOutput.isEmpty() ? 0 : work.firstOutput.getLast();
        // The previous result is the model while its top note stays within 6 semitones of the
        // first result's top note (0 when there is no first result); otherwise the first result
        // is.
        const auto& reference = absDiff (work.previousOutput.getLast(), firstTop) < 6 ? work.previousOutput
                                                                                       : work.firstOutput;
        // The bass is kept out of the voice leading only when both chords have four or more notes
        // and each bass stands 6 or more below its second note.
        const bool keepBass = w.size() >= 4 && reference.size() >= 4
                               && (juce::int64) w[1] - w[0] >= 6
                               && (juce::int64) reference[1] - reference[0] >= 6;
        const int start = keepBass ? 1 : 0;
        // An empty first result chosen as the model ends the step here, leaving the chord
        // unchanged.
        if (reference.size() <= start)
            return;

        auto& placed = work.scratch;
        placed.clearQuick();
        for (int i = start; i < w.size(); ++i)
        {
            const int note = w[i];
            int bestIndex = start;
            // 13 exceeds every circular distance, so the first model note is always taken; ties
            // keep the earlier model note.
            int bestDistance = 13;
            for (int r = start; r < reference.size(); ++r)
            {
                const int dist = circularDistance (reference[r], note);
                if (dist < bestDistance)
                {
                    bestDistance = dist;
                    bestIndex = r;
                }
            }
            const int ref = reference[bestIndex];
            // The note goes to the model note plus or minus the distance, whichever has its pitch
            // class. Model 60,64,67 and note 50 give 62.
            const int target = pitchClass (ref + bestDistance) == pitchClass (note) ? ref + bestDistance
                                                                                     : ref - bestDistance;
            // Notes that land on the same pitch merge into one.
            placed.addIfNotAlreadyThere (target);
        }
        if (keepBass)
            placed.add (w[0]);
        w.copyFrom (placed);
        w.sort();
    }

    // 16
    void moveBassCloseToTheRest (Work& work)
    {
        auto& w = work.notes;
        if (! needs (work, 2, false))
            return;
        const juce::int64 gap = (juce::int64) w[1] - w[0];
        // A gap over 12 is cut to 1..12 by raising the bass whole octaves: 36 under 55 (gap 19)
        // becomes 48.
        if (gap > 12)
            w.set (0, clampToInt (w[0] + 12 * ((gap - 1) / 12)));
    }

    // 17
    void invertRestCloseToBass (Work& work)
    {
        // Every note but the bass ends in bass + 1 .. bass + 12, with duplicates merged.
        if (needs (work, 2, false))
            lowerHighestWhile (work.notes, (juce::int64) work.notes[0] + 1);
    }

    // The bass for step 18: the recognised chord's fifth (after a first chord) or root,
    // placed near the tonic or the previous bass.
    int rootOrFifthBass (const Work& work, const int* closed, int numClosed)
    {
        const bool usable = previousBassUsable (work);
        const int previous = previousBass (work);
        const int a = work.tonic + 36;
        int options[2];
        int numOptions = 0;
        if (! work.previousOutput.isEmpty())
            options[numOptions++] = numClosed > 2 ? closed[2] : 0;
        options[numOptions++] = closed[0];

        int positions[2] = { a, previous };
        // Placement is tried near tonic + 36, and also near the previous bass when that is usable.
        const int numPositions = usable ? 2 : 1;
        const int reference = usable ? previous : a;

        int bass = 0;
        int best = 1000;
        bool accepted = false;
        for (int o = 0; o < numOptions; ++o)
            for (int p = 0; p < numPositions; ++p)
            {
                const int t = nearestPlacement (pitchClass (options[o]), positions[p]);
                const int d = absDiff (positions[p], t);
                // Ties go to the later option and position, since d <= best. A candidate is
                // accepted only within 11 of tonic + 36. Without a previous result it is the root
                // nearest tonic + 36: tonic 0 and root pitch class 9 give 33.
                if (d <= best && absDiff (reference, t) <= d && absDiff (a, t) <= 11)
                {
                    bass = t;
                    best = d;
                    accepted = true;
                }
            }

        // Nothing near enough: fall back to the recognised root near the tonic.
        if (! accepted)
            bass = nearestPlacement (pitchClass (closed[0]), a);
        // The fallback is the same root placement near tonic + 36.
        return bass;
    }

    // 18
    void addRootOrFifthBass (Work& work)
    {
        // The step does nothing without a scale, even though only the bass placement reads the
        // tonic.
        if (! hasScale (work))
            return;
        auto& w = work.notes;
        const auto& input = work.input;
        w.sort();

        // An unrecognised or short incoming chord leaves its first note as the bass, as steps 7
        // and 8 do.
        int bass = input.isEmpty() ? 0 : input[0];
        if (input.size() >= 3)
        {
            int closed[InputTransformer::ChordTable::maxChordNotes];
            const int numClosed = InputTransformer::getCalculatedClosedRootChord (input.begin(), input.size(), 36,
                                                                                 work.tonic + 36, closed);
            if (numClosed > 0)
                bass = rootOrFifthBass (work, closed, numClosed);
        }
        w.insert (0, bass);
        separateBass (w);
    }

    // 19 and 20: add a bass if needed (steps 8 or 11), then move it with step mover (13 or 14).
    void addBassThenMove (Work& work, int mover)
    {
        // A bass step added here would be skipped without a scale, so the whole step does nothing
        // then.
        if (! hasScale (work))
            return;
        const auto& w = work.notes;
        // A bass already standing more than 5 below the next note only needs moving.
        if (w.size() >= 2 && (juce::int64) w[1] - w[0] > 5)
        {
            insertAfter (work, mover);
            return;
        }

        const auto& input = work.input;
        const bool closeInput = input.size() < 2 || (juce::int64) input[1] - input[0] < 6;
        // Incoming chords that start close together (or have fewer than two notes) get the
        // recognised root (8); others get their own first note (11).
        insertAfter (work, closeInput ? 8 : 11);
        // When the bass step could not be added, the list is full, so the mover is dropped as
        // well.
        if (work.stepCount < 4)
        {
            // The mover goes after the bass step just inserted.
            for (int i = work.stepCount; i > work.position + 2; --i)
                work.stepList[i] = work.stepList[i - 1];
            work.stepList[work.position + 2] = mover;
            ++work.stepCount;
        }
    }

    void addBassThenMoveCloseToTonic (Work& work) { addBassThenMove (work, 13); }
    void addBassThenMoveCloseToTonicOrPreviousBass (Work& work) { addBassThenMove (work, 14); }

    // 21
    void stackOnBass (Work& work)
    {
        auto& w = work.notes;
        if (! needs (work, 2, false))
            return;
        const int low = w[0];
        const int base = octaveBase (low);
        for (int i = 1; i < w.size(); ++i)
        {
            // Each upper note goes to its pitch class within the bass's octave, raised by 12 when
            // it falls under the bass: 36,52,67 gives 36,40,43.
            int v = pitchClass (w[i]) + base;
            if (v < low)
                v += 12;
            w.set (i, v);
        }
        w.sort();
    }

    // 22
    void keepBassAndTop (Work& work)
    {
        auto& w = work.notes;
        // removeRange (1, size - 2) keeps only the lowest and the highest note.
        if (needs (work, 2, false) && w.size() > 2)
            w.removeRange (1, w.size() - 2);
    }

    // 23
    void doubleBassOctaveLower (Work& work)
    {
        auto& w = work.notes;
        // Only a bass of 12 or more is doubled, so the added note is never negative.
        if (needs (work, 1, false) && w[0] >= 12)
        {
            w.add (w[0] - 12);
            w.sort();
        }
    }

    // 24
    void replaceWithScale (Work& work)
    {
        auto& w = work.notes;
        // A scale without degrees has nothing to offer: the list stays.
        if (! needs (work, 2, true) || work.degrees->isEmpty())
            return;
        // Each degree is added to the bass's octave base: bass 50 and degrees 0,2,4 give 48,50,52.
        // The chord's own notes are dropped.
        const int base = octaveBase (w[0]);
        w.clearQuick();
        for (auto d : *work.degrees)
            w.add (clampToInt ((juce::int64) d + base));
        w.sort();
    }

    // A few distinct ints (pitch classes) in the step's own storage.
    struct SmallList
    {
        // Sixteen values; further adds are ignored.
        int values[16];
        int size = 0;

        bool contains (int v) const noexcept { return std::find (values, values + size, v) != values + size; }
        void add (int v) noexcept
        {
            if (size < (int) std::size (values))
                values[size++] = v;
        }
        void addIfNotAlreadyThere (int v) noexcept
        {
            if (! contains (v))
                add (v);
        }
    };

    // Of the candidates' pitch classes (candidate % 12) that are not lowPc nor in chosen,
    // the one least dissonant against chosen: interval-class weights 0, 8, 5, 0, 0, 2, 4,
    // ties to the lower class. Sets found and returns true when there is one.
    bool leastDissonantPitchClass (const NoteList& candidates, const SmallList& chosen, int lowPc, int& found) noexcept
    {
        // A lower score is less dissonant. Example: with 4 and 7 chosen and 0 as the bass pitch
        // class, degrees 2, 5, 9 and 11 score 7, 13, 7 and 2, so 11 is found.
        static constexpr int weightForIntervalClass[] = { 0, 8, 5, 0, 0, 2, 4 };
        bool any = false;
        int bestScore = 0;
        for (auto candidate : candidates)
        {
            // Kept as % 12, so a negative candidate gives a negative pitch class; the caller
            // treats that as none found.
            const int pc = candidate % 12;
            if (pc == lowPc || chosen.contains (pc))
                continue;
            int score = 0;
            for (int i = 0; i < chosen.size; ++i)
            {
                // Reduced to 0..11 first, so negative notes still give a class of 0..6.
                const int distance = (((pc - chosen.values[i] % 12) % 12) + 12) % 12;
                score += weightForIntervalClass[std::min (distance, 12 - distance)];
            }
            // Until one candidate is accepted, found is not compared.
            if (! any || score < bestScore || (score == bestScore && pc < found))
            {
                any = true;
                bestScore = score;
                found = pc;
            }
        }
        return any;
    }

    // 25 and 26: stack count other notes on top of the bass.
    void stackNotesOnBass (Work& work, int count)
    {
        auto& w = work.notes;
        if (w.isEmpty())
            return;
        // Works on a sorted copy: when too few pitch classes can be found, the list stays as it is.
        auto& sorted = work.scratch;
        // The scratch list is sorted, not the notes, so an early return leaves them in their
        // order.
        sorted.copyFrom (w);
        sorted.sort();
        const int low = sorted[0];
        const int lowPc = pitchClass (low);

        SmallList collected;   // pitch classes 0..11 but the bass's
        // The pitch classes are gathered in rising note order, so the lowest upper notes come
        // first.
        for (int i = 1; i < sorted.size(); ++i)
        {
            const int pc = pitchClass (sorted[i]);
            if (pc != lowPc)
                collected.addIfNotAlreadyThere (pc);
        }

        // Each pass adds a degree not yet collected, so the loop either ends or returns.
        while (collected.size < count)
        {
            if (! hasScale (work))
                return;
            // The least dissonant degree; one below pitch class 0 (a negative degree) ends
            // the search as none found does.
            int found = -1;
            if (! leastDissonantPitchClass (*work.degrees, collected, lowPc, found) || found < 0)
                return;
            collected.add (found);
        }

        SmallList stacked;
        stacked.add (low);
        const int base = octaveBase (low);
        for (int i = 0; i < collected.size; ++i)
        {
            // Only the first count pitch classes are stacked: 48,52,55,59 with count 2 gives
            // 48,52,55.
            if (stacked.size >= count + 1)
                break;
            int v = collected.values[i] + base;
            if (v < low)
                v += 12;
            stacked.addIfNotAlreadyThere (v);
        }
        w.clearQuick();
        w.addArray (stacked.values, stacked.size);
        w.sort();
    }

    void stackTwoOnBass (Work& work) { stackNotesOnBass (work, 2); }
    void stackThreeOnBass (Work& work) { stackNotesOnBass (work, 3); }

    using Step = void (*) (Work&);

    // The index is the step id.
    constexpr Step steps[InputTransformerSteps::numSteps] = {
        noEffect,                                    // 0
        removeBass,                                  // 1
        openChord,                                   // 2
        keepOnlyBass,                                // 3
        moveCloseToTonic,                            // 4
        moveAboveTonic,                              // 5
        closedRootPosition,                          // 6
        addRootBass,                                 // 7
        addRootBassAboveTonic,                       // 8
        invertAboveTonic,                            // 9
        octaveUp,                                    // 10
        addOriginalBass,                             // 11
        removeBassStandingApart,                     // 12
        moveBassCloseToTonic,                        // 13
        moveBassCloseToTonicOrPreviousBass,          // 14
        followPreviousChord,                         // 15
        moveBassCloseToTheRest,                      // 16
        invertRestCloseToBass,                       // 17
        addRootOrFifthBass,                          // 18
        addBassThenMoveCloseToTonic,                 // 19
        addBassThenMoveCloseToTonicOrPreviousBass,   // 20
        stackOnBass,                                 // 21
        keepBassAndTop,                              // 22
        doubleBassOctaveLower,                       // 23
        replaceWithScale,                            // 24
        stackTwoOnBass,                              // 25
        stackThreeOnBass,                            // 26
    };
}

// An id outside 0 .. numSteps - 1 leaves the work unchanged.
void InputTransformerSteps::apply (int stepId, Work& work)
{
    if (stepId >= 0 && stepId < numSteps)
        steps[stepId] (work);
}
