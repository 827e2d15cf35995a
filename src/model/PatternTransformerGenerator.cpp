// The operations of the generator's page scripts: length and order, area variants of the
// editing operations, pitch operations and marker operations.

#include "model/PatternTransformer.h"
#include "model/PatternModel.h"
#include "model/PatternTextTools.h"
#include "model/StepData.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// An optional sign and the leading digits (after leading blanks); 0 when there are none.
// Values beyond the int range are held at its ends.
int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // The limit is one past the int maximum so that a negative number can reach the int minimum
    // exactly: "-2147483648" collects 2147483648, and negating it gives the int minimum, while a
    // positive result is held at the maximum on the return below.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        // Holding the running value at the limit on every digit keeps value * 10 + 9 far inside
        // the int64 range, so a string like "99999999999" stays at the limit and returns the int
        // maximum.
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));
        ++p;
    }

    if (negative)
        return (int) -value;

    return (int) juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
}
}

//==============================================================================
// Length and order

bool PatternTransformer::multiplyLengthUntilMinimumLength (int n)
{
    if (! isActive())
        return false;

    // Asking for more than PatternModel::maxLength is treated as asking for exactly maxLength.
    const int m = juce::jmin (n, PatternModel::maxLength);

    // The factor is the whole-number ceiling of m / length: a 3-step pattern asked for 8 gives (8
    // - 1) / 3 + 1 = 3, the smallest factor whose multiple reaches 8. A pattern already long
    // enough is left alone and the call still reports true.
    if (length() < m)
        multiplyLength ((m - 1) / length() + 1);

    return true;
}

bool PatternTransformer::multiplyLengthUntilLength (int n)
{
    if (! isActive())
        return false;

    const int m = juce::jmin (n, PatternModel::maxLength);

    // No length below one step: the pattern stays as it is.
    if (m < 1)
        return true;

    // The pattern is first repeated until it reaches m and then cut to exactly m. For 3 steps and
    // n = 8 the factor is 3 and setLength trims the result to 8. A pattern longer than m is only
    // cut.
    if (length() < m)
        multiplyLength ((m - 1) / length() + 1);

    patternModel->setLength (m);
    return true;
}

void PatternTransformer::scramblePattern (const juce::String& mode, int blockSize)
{
    // Scrambling needs at least one whole block; a block size above the pattern length leaves the
    // pattern unchanged.
    if (! hasPattern() || blockSize < 1 || length() < blockSize)
        return;

    // Any mode string other than these four leaves the pattern unchanged.
    const int kind = mode == "swapNeighbours" ? 0
                   : mode == "swapWithBlockAfterNeighbour" ? 1
                   : mode == "swapOnlyUnevenBlockNumbers" ? 2
                   : mode == "swapOnlyEvenBlockNumbers" ? 3 : -1;

    if (kind < 0)
        return;

    const auto tokens = getStepTokens();
    // Only whole blocks take part; the steps after the last whole block are copied unchanged at
    // the end.
    const int numBlocks = tokens.size() / blockSize;
    // A partner block that lies beyond the last whole block is replaced by the block itself, so
    // that block stays in place.
    auto orIfMissing = [numBlocks] (int wanted, int fallback) { return wanted < numBlocks ? wanted : fallback; };

    juce::StringArray result;

    for (int i = 0; i < numBlocks; ++i)
    {
        int from = i;

        switch (kind)
        {
            // Pairs of neighbours trade places: with 4 blocks the new order is 1, 0, 3, 2. An odd
            // last block has no partner and stays.
            case 0:  from = (i % 2 == 0) ? orIfMissing (i + 1, i) : i - 1; break;
            // Within each group of four, blocks two apart trade places: 4 blocks become 2, 3, 0,
            // 1.
            case 1:  from = (i % 4 >= 2) ? i - 2 : orIfMissing (i + 2, i); break;
            // Odd indices stay; even indices trade with the block two apart: 4 blocks become 2, 1,
            // 0, 3.
            case 2:  from = (i % 2 == 1) ? i : (i % 4 == 0 ? orIfMissing (i + 2, i) : i - 2); break;
            // Even indices stay; odd indices trade with the block two apart: 4 blocks become 0, 3,
            // 2, 1.
            default: from = (i % 2 == 0) ? i : (i % 4 == 1 ? orIfMissing (i + 2, i) : i - 2); break;
        }

        for (int j = 0; j < blockSize; ++j)
            result.add (tokens[from * blockSize + j]);
    }

    for (int j = numBlocks * blockSize; j < tokens.size(); ++j)
        result.add (tokens[j]);

    readBack (result);
}

bool PatternTransformer::appendPatternFromString (const juce::String& patternString)
{
    if (! isActive())
        return false;

    const auto added = patternArgumentTokens (patternString, false);
    const int total = length() + added.size();

    // An append that would pass the maximum length is refused as a whole and the pattern is left
    // unchanged.
    if (total > PatternModel::maxLength)
        return false;

    // Appending nothing counts as success and leaves the pattern as it is.
    if (added.isEmpty())
        return true;

    auto tokens = getStepTokens();
    tokens.addArray (added);
    readBack (tokens);
    // The length is set after the tokens are written back, so it matches the number of steps in
    // the token list.
    patternModel->setLength (total);
    return true;
}

void PatternTransformer::fillAreaWithPatternFromString (double a, double b, const juce::String& patternString, int mode, int transpose)
{
    if (! isActive())
        return;

    const auto tokens = patternArgumentTokens (patternString, false);

    if (tokens.isEmpty())
        return;

    // This area has its own start: a * length, without the offset.
    const auto first = (juce::int64) truncateToInt (juce::jlimit (-8.0 * PatternModel::maxLength, 8.0 * PatternModel::maxLength,
                                                                  std::isnan (a) ? 0.0 : a * length()));
    // The start above is kept within eight times the maximum length, and a NaN position counts as
    // 0, so the conversion to an integer stays in range.
    const auto last = (juce::int64) getArea (0.0, b).last;

    for (auto p = first; p <= last; ++p)
    {
        const auto i = p - first;
        auto* s = step (p);

        // Mode 1 repeats the tokens over the whole area, mode 0 stops once the tokens run out, and
        // any other mode empties the rest. With 3 tokens over 5 steps: mode 1 writes t0 t1 t2 t0
        // t1, mode 0 writes three steps and leaves two, and mode 2 writes three and empties two.
        if (i < tokens.size() || mode == 1)
        {
            // The modulo matters only in mode 1; in the other modes i is already below the token
            // count here.
            s->setFromString (tokens[(int) (i % tokens.size())]);

            // Transposing happens after the token is written and only when it produced a note,
            // using a saturating add.
            if (s->isNote && transpose != 0)
                s->setNoteValue (addSaturated (s->noteValue, transpose));
        }
        else if (mode == 0)
        {
            break;
        }
        else
        {
            s->setAsEmpty();
        }
    }
}

void PatternTransformer::pastePatternDataStringAtPosition (int position, const juce::String& patternString,
                                                           bool endAtPosition, bool stopAfter, int transpose)
{
    if (! isActive())
        return;

    const auto tokens = patternArgumentTokens (patternString, false);
    const auto numTokens = (juce::int64) tokens.size();

    if (numTokens == 0)
        return;

    const auto len = (juce::int64) length();
    // With endAtPosition the tokens end just before the position: position 8 with 3 tokens writes
    // steps 5, 6 and 7.
    const auto first = endAtPosition ? (juce::int64) position - numTokens : (juce::int64) position;

    // A start before the pattern or past its end writes nothing; there is no wrapping at the
    // start.
    if (first < 0 || first >= len)
        return;

    // Tokens that would pass the pattern's end are dropped: a length of 8, position 6 and 4 tokens
    // write only steps 6 and 7.
    const auto last = juce::jmin (endAtPosition ? (juce::int64) position - 1 : (juce::int64) position + numTokens - 1, len - 1);

    for (auto p = first; p <= last; ++p)
    {
        auto* s = step (p);
        s->setFromString (tokens[(int) (p - first)]);

        if (s->isNote && transpose != 0)
            s->setNoteValue (addSaturated (s->noteValue, transpose));
    }

    // The step after the written run wraps to step 0 at the pattern's end, and it becomes a stop
    // only if it is empty.
    if (stopAfter)
        if (auto* after = step (last + 1 == len ? 0 : last + 1); after->isEmpty)
            after->setAsStop();
}

void PatternTransformer::transformScaleTriggersFromScaleAtoB (const juce::String&, const juce::String&, int)
{
}

//==============================================================================
// Area variants

void PatternTransformer::removeStopSymbols (double a, double b)
{
    for (const int i : areaSteps (getArea (a, b)))
        if (step (i)->isStop)
            step (i)->setAsEmpty();
}

void PatternTransformer::removeVelocityChanges (double a, double b)
{
    // Only note steps take part; their velocity is set back to 1.0.
    for (const int i : areaSteps (getArea (a, b)))
        if (step (i)->isNote)
            step (i)->setVelocityD (1.0);
}

void PatternTransformer::multiplyVelocity (double a, double b, double factor)
{
    for (const int i : areaSteps (getArea (a, b)))
        if (auto* s = step (i); s->isNote)
            s->setVelocityD (clampVelocity (s->velocity * factor, 0.0, 1.0));
}

void PatternTransformer::randomizeVelocity (double a, double b, double amount, int mode)
{
    auto random = makeGenerator();

    for (const int i : areaSteps (getArea (a, b)))
    {
        auto* s = step (i);

        if (! s->isNote)
            continue;

        const double r = random.nextDouble();
        double v = s->velocity;

        // Mode 0 can only lower, mode 1 can only raise, and any other mode shifts within plus or
        // minus amount / 2. With velocity 0.5, amount 0.4 and r = 0.5 the results are 0.3, 0.7 and
        // 0.5.
        if (mode == 0)
            v -= r * amount;
        else if (mode == 1)
            v += r * amount;
        else
            v += r * amount - amount / 2.0;

        // The floor of 0.01 keeps a randomized note audible, where multiplyVelocity allows 0.
        s->setVelocityD (clampVelocity (v, 0.01, 1.0));
    }
}

void PatternTransformer::randomizeStrum (double a, double b, int min, int max, bool add)
{
    auto random = makeGenerator();

    for (const int i : areaSteps (getArea (a, b)))
    {
        auto* s = step (i);

        if (! s->isNote)
            continue;

        // With add the random value is added to the existing strum, otherwise it replaces it; the
        // sum is built in int64 and then held within -10 to 10.
        const auto strum = (juce::int64) (add ? s->strum : 0) + range (random, min, max);
        s->setStrum ((int) juce::jlimit ((juce::int64) -10, (juce::int64) 10, strum));
    }
}

void PatternTransformer::randomizeNoteLength (double a, double b, int min, int max)
{
    auto random = makeGenerator();
    const auto area = getArea (a, b);

    if (area.isEmpty() || ! hasPattern())
        return;

    // The count of steps is inclusive, so an area with first 4 and last 7 passes 4 steps.
    noteLengthPass (random, area.first, area.last - area.first + 1, min, max);
}

void PatternTransformer::changeSomeNotes (double a, double b, double fraction, int n, bool upOnly, const juce::String& effects)
{
    auto candidates = notePositionsInArea (a, b);

    if (candidates.isEmpty())
        return;

    int k = 1;

    // A fraction of -1 or below picks the area's first note and leaves k at 1.
    if (fraction <= -1.0)
    {
        // Only the area's first note, which then changes for certain.
        candidates.removeRange (1, candidates.size());
    }
    else
    {
        // A negative pick count from numPicks means nothing changes.
        k = numPicks (candidates.size(), fraction);

        if (k < 0)
            return;
    }

    // At least one note is changed even when the fraction gives zero picks.
    changeNotesAt (candidates, juce::jmax (1, k), n, upOnly, effects);
}

void PatternTransformer::addSomeNotes (double a, double b, int n, int minNote, int maxNote, bool evenOnly,
                                       double minVelocity, double maxVelocity)
{
    if (! isActive())
        return;

    juce::Array<int> candidates;

    // Only empty steps can receive a note; with evenOnly, odd pattern positions are skipped as
    // well.
    for (const int p : areaPositionsInPattern (getArea (a, b)))
        if (step (p)->isEmpty && (! evenOnly || p % 2 == 0))
            candidates.add (p);

    if (candidates.isEmpty() || n <= 0)
        return;

    addNotesAt (candidates, n, minNote, maxNote, minVelocity, maxVelocity);
}

void PatternTransformer::removeSomeNotes (double a, double b, double fraction, bool toStop, bool keepOne)
{
    if (! isActive())
        return;

    auto candidates = notePositionsInArea (a, b);

    if (candidates.isEmpty())
        return;

    int k = numPicks (candidates.size(), fraction);

    // A pick count below 2, including zero or a negative count, becomes 1, so at least one note is
    // a candidate for removal.
    if (k < 2)
        k = 1;

    k = juce::jmin (k, candidates.size());

    // keepOne holds back a single note when every candidate would go; with only one note in the
    // area nothing is removed.
    if (k == candidates.size() && keepOne)
        --k;

    removeNotesAt (candidates, k, toStop);
}

void PatternTransformer::reduceToMaximumAmountOfNotes (double a, double b, int n, bool toStop)
{
    // With 5 notes and n = 2, three are removed; with n = -3 the count 8 is cut to all 5.
    auto candidates = notePositionsInArea (a, b);

    // A negative maximum asks for more removals than there are notes: all of them go.
    if (candidates.size() > n)
        removeNotesAt (candidates, (int) juce::jmin ((juce::int64) candidates.size() - n, (juce::int64) candidates.size()), toStop);
}

//==============================================================================
// Pitch operations

void PatternTransformer::setLongNoteToCloseNoteValue (double a, double b, int n, const juce::Array<int>& values)
{
    if (! hasPattern())
        return;

    // Each note is snapped at most once, even though its run keeps growing over the following
    // empty steps.
    std::vector<bool> changed ((size_t) length(), false);
    int runNote = -1;
    juce::int64 runLength = 0;

    for (const int i : areaSteps (getArea (a, b)))
    {
        auto* s = step (i);

        // A note starts a run of length one, each following empty step lengthens it, and any other
        // step kind ends it. With n = 3, a note at step 4 followed by empty steps 5 and 6 is
        // snapped on reaching step 6.
        if (s->isNote)
        {
            runNote = i;
            runLength = 1;
        }
        else if (s->isEmpty)
        {
            if (runNote < 0)
                continue;

            ++runLength;
        }
        else
        {
            runNote = -1;
            continue;
        }

        if (runNote < 0 || runLength < n || changed[(size_t) runNote])
            continue;

        changed[(size_t) runNote] = true;
        auto* note = step (runNote);

        int nearest = 0;
        // The start distance of 1000 means a value 1000 or more away is never chosen; with no
        // value chosen, the note is set to 0.
        juce::int64 nearestDistance = 1000;

        for (const int v : values)
        {
            const auto distance = std::abs ((juce::int64) v - note->noteValue);

            // The strict comparison keeps the first of two equally close values: note 5 with
            // values {3, 7} becomes 3.
            if (distance < nearestDistance)
            {
                nearest = v;
                nearestDistance = distance;
            }
        }

        note->setNoteValue (nearest);

        // A note that carries an 'm' entry in its extra data has that entry set to 0 as well.
        if (note->extraData.contains ('m'))
            note->setExtraDataValue ("m", { 0 });
    }
}

void PatternTransformer::pitchCurve (double a, double b, int range, int smooth, const juce::Array<double>& points)
{
    // No point, no curve; one point is a flat curve; a one-step area sits at its start.
    if (points.isEmpty() || ! hasPattern())
        return;

    const auto area = getArea (a, b);

    if (area.isEmpty())
        return;

    // The span counts steps after the first, so the loop covers span + 1 steps with i running from
    // 0 to span.
    const int span = area.last - area.first;

    for (int i = 0; i <= span; ++i)
    {
        auto* s = step ((juce::int64) area.first + i);

        if (s->isNote)
            s->setNoteValue (addSaturated (s->noteValue,
                                           truncateToInt (curveValue (points, i, span, smooth) * 0.999 * ((double) range + 1.0))));
    }
}

void PatternTransformer::changeNotesViaPitchStrings (double a, double b, const juce::StringArray& patterns, bool add,
                                                     bool renewWhenUsedUp, int period, bool keepVelocity, bool keepOctave,
                                                     bool keepStrum, bool keepEffects, bool newPatternEachPeriod)
{
    if (patterns.isEmpty() || ! hasPattern())
        return;

    auto random = makeGenerator();
    juce::StringArray tokens;
    // u indexes the current token list and advances only on notes; p counts every area step inside
    // the current period.
    int u = 0, p = 0;
    bool patternNeeded = true;

    for (const int i : areaSteps (getArea (a, b)))
    {
        if (patternNeeded)
        {
            const auto& chosen = patterns[nextInt (random, patterns.size())];
            // A chosen pattern without usable tokens ends the whole operation at this point; the
            // steps already changed keep their new values.
            tokens = withoutHashAndDashTokens (patternArgumentTokens (chosen, true));

            if (tokens.isEmpty())
                return;

            u = 0;
            patternNeeded = false;
        }

        auto* s = step (i);

        if (s->isNote)
        {
            // A new scratch step: one made from "-" holds the values of a new step.
            const StepData scratch (u < tokens.size() ? tokens[u] : juce::String ("-"), 0, nullptr, true);

            // With add the token's note value acts as an offset; otherwise it replaces the note's
            // value.
            s->setNoteValue (add ? addSaturated (s->noteValue, scratch.noteValue) : scratch.noteValue);

            if (! keepVelocity)
                s->setVelocityD (scratch.velocity);

            if (! keepOctave)
                s->setOctaveShift (scratch.octaveShift);

            if (! keepStrum)
                s->setStrum (scratch.strum);

            if (! keepEffects)
                s->setExtraDataValuesFromString (scratch.getExtraDataString());

            ++u;
        }

        bool periodEnds = false;

        // The period counts every area step, notes or not; a period of 1 or below ends at every
        // step.
        if (++p >= period)
        {
            periodEnds = true;
            p = 0;
        }

        // Without renewWhenUsedUp, notes past the end of the tokens get the values of the "-"
        // scratch step.
        const bool usedUp = renewWhenUsedUp && u >= tokens.size();

        // When the period ends or the tokens are used up, either a new random pattern is drawn or
        // the same tokens start again from the first.
        if (newPatternEachPeriod)
        {
            if (periodEnds || usedUp)
                patternNeeded = true;
        }
        else if (periodEnds || usedUp)
        {
            u = 0;
        }
    }
}

void PatternTransformer::changeSomeNotesViaNoteString (double a, double b, double fraction, const juce::String& patternString)
{
    if (! hasPattern())
        return;

    const auto tokens = withoutHashAndDashTokens (patternArgumentTokens (patternString, true));

    if (tokens.isEmpty())
        return;

    auto candidates = notePositionsInArea (a, b);

    if (candidates.isEmpty())
        return;

    auto random = makeGenerator();
    int k = numPicks (candidates.size(), fraction);

    if (k < 0)
        return;

    // The pick count is held between one note and the number of notes in the area.
    k = juce::jlimit (1, candidates.size(), k);

    for (int j = 0; j < k; ++j)
    {
        auto* s = step (takePick (random, candidates));
        const StepData scratch (tokens[nextInt (random, tokens.size())], 0, nullptr, true);
        // The token's note value and octave shift are added as offsets to the picked note, not
        // set.
        s->setNoteValue (addSaturated (s->noteValue, scratch.noteValue));
        s->setOctaveShift (addSaturated (s->octaveShift, scratch.octaveShift));
    }
}

void PatternTransformer::makeFirstNoteZero (double a, double b)
{
    // Only the first note in area order is set to 0; the loop returns there.
    for (const int i : areaSteps (getArea (a, b)))
    {
        if (step (i)->isNote)
        {
            step (i)->setNoteValue (0);
            return;
        }
    }
}

void PatternTransformer::makeFirstStepStopIfNeeded (double a, double /*b*/)
{
    if (! hasPattern())
        return;

    // Only the area's start matters; b is ignored, and only an empty start step becomes a stop.
    if (auto* s = step (getArea (a, a).first); s->isEmpty)
        s->setAsStop();
}

void PatternTransformer::dontUseSameTriggerTwice (double a, double b, int)
{
    // previous starts at 1000, so the first note is left alone unless its own value is 1000.
    int previous = 1000;
    bool lastMoveDown = true;

    for (const int i : areaSteps (getArea (a, b)))
    {
        auto* s = step (i);

        if (! s->isNote)
            continue;

        if (s->noteValue == previous)
        {
            // Repeats alternate direction, starting upward, and a value at or below 0 always moves
            // up. For 5, 5, 6, 6 the second note becomes 6, the third matches that changed 6 and
            // drops to 5, and the fourth stays 6.
            const bool up = lastMoveDown || previous <= 0;
            s->setNoteValue (addSaturated (s->noteValue, up ? 1 : -1));
            lastMoveDown = ! up;
        }

        previous = s->noteValue;
    }
}

void PatternTransformer::pitchByUsingPatternDataString (const juce::String& patternString, int mode)
{
    if (! isActive())
        return;

    const auto tokens = patternArgumentTokens (patternString, false);
    const int numTokens = tokens.size();

    // Without a token there is no offset to add.
    if (numTokens == 0)
        return;

    const int len = length();
    // Token indices are spread across the pattern by i / (len - 1) * numTokens. For 9 steps and 4
    // tokens, step 4 reads token 2 and step 8 reaches index 4, which the next line turns into an
    // empty string.
    const double d = len < 3 ? 1.0 : (double) (len - 1);
    // One scratch step is reused to read each token's values.
    StepData scratch ("-", 0, nullptr, true);
    int offset = 0;

    for (int i = 0; i < len; ++i)
    {
        const int index = mode == 1 ? i % numTokens : truncateToInt ((double) i / d * numTokens);
        scratch.setFromString (index < numTokens ? tokens[index] : juce::String());

        // The offset carries over from the last note token, so non-note tokens repeat the previous
        // offset.
        if (scratch.isNote)
            offset = scratch.noteValue;

        if (auto* s = step (i); s->isNote)
            s->setNoteValue (addSaturated (s->noteValue, offset));
    }
}

void PatternTransformer::noteWalkAtEnd (double a, double b, int n, int mode, const juce::String& token)
{
    if (! hasPattern())
        return;

    const auto area = getArea (a, b);
    const auto steps = areaSteps (area);

    juce::Array<int> noteOrder;   // area order of the notes

    for (int j = 0; j < steps.size(); ++j)
        if (step (steps.getUnchecked (j))->isNote)
            noteOrder.add (j);

    // With fewer than two notes there is nothing to walk; the token can still fill an empty first
    // step of the area.
    if (noteOrder.size() < 2)
    {
        if (token.isNotEmpty())
            if (auto* s = step (area.first); s->isEmpty)
                s->setFromString (token);

        return;
    }

    // The walk covers the last m notes of the area; mode 8 leaves their pitches as they are.
    const int m = juce::jmin (noteOrder.size(), n);

    if (m > 0 && mode != 8)
    {
        juce::Array<StepData*> walk;

        for (int j = noteOrder.size() - m; j < noteOrder.size(); ++j)
            walk.add (step (steps.getUnchecked (noteOrder.getUnchecked (j))));

        juce::int64 u = walk.getFirst()->noteValue;
        const juce::int64 v = walk.getLast()->noteValue;
        juce::int64 direction = 1;

        // For m = 3 with a last note of 10: mode 1 gives 8, 9, 10 and mode 3 gives 12, 11, 10.
        // Mode 4 rises from 0, mode 5 falls to 0 as 2, 1, 0, mode 9 falls from 0, and the default
        // rises from the first walked note. Mode 2 falls from that first walked note.
        switch (mode)
        {
            case 1: u = v - m + 1; break;
            case 2: direction = -1; break;
            case 3: u = v + m - 1; direction = -1; break;
            case 4: u = 0; break;
            case 5: u = m - 1; direction = -1; break;
            case 9: u = 0; direction = -1; break;
            default: break;
        }

        for (int j = 0; j < walk.size(); ++j)
        {
            auto* s = walk.getUnchecked (j);

            // Modes 6 and 7 shift each walked note by its place in the walk, 1 up to m, instead of
            // setting a new value.
            if (mode == 6)
                s->setNoteValue (addSaturated (s->noteValue, j + 1));
            else if (mode == 7)
                s->setNoteValue (addSaturated (s->noteValue, -(j + 1)));
            else
                s->setNoteValue (addSaturated (u, (juce::int64) j * direction));
        }
    }

    if (token.isEmpty())
        return;

    const int lastStep = steps.getLast();
    // The step after the area wraps to step 0 at the pattern's end, and the token is written only
    // into an empty step.
    const int after = lastStep + 1 == length() ? 0 : lastStep + 1;
    auto* target = step (after);

    if (! target->isEmpty)
        return;

    // Unless that step is step 0, a stop between the area's last note and its end prevents the
    // token.
    if (after != 0)
        for (int j = noteOrder.getLast() + 1; j < steps.size(); ++j)
            if (step (steps.getUnchecked (j))->isStop)
                return;

    target->setFromString (token);
}

//==============================================================================
// Markers

void PatternTransformer::noteValueToMarker (double a, double b)
{
    // Each note's marker takes its note value; steps that are not notes keep theirs.
    for (const int i : areaSteps (getArea (a, b)))
        if (auto* s = step (i); s->isNote)
            setMarker (*s, s->noteValue);
}

void PatternTransformer::resetMarkers (double a, double b)
{
    for (const int i : areaSteps (getArea (a, b)))
        setMarker (*step (i), 0);
}

void PatternTransformer::removeMarkedNotes (int marker)
{
    // Notes with the marker are turned into stops, and other notes are left alone;
    // keepOnlyMarkedNotes below does the opposite.
    for (int p = 0; p < length(); ++p)
        if (auto* s = step (p); s->isNote && s->marker == marker)
            s->setAsStop();
}

void PatternTransformer::keepOnlyMarkedNotes (int marker)
{
    for (int p = 0; p < length(); ++p)
        if (auto* s = step (p); s->isNote && s->marker != marker)
            s->setAsStop();
}

void PatternTransformer::setRndNoteMarkers (double a, double b, int fromMarker, int toMarker, double amount, bool countMode)
{
    juce::Array<int> candidates;

    // A fromMarker of -1 accepts notes with any marker.
    for (const int p : areaPositionsInPattern (getArea (a, b)))
        if (auto* s = step (p); s->isNote && (fromMarker == -1 || s->marker == fromMarker))
            candidates.add (p);

    if (candidates.isEmpty())
        return;

    // In count mode the amount is truncated to a count of notes; otherwise numPicks turns it into
    // a count.
    int k = countMode ? juce::jmin (candidates.size(), truncateToInt (amount))
                      : numPicks (candidates.size(), amount);

    // Zero becomes one before the negative check, so only a negative count leaves every marker
    // unchanged.
    if (k == 0)
        k = 1;

    if (k < 0)
        return;

    k = juce::jmin (k, candidates.size());
    auto random = makeGenerator();

    for (int j = 0; j < k; ++j)
        setMarker (*step (takePick (random, candidates)), toMarker);
}

void PatternTransformer::markNotesAtSpecialPositions (double a, double b, int marker, int position, int count)
{
    if (! hasPattern())
        return;

    // With a count below 2 the marker is set directly; otherwise the value 4242 marks notes during
    // the spreading and is replaced by the marker at the end.
    const int working = count < 2 ? marker : 4242;
    const auto steps = areaSteps (getArea (a, b));

    juce::Array<StepData*> notes;

    for (const int i : steps)
        if (step (i)->isNote)
            notes.add (step (i));

    if (! notes.isEmpty())
    {
        // Position 0 marks the area's first note and position 1 its last; other positions add no
        // new mark, but notes already carrying the working value still spread.
        if (position == 0)
            setMarker (*notes.getFirst(), working);
        else if (position == 1)
            setMarker (*notes.getLast(), working);
    }

    if (count < 2)
        return;

    // The notes that carry the working mark before the spreading starts, so that a mark
    // given here does not spread on by itself.
    juce::Array<int> carriers;

    for (int k = 0; k < notes.size(); ++k)
        if (notes.getUnchecked (k)->marker == working)
            carriers.add (k);

    const int t = notes.size();

    for (const int k : carriers)
    {
        // Position 1 spreads backwards over count notes ending at the carrier, and other positions
        // spread forwards. For count 3 and a carrier at index 5 of 8 notes, position 1 marks 3 to
        // 5 and position 0 marks 5 to 7.
        const auto from = position == 1 ? juce::jmax ((juce::int64) k - count + 1, (juce::int64) 0) : (juce::int64) k;
        const auto to = position == 1 ? (juce::int64) k : juce::jmin ((juce::int64) k + count - 1, (juce::int64) t - 1);

        for (auto j = from; j <= to; ++j)
            setMarker (*notes.getUnchecked ((int) j), working);
    }

    // Every area step that carries the working value, including any that held it before this call,
    // gets the requested marker.
    for (const int i : steps)
        if (step (i)->marker == working)
            setMarker (*step (i), marker);
}

void PatternTransformer::rndPitchMarkedNotes (int marker, const juce::StringArray& values, bool add)
{
    if (! hasPattern())
        return;

    juce::Array<int> numbers;

    for (const auto& v : values)
        numbers.add (readLeadingInteger (v));

    auto random = makeGenerator();

    for (int p = 0; p < length(); ++p)
    {
        auto* s = step (p);

        if (! s->isNote || s->marker != marker)
            continue;

        const int index = nextInt (random, numbers.size());
        // With no values every marked note gets 0, or no change when add is set.
        const int value = numbers.isEmpty() ? 0 : numbers.getUnchecked (index);
        s->setNoteValue (add ? addSaturated (s->noteValue, value) : value);
    }
}

void PatternTransformer::makeOneMarkedNoteThePeakIfNeeded (int marker, int n, int notesPerOctave)
{
    if (! hasPattern())
        return;

    auto pitchOf = [notesPerOctave] (const StepData& s)
    {
        // Pitch combines octave and note: with 12 notes per octave, octave shift 1 and note 3 give
        // 15.
        return (juce::int64) notesPerOctave * s.octaveShift + s.noteValue;
    };

    // Marked notes with a pitch of -1000 or lower are never treated as a peak.
    juce::int64 highest = -1000;

    for (int p = 0; p < length(); ++p)
        if (auto* s = step (p); s->isNote && s->marker == marker)
            highest = juce::jmax (highest, pitchOf (*s));

    juce::Array<StepData*> peaks;

    for (int p = 0; p < length(); ++p)
        if (auto* s = step (p); s->isNote && s->marker == marker && pitchOf (*s) == highest)
            peaks.add (s);

    // Only a shared peak is broken: when two or more marked notes share the top pitch, one random
    // note among them is raised by n.
    if (peaks.size() < 2)
        return;

    auto random = makeGenerator();
    auto* chosen = peaks.getUnchecked (nextInt (random, peaks.size()));
    chosen->setNoteValue (addSaturated (chosen->noteValue, n));
}

void PatternTransformer::walkOnMarkedNotes (int, int, int, int)
{
}

void PatternTransformer::rndReplaceMarkedNotesWithPattern (int marker, const juce::StringArray& patterns, bool matchLength,
                                                           bool keepMarker, bool transpose)
{
    if (! hasPattern())
        return;

    auto random = makeGenerator();
    const int len = length();
    std::vector<bool> remembered ((size_t) len, false);
    juce::StringArray unused;

    for (int s = 0; s < len;)
    {
        auto* marked = step (s);

        if (! (marked->isNote && marked->marker == marker))
        {
            ++s;
            continue;
        }

        // The span is the marked note together with the empty steps after it, stopping at the
        // pattern's end.
        int spanLength = 1;

        while (s + spanLength < len && step (s + spanLength)->isEmpty)
            ++spanLength;

        const int value = marked->noteValue;
        const int octave = marked->octaveShift;

        juce::StringArray candidates;

        // With matchLength only patterns whose count from PatternTextTools::split on '|' equals
        // the span take part.
        for (const auto& text : patterns)
            if (! matchLength || PatternTextTools::split (text, '|', 0, unused) == spanLength)
                candidates.add (text);

        if (! candidates.isEmpty())
        {
            const auto tokens = patternArgumentTokens (candidates[nextInt (random, candidates.size())], false);

            // A string without a step token has nothing to write.
            for (int i = 0; i < spanLength && ! tokens.isEmpty(); ++i)
            {
                auto* target = step (s + i);
                // Tokens repeat when the pattern is shorter than the span.
                target->setFromString (tokens[i % tokens.size()]);

                // With transpose the written notes are offset by the replaced note's value and
                // octave shift.
                if (transpose && target->isNote)
                {
                    target->setNoteValue (addSaturated (target->noteValue, value));
                    target->setOctaveShift (addSaturated (target->octaveShift, octave));
                }

                // Markers for kept spans are collected here and set only after all replacements,
                // on every written step.
                if (keepMarker)
                    remembered[(size_t) (s + i)] = true;
            }
        }

        // Moving past the whole span keeps written steps from being read again as new marked
        // notes.
        s += spanLength;
    }

    for (int p = 0; p < len; ++p)
        if (remembered[(size_t) p])
            setMarker (*step (p), marker);
}

void PatternTransformer::workOnMarkedTriggerBlocks (int variant)
{
    static const char* const modes[] = { "walk", "repeatMain", "wiggle", "walkOvershoot",
                                         "walkOpposing", "walkUpTo", "walkOpposingTo" };

    // Markers 1 to 7 each get one mode in the order of the table: marker 1 walks, marker 2 repeats
    // and so on.
    for (int marker = 1; marker <= 7; ++marker)
        workOnMarkedTriggerBlocks (marker, modes[marker - 1], variant);
}

void PatternTransformer::workOnMarkedTriggerBlocks (int marker, const juce::String& mode, int variant)
{
    if (! hasPattern())
        return;

    auto random = makeGenerator();
    const int len = length();

    // Runs of notes with the marker that no note with another marker interrupts.
    juce::Array<juce::Array<int>> blocks;
    // Steps that are not notes do not break a block; only a note with another marker closes it.
    juce::Array<int> current;

    for (int p = 0; p < len; ++p)
    {
        const auto* s = step (p);

        if (! s->isNote)
            continue;

        if (s->marker == marker)
        {
            current.add (p);
        }
        else if (! current.isEmpty())
        {
            blocks.add (current);
            current.clearQuick();
        }
    }

    if (! current.isEmpty())
        blocks.add (current);

    const bool isWalk = mode.startsWith ("walk");

    // Any other mode string finds the blocks and then changes nothing.
    if (mode != "repeatMain" && mode != "wiggle" && ! isWalk)
        return;

    auto setMoveEffect = [] (StepData& s, int code) { s.setExtraDataValue ("m", { 100, code }); };

    for (const auto& block : blocks)
    {
        const int k = block.size();

        // Without a note before the block, the reference is the block's first note minus 5;
        // without one after it, the block's last note minus 5.
        int before = addSaturated (step (block.getFirst())->noteValue, -5);
        int after = addSaturated (step (block.getLast())->noteValue, -5);
        bool noteFollows = false;

        for (int p = block.getFirst() - 1; p >= 0; --p)
        {
            if (step (p)->isNote)
            {
                before = step (p)->noteValue;
                break;
            }
        }

        for (int p = block.getLast() + 1; p < len; ++p)
        {
            if (step (p)->isNote)
            {
                after = step (p)->noteValue;
                noteFollows = true;
                break;
            }
        }

        if (mode == "repeatMain")
        {
            // repeatMain gives every note in the block the pitch of the reference before it.
            for (const int p : block)
                step (p)->setNoteValue (before);

            continue;
        }

        if (mode == "wiggle")
        {
            const bool odd = nextInt (random, 9999) % 2 == 1;

            for (int l = 0; l < k; ++l)
            {
                auto* s = step (block.getUnchecked (l));
                s->setNoteValue (before);

                // Every note takes the pitch before the block, and only even places in the block
                // get the wiggle: variant 1 shifts by one, variant 0 sets a move effect of 67 or
                // 77, and other variants add nothing.
                if (l % 2 != 0)
                    continue;

                if (variant == 1)
                    s->setNoteValue (addSaturated (before, odd ? 1 : -1));
                else if (variant == 0)
                    setMoveEffect (*s, odd ? 67 : 77);
            }

            continue;
        }

        // The walks
        const int extra = mode == "walkOvershoot" ? 2 : 0;
        bool up = false;

        // Equal neighbours pick a random direction, walkUpTo always rises, the Opposing walks move
        // against the change from before to after, and the others follow it.
        if (before == after)
            up = nextInt (random, 9999) % 2 == 0;
        else if (mode == "walkUpTo")
            up = true;
        else if (mode.contains ("Opposing"))
            up = after < before;
        else
            up = after > before;

        for (int l = 0; l < k; ++l)
        {
            int base = before;
            int d = 0;

            if (before == after)
            {
                // With equal neighbours the offsets rise and fall back: k = 4 gives distances 1,
                // 2, 3, 1 and k = 3 gives 1, 2, 1.
                const bool rising = (k % 2 == 1) ? l < (k + 1) / 2 : l <= k / 2;
                const int e = rising ? l + 1 : k - l;
                d = up ? e - extra : extra - e;
            }
            else if (mode == "walkOpposingTo" || noteFollows)
            {
                base = after;
                // Walking towards the next note: k = 3 rising with no overshoot gives offsets -3,
                // -2, -1 from that note, so 7, 8, 9 lead up to 10.
                d = up ? extra - (k - l) : (k - l) - extra;
            }
            else
            {
                // With no note after the block, the walk moves away from the note before it by 1,
                // 2, 3 and so on.
                d = up ? l + 1 + extra : -(l + 1 + extra);
            }

            // Offsets are held within -8 to 8, so the effect codes below stay within 67 to 74 and
            // 77 to 84.
            d = juce::jlimit (-8, 8, d);

            auto* s = step (block.getUnchecked (l));
            s->setNoteValue (base);

            if (d == 0)
                continue;

            // Variant 1 writes the shifted pitch; variant 0 keeps the base pitch and encodes the
            // offset as a move effect, 66 + d rising or 76 - d falling, so -1 gives 77.
            if (variant == 1)
                s->setNoteValue (addSaturated (base, d));
            else if (variant == 0)
                setMoveEffect (*s, d > 0 ? 66 + d : 76 - d);
        }
    }
}
