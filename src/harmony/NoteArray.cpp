/*
 * Builds note arrays in three stages: collectBase gathers sorted base pitches from the chord or
 * the scale's degrees according to trigger type and mode, and may thin them with the safe-note
 * filter. spreadByCycles (arpeggio type 1) or spreadByPeriod then repeats those pitches across
 * 0..127 and picks the offset near the chord's first note. calculate turns the ScaleModel into a
 * root and absolute degrees, keys the shared cache on every input and only computes on a miss.
 * BaseNotes keeps the base off the heap, and result.notes is reserved to maxNotes before
 * spreading.
 */
#include "harmony/NoteArray.h"

#include "harmony/ScaleModel.h"

#include <algorithm>
#include <cstdlib>

// Every call to calculate shares this one static cache; its entries live inside the object.
NoteArray::Cache NoteArray::noteArrays;

// Guarantees room for every scale degree plus up to twelve pitch classes and the first note.
static_assert (NoteArray::maxBaseNotes >= ScaleModel::maxJumps + 12 + 1, "a scale's voicing always fits");

namespace
{
    // The double modulo keeps negatives in range: -1 gives 11.
    int pitchClass (int n) noexcept { return ((n % 12) + 12) % 12; }

    int pitchDistance (int a, int b) noexcept
    {
        const int d = std::abs (pitchClass (a) - pitchClass (b));
        // Distance around the pitch circle: 11 and 0 are 1 apart, not 11.
        return std::min (d, 12 - d);
    }

    // 128 positions above and 128 below the voicing.
    constexpr int maxPerDirection = NoteArray::maxNotes / 2;

    // The distinct pitches a voicing is spread from, in fixed storage (the audio thread
    // builds note arrays and may not allocate). Values past its capacity are left out.
    struct BaseNotes
    {
        int values[NoteArray::maxBaseNotes];
        int size = 0;

        bool isEmpty() const noexcept { return size == 0; }
        int first() const noexcept { return values[0]; }
        int last() const noexcept { return values[size - 1]; }

        int indexOf (int v) const noexcept
        {
            for (int i = 0; i < size; ++i)
                if (values[i] == v)
                    return i;
            return -1;
        }

        void add (int v) noexcept
        {
            // A value past capacity is dropped silently, so a caller sees no failure.
            if (size < NoteArray::maxBaseNotes)
                values[size++] = v;
        }

        void addIfNotAlreadyThere (int v) noexcept
        {
            if (indexOf (v) < 0)
                add (v);
        }

        void sort() noexcept { std::sort (values, values + size); }
    };

    // Pitch classes as bits 0..11.
    struct PitchClassSet
    {
        int bits = 0;

        void add (int n) noexcept { bits |= 1 << pitchClass (n); }
        bool contains (int n) const noexcept { return (bits >> pitchClass (n)) & 1; }

        // True when a pitch class of the set lies at most a semitone from n.
        bool hasNeighbourOf (int n) const noexcept
        {
            const int pc = pitchClass (n);
            // contains folds through pitchClass, so for pc 11 the pc + 1 check tests 0.
            return contains (pc) || contains (pc + 1) || contains (pc + 11);
        }
    };

    // Leaves out the notes a semitone away from the safe pitches or from the note kept before.
    void applySafeFilter (BaseNotes& base, const PitchClassSet& safe, int reference)
    {
        const int n = base.size;
        if (n == 0)
            return;

        const int found = base.indexOf (reference);
        // The walk is circular and starts at the reference when it is in the base, so the
        // reference is the first note judged.
        const int start = found >= 0 ? found : 0;

        BaseNotes kept;
        // Starts at the reference even when it is not in the base, so the first note is compared
        // against it.
        int previous = reference;
        for (int i = 0; i < n; ++i)
        {
            const int v = base.values[(start + i) % n];
            bool stays = true;
            // A safe pitch always stays; any other drops when it lies within a semitone of the
            // last kept note or of a safe pitch class. Example: safe {0}, reference 0, base
            // {0,2,3} keeps 0 and 2, and drops 3 as a semitone from 2.
            if (! safe.contains (v))
            {
                if (pitchDistance (v, previous) <= 1)
                    stays = false;
                if (safe.hasNeighbourOf (v))
                    stays = false;
            }
            if (stays)
            {
                kept.add (v);
                previous = v;
            }
        }

        // Because the walk wraps, the last kept note is also checked against the first kept one.
        if (kept.size >= 2 && pitchDistance (kept.last(), kept.first()) <= 1 && ! safe.contains (kept.last()))
            --kept.size;

        kept.sort();
        std::copy (kept.values, kept.values + kept.size, base.values);
        base.size = kept.size;
    }
}

namespace
{
    // The pitches a voicing is spread from (sorted), after the safe-note filter of the
    // modes that have one.
    void collectBase (int patternTriggerType, int rootNote, const int* degrees, int numDegrees,
                      const juce::Array<int>& chord, int mode, BaseNotes& base)
    {
        // An empty chord acts as first note 0.
        const int f = chord.isEmpty() ? 0 : chord.getFirst();
        const int fPc = pitchClass (f);
        const int r = rootNote;
        const int* const degreesEnd = degrees + numDegrees;

        auto addFolded = [&]
        {
            for (auto d = degrees; d != degreesEnd; ++d)
                base.addIfNotAlreadyThere ((juce::int64) *d >= (juce::int64) fPc + 12 ? *d - 12 : *d);
        };

        PitchClassSet safe;
        int reference = 0;
        bool useSafe = false;

        // Trigger type 0 always uses the folded degrees, adding the first note's pitch class
        // except in modes 3 and 4.
        if (patternTriggerType == 0)
        {
            addFolded();
            if (mode != 3 && mode != 4)
                base.addIfNotAlreadyThere (fPc);

            if (mode == 4)
            {
                safe.add (r);
                reference = r;
                useSafe = true;
            }
            else if (mode == 6 || mode == 8)
            {
                safe.add (r);
                safe.add (fPc);
                // Here the reference is the note f itself, not its pitch class, so it is only
                // found in the base when f lies in 0..11.
                reference = f;
                useSafe = true;
            }
        }
        else
        {
            switch (mode)
            {
                case 3:
                    for (auto d = degrees; d != degreesEnd; ++d)
                        base.addIfNotAlreadyThere (*d);
                    break;
                case 4:
                    for (auto d = degrees; d != degreesEnd; ++d)
                        base.addIfNotAlreadyThere (*d);
                    safe.add (r);
                    reference = r;
                    useSafe = true;
                    break;
                case 5:
                case 6:
                    addFolded();
                    for (auto n : chord)
                        base.addIfNotAlreadyThere (pitchClass (n));
                    if (mode == 6)
                    {
                        safe.add (r);
                        for (auto n : chord)
                            safe.add (n);
                        reference = f;
                        useSafe = true;
                    }
                    break;
                case 7:
                case 8:
                    addFolded();
                    base.addIfNotAlreadyThere (fPc);
                    if (mode == 8)
                    {
                        safe.add (r);
                        safe.add (fPc);
                        reference = fPc;
                        useSafe = true;
                    }
                    break;
                default:  // 1, 2 and unknown modes: the chord's own notes
                    for (auto n : chord)
                        base.addIfNotAlreadyThere (n);
                    break;
            }
        }

        // The filter relies on sorted order for its circular walk and sorts again after dropping
        // notes.
        base.sort();
        if (useSafe)
            applySafeFilter (base, safe, reference);
    }

    // Arpeggio type 1: up cycle by cycle keeping the voicing's shape, then down, each new
    // value in front of the previous one; the offset points at f. Values outside 0..127
    // are left out.
    void spreadByCycles (const BaseNotes& base, int f, NoteArray& result)
    {
        const int n = base.size;
        auto& out = result.notes;

        // Counts positions even when a negative value is skipped, so each direction stops after
        // 128 positions.
        int added = 0;
        bool done = false;
        // compute only calls this with a non-empty base, and v rises by 12 each cycle, so the loop
        // ends.
        for (juce::int64 cycle = 0; ! done; ++cycle)
            for (int j = 0; j < n; ++j)
            {
                const juce::int64 v = base.values[j] + 12 * cycle;
                if (v > 127 || added >= maxPerDirection)
                {
                    done = true;
                    break;
                }
                if (v >= 0)
                    out.add ((int) v);
                ++added;
            }

        int front = 0, putInFront = 0;
        done = false;
        // Walks each lower cycle from high to low and inserts at the front, so out stays
        // ascending. Example: base {60,64,67} puts 55, then 52, then 48 in front.
        for (juce::int64 cycle = 1; ! done; ++cycle)
            for (int j = n - 1; j >= 0; --j)
            {
                const juce::int64 v = base.values[j] - 12 * cycle;
                if (v < 0 || front >= maxPerDirection)
                {
                    done = true;
                    break;
                }
                if (v <= 127)
                {
                    out.insert (0, (int) v);
                    ++putInFront;
                }
                ++front;
            }

        if (out.isEmpty())
            return;

        if (f == base.first())
        {
            // When f is the lowest base note, the count put in front is the index where the first
            // upward value landed, clamped to the last index.
            result.offset = juce::jmin (putInFront, out.size() - 1);
        }
        else
        {
            int best = 0;
            for (int i = 0; i < out.size(); ++i)
                if (std::llabs ((juce::int64) out.getUnchecked (i) - f) <= std::llabs ((juce::int64) out.getUnchecked (best) - f))
                    best = i;
            result.offset = best;
        }
    }

    // Every other arpeggio type: the base repeated by its own period (whole octaves that
    // hold its span) up and down, sorted, without repeats; the offset is the note nearest
    // to f, the earlier one on ties. Values outside 0..127 are left out.
    void spreadByPeriod (const BaseNotes& base, int f, NoteArray& result)
    {
        const int n = base.size;
        auto& out = result.notes;

        const juce::int64 span = (juce::int64) base.last() - base.first();
        // The period is the fewest whole octaves that exceed the span. Example: base {0,4,7,14}
        // has span 14 and period 24. A single note gives 12.
        const juce::int64 period = n < 2 ? 12 : (span / 12 + 1) * 12;

        for (int j = 0; j < maxPerDirection; ++j)
        {
            // j / n is the cycle number and j % n the base note within it.
            const juce::int64 v = base.values[j % n] + period * (j / n);
            if (v > 127)
                break;
            if (v >= 0 && ! out.contains ((int) v))
                out.add ((int) v);
        }
        // Starting at j = n makes the first downward cycle subtract one whole period; the loop
        // stops at the first negative value.
        for (int j = n; j < maxPerDirection; ++j)
        {
            const juce::int64 v = base.values[j % n] - period * (j / n);
            if (v < 0)
                break;
            if (v <= 127 && ! out.contains ((int) v))
                out.add ((int) v);
        }
        out.sort();

        if (out.isEmpty())
            return;

        int best = 0;
        // Because out is sorted, the distance to f falls and then rises, so the scan stops at the
        // first note that does not improve. The strict < keeps the earlier note on a tie.
        for (int i = 1; i < out.size(); ++i)
        {
            if (std::llabs ((juce::int64) out.getUnchecked (i) - f) < std::llabs ((juce::int64) out.getUnchecked (best) - f))
                best = i;
            else
                break;
        }
        result.offset = best;
    }
}

void NoteArray::compute (int patternTriggerType, int rootNote, const int* degrees, int numDegrees,
                         const juce::Array<int>& chord, int mode, int arpType, NoteArray& result)
{
    result.notes.clearQuick();
    result.offset = 0;

    BaseNotes base;
    collectBase (patternTriggerType, rootNote, degrees, numDegrees, chord, mode, base);
    if (base.isEmpty())
        return;

    // Reserved before spreading so that a caller who already reserved maxNotes gets no heap call.
    result.notes.ensureStorageAllocated (maxNotes);

    const int f = chord.isEmpty() ? 0 : chord.getFirst();
    if (arpType == 1)
        spreadByCycles (base, f, result);
    else
        spreadByPeriod (base, f, result);
}

void NoteArray::compute (int patternTriggerType, int rootNote, const juce::Array<int>& degrees,
                         const juce::Array<int>& chord, int mode, int arpType, NoteArray& result)
{
    compute (patternTriggerType, rootNote, degrees.begin(), degrees.size(), chord, mode, arpType, result);
}

void NoteArray::calculate (int patternTriggerType, const ScaleModel& scale, const juce::Array<int>& chord,
                           int mode, int arpType, NoteArray& result)
{
    constexpr int maxJumps = ScaleModel::maxJumps;
    int jumps[maxJumps];
    int root = 0;
    const int numJumps = scale.copyRootAndJumps (root, jumps, maxJumps);

    // The key records every input that shapes the result; a chord too long for the key's 96 slots
    // marks it overflowed, and then nothing is looked up or stored.
    Cache::Key key;
    key.add (patternTriggerType);
    key.add (mode);
    key.add (arpType);
    key.add (root);
    key.addList (jumps, numJumps, maxJumps);
    key.add (chord.size());
    for (auto note : chord)
        key.add (note);

    // A hit fills both the notes and the offset.
    if (noteArrays.lookup (key, result.notes, &result.offset))
        return;

    // A longer jump array than the setters keep (written into the field directly) is read
    // as its first maxJumps jumps, as they would keep it.
    int degrees[maxJumps];
    const int numDegrees = juce::jmin (numJumps, maxJumps);
    int sum = root;
    // Degrees are running sums of the jumps from the root. Example: root 0 with jumps 2, 2, 1
    // gives 2, 4, 5.
    for (int i = 0; i < numDegrees; ++i)
        degrees[i] = (sum += jumps[i]);

    compute (patternTriggerType, root, degrees, numDegrees, chord, mode, arpType, result);

    // Empty results are never stored, so they are computed again on every call.
    if (! result.notes.isEmpty())
        noteArrays.store (key, result.notes, result.offset);
}
