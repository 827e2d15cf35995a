/*
 * Rewrites the steps of one PatternModel in place. Each operation turns its arguments into step
 * positions: two fractions become an area through getArea and areaSteps, and a start fraction
 * becomes a tail through startPosition. It then either edits StepData objects through their
 * setters or, to reorder steps, gathers step tokens with getStepTokens, rebuilds the list and
 * hands it back through readBack. Random operations build a fresh generator from seed on each call
 * and draw only through nextInt, range and takePick, so a fixed seed repeats the same choices.
 * step wraps every index modulo the length.
 */
#include "model/PatternTransformer.h"
#include "tools/BuildConfig.h"
#include "model/ModelOwner.h"
#include "model/ModelSupport.h"
#include "model/PatternModel.h"
#include "model/PatternTextTools.h"
#include "model/StepData.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Area bounds are held within this many steps of step 0, so that fractions far outside
// 0..1 still give a bounded walk over the (wrapped) steps.
constexpr double areaBoundLimit = 8.0 * PatternModel::maxLength;

// NaN maps to step 0. Infinities and huge products clamp to plus or minus areaBoundLimit before
// truncation toward zero, so the cast to int cannot overflow: -7.5 gives -7.
int areaBound (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    return (int) juce::jlimit (-areaBoundLimit, areaBoundLimit, value);
}

// tripletize returns early on these tick lengths, and the bar and beat grids switch to 12-step
// bars for them.
bool isTripletStepLength (int ticks) noexcept
{
    return ticks == 2 || ticks == 4 || ticks == 8 || ticks == 16 || ticks == 32 || ticks == 64;
}

// Shuffles from the end: for each size i it draws j in 0..i-1 and swaps slot j into slot i-1.
// Passing nextInt keeps the draws on the operation's seeded generator.
template <typename T>
void shuffle (juce::Array<T>& items, juce::Random& random, int (*draw) (juce::Random&, juce::int64))
{
    for (int i = items.size(); i >= 2; --i)
    {
        const int j = draw (random, i);

        if (j != i - 1)
            items.swap (i - 1, j);
    }
}

// The smoothing uses pi cut off at 3.14159, so a smoothed curve stops just short of its points.
constexpr double curvePi = 3.14159;
}

//==============================================================================
PatternTransformer::PatternTransformer (ModelOwner* model, PatternModel* pattern, int seedValue)
    : owner (model), patternModel (pattern), seed (seedValue)
{
    // Without an owner, the build configuration's product identity decides the offset.
    const auto& identity = model != nullptr ? model->productIdentity() : BuildConfig::current().productIdentity;
    // One product identity keeps a truncated area start as it is; every other identity moves a
    // non-zero start one step later.
    areaStartOffset = identity == "Marrowby" ? 0 : 1;
}

//==============================================================================
// Shared helpers

bool PatternTransformer::hasPattern() const noexcept
{
    // A pattern of length 0 counts as no pattern, so step's modulo never divides by zero behind
    // this check.
    return patternModel != nullptr && patternModel->length >= 1;
}

bool PatternTransformer::isActive() const noexcept
{
    return hasPattern() && patternModel->active != 0;
}

int PatternTransformer::length() const noexcept
{
    return patternModel != nullptr ? patternModel->length : 0;
}

// C++ keeps the dividend's sign in %, hence the correction. With length 16, index -1 gives 15 and
// index 35 gives 3.
StepData* PatternTransformer::step (juce::int64 index) const
{
    const auto len = (juce::int64) length();
    jassert (len > 0);

    auto i = index % len;

    if (i < 0)
        i += len;

    return patternModel->steps.getUnchecked ((int) i);
}

// Example with length 17 (span 16), a = 0.25, b = 0.5 and offset 1: first = 4 + 1 = 5 and last =
// 8. An a of 0 keeps first at 0, because the offset is added only to a non-zero start.
PatternTransformer::Area PatternTransformer::getArea (double a, double b) const
{
    Area area;

    if (! hasPattern())
        return area;

    // The span is length - 1, so a b of 1 reaches the last step.
    const double span = (double) (length() - 1);

    // A one-step pattern has the area 0 whatever a and b are (even infinite ones).
    if (span == 0.0)
    {
        area.first = area.last = 0;
        return area;
    }

    area.first = areaBound (a * span);

    if (area.first != 0)
        area.first += areaStartOffset;

    area.last = areaBound (b * span);
    return area;
}

// Walks first..last and wraps each position into 0..length-1, so an area past either end repeats
// steps: with length 4, the area -2..5 gives 2, 3, 0, 1, 2, 3, 0, 1.
juce::Array<int> PatternTransformer::areaSteps (const Area& area) const
{
    juce::Array<int> result;

    if (area.isEmpty() || ! hasPattern())
        return result;

    const int len = length();
    result.ensureStorageAllocated (area.last - area.first + 1);

    for (int p = area.first; p <= area.last; ++p)
        result.add (((p % len) + len) % len);

    return result;
}

juce::Array<int> PatternTransformer::areaPositionsInPattern (const Area& area) const
{
    // Candidate lists must not hold a step twice, so positions outside the pattern are
    // left out instead of wrapped.
    juce::Array<int> result;

    if (area.isEmpty() || ! hasPattern())
        return result;

    // Clips the area to 0..length-1; an area lying wholly outside gives an empty list.
    for (int p = juce::jmax (0, area.first); p <= juce::jmin (area.last, length() - 1); ++p)
        result.add (p);

    return result;
}

juce::Array<int> PatternTransformer::notePositionsInArea (double a, double b) const
{
    juce::Array<int> result;

    for (const int p : areaPositionsInPattern (getArea (a, b)))
        if (step (p)->isNote)
            result.add (p);

    return result;
}

// start * length is truncated and held in 0..length. NaN and non-positive values give 0, and a
// start of 1 or more gives length, so the callers' loops run zero times. Example: length 16 and
// start 0.3 give 4.8, so 4.
int PatternTransformer::startPosition (double start) const
{
    const double p = start * (double) length();

    if (std::isnan (p) || p <= 0.0)
        return 0;

    return p >= (double) length() ? length() : (int) p;
}

// A seed of -1 gives a system-seeded generator; any other seed gives the same sequence on every
// call.
juce::Random PatternTransformer::makeGenerator() const
{
    if (seed == -1)
        return juce::Random();

    return juce::Random ((juce::int64) seed);
}

// Multiply-shift maps the 32 random bits onto 0..n-1 without a modulo: a draw at half the 32-bit
// range with n = 10 gives 5. The draw comes before the n check, so every call advances the
// generator by one draw whatever n is.
int PatternTransformer::nextInt (juce::Random& random, juce::int64 n)
{
    const auto draw = (juce::uint64) (juce::uint32) random.nextInt();

    if (n <= 0)
        return 0;

    return (int) ((draw * (juce::uint64) n) >> 32);
}

// The 64-bit sum keeps max + 1 from overflowing at the int limit. min 3 and max 5 give n = 3 and
// results 3..5; a max below min gives n = 0 and so min.
int PatternTransformer::range (juce::Random& random, int min, int max)
{
    const auto n = juce::jmax ((juce::int64) max + 1, (juce::int64) min) - (juce::int64) min;
    return (int) ((juce::int64) min + nextInt (random, n));
}

// Removing the pick means no candidate is chosen twice within one operation; callers take at most
// candidates.size() picks.
int PatternTransformer::takePick (juce::Random& random, juce::Array<int>& candidates)
{
    const int i = nextInt (random, candidates.size());
    return candidates.removeAndReturn (i);
}

// Clamps into the int range before the cast, since converting an out-of-range double to int is
// undefined.
int PatternTransformer::truncateToInt (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
}

// Adds in 64 bits, then clamps, so a huge transpose pins the value at the int limit instead of
// wrapping round.
int PatternTransformer::addSaturated (juce::int64 a, juce::int64 b) noexcept
{
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), a + b);
}

double PatternTransformer::clampVelocity (double value, double lo, double hi) noexcept
{
    if (std::isnan (value))
        return lo;

    return juce::jlimit (lo, hi, value);
}

// The points are spread evenly over 0..1. x is the step's place in the area, seg is the segment
// holding it and t is the place within that segment. Example: points {0, 1, 0}, span 4, i = 1 give
// x = 0.25, w = 0.5, seg 0, t = 0.5 and a result of 0.5.
double PatternTransformer::curveValue (const juce::Array<double>& points, int i, int span, int smooth)
{
    const int numPoints = points.size();

    if (numPoints < 2)
        return points.getFirst();

    const double x = span > 0 ? (double) i / (double) span : 0.0;
    const double w = 1.0 / (double) (numPoints - 1);
    // The jmin keeps x = 1 on the last segment instead of one past it.
    const int seg = juce::jmin ((int) (x / w), numPoints - 2);
    const double a = points.getUnchecked (seg);
    const double b = points.getUnchecked (seg + 1);
    double t = (x - seg * w) / ((seg + 1) * w - seg * w);

    // smooth 1 bends t with a half cosine: t 0.5 stays 0.5 and t 1 stays 1, while the curve
    // flattens near each point.
    if (smooth == 1)
        t = (std::cos ((1.0 - t) * curvePi) + 1.0) * 0.5;

    return (b - a) * t + a;
}

juce::StringArray PatternTransformer::getStepTokens() const
{
    juce::StringArray tokens;

    for (int i = 0; i < length(); ++i)
        tokens.add (patternModel->steps.getUnchecked (i)->getString());

    return tokens;
}

// The tokens are joined with '|', the same separator that patternArgumentTokens splits on, and the
// pattern parses the result.
void PatternTransformer::readBack (const juce::StringArray& tokens)
{
    patternModel->setFromPatternString (tokens.joinIntoString ("|"));
}

// The data part is split off by the pattern, with apply passed on, and the rest is split at '|'
// with no cap, keeping empty tokens.
juce::StringArray PatternTransformer::patternArgumentTokens (const juce::String& patternString, bool apply)
{
    const auto stepPart = patternModel->removeDataPartFromPatternStringAndReturnMainString (patternString, apply).trim();

    juce::StringArray tokens;
    PatternTextTools::split (stepPart, '|', std::numeric_limits<int>::max(), tokens);
    return tokens;
}

// StringArray::removeString drops every matching entry, not just the first.
juce::StringArray PatternTransformer::withoutHashAndDashTokens (juce::StringArray tokens)
{
    tokens.removeString ("#");
    tokens.removeString ("-");
    return tokens;
}

// Markers bypass the step setters, so the write is made while a ModelLock on the pattern's owner
// is held; an unchanged marker skips the lock.
void PatternTransformer::setMarker (StepData& s, int marker)
{
    if (s.marker == marker)
        return;

    ModelLock lock (patternModel->owner);
    s.marker = marker;
}

// count * fraction is truncated toward zero and saturated: 7 notes at 0.5 give 3. A negative
// result makes the callers leave the pattern alone.
int PatternTransformer::numPicks (int count, double fraction) const
{
    return truncateToInt ((double) count * fraction);
}

// Candidates are taken by value so that picks can be removed from the copy. Each pick moves the
// note by 1..n and, unless effects is "none", passes the effects string to the step.
void PatternTransformer::changeNotesAt (juce::Array<int> candidates, int k, int n, bool upOnly, const juce::String& effects)
{
    auto random = makeGenerator();
    k = juce::jmin (k, candidates.size());

    for (int i = 0; i < k; ++i)
    {
        auto* s = step (takePick (random, candidates));

        if (n != 0)
        {
            // A negative n draws like 0: a move of 1.
            const int d = nextInt (random, n) + 1;
            // With upOnly the short-circuit skips the coin draw, so the later picks differ from
            // those of the same seed without upOnly.
            const bool down = ! upOnly && random.nextDouble() >= 0.5;
            s->setNoteValue (addSaturated (s->noteValue, down ? -d : d));
        }

        if (effects != "none")
            s->setExtraDataValuesFromString (effects);
    }
}

// Each pick becomes a note with a value in minNote..maxNote and a velocity drawn evenly between
// minVelocity and maxVelocity.
void PatternTransformer::addNotesAt (juce::Array<int> candidates, int n, int minNote, int maxNote,
                                     double minVelocity, double maxVelocity)
{
    auto random = makeGenerator();
    const int k = juce::jmin (candidates.size(), n);

    for (int i = 0; i < k; ++i)
    {
        auto* s = step (takePick (random, candidates));
        const int value = range (random, minNote, maxNote);
        s->setAsNote();
        s->setNoteValue (value);

        auto velocity = minVelocity + random.nextDouble() * (maxVelocity - minVelocity);

        // Velocities above 0.98 snap to exactly 1.0.
        if (velocity > 0.98)
            velocity = 1.0;

        s->setVelocityD (velocity);
    }
}

void PatternTransformer::removeNotesAt (juce::Array<int> candidates, int k, bool toStop)
{
    auto random = makeGenerator();
    k = juce::jmin (k, candidates.size());

    for (int i = 0; i < k; ++i)
    {
        auto* s = step (takePick (random, candidates));

        if (toStop)
            s->setAsStop();
        else
            s->setAsEmpty();
    }
}

// Each note sets stopAt to its position plus a length drawn from min..max, and the step at stopAt
// becomes a stop. Once a note has been seen, other stops are emptied; stops before the first note
// stay. Example: note, empty, stop, empty with a drawn length of 3 gives note, empty, empty, stop.
void PatternTransformer::noteLengthPass (juce::Random& random, int firstPosition, int count, int min, int max)
{
    juce::int64 stopAt = -1;

    for (int i = 0; i < count; ++i)
    {
        const auto position = (juce::int64) firstPosition + i;
        auto* s = step (position);

        if (s->isNote)
            stopAt = position + range (random, min, max);
        else if (position == stopAt)
            s->setAsStop();
        else if (s->isStop && stopAt != -1)
            s->setAsEmpty();
    }
}

//==============================================================================
// Length and order

bool PatternTransformer::multiplyLength (int n)
{
    // Copies the whole pattern string n times and then sets the length to n times the old one; an
    // n of 1 succeeds without touching anything.
    if (! isActive())
        return false;

    // The product is taken in 64 bits, so a huge n cannot overflow before the comparison.
    const auto total = (juce::int64) n * length();

    // Fewer than one copy would wipe the pattern: refused like a result that is too long.
    if (n < 1 || total > PatternModel::maxLength)
        return false;

    if (n == 1)
        return true;

    const auto text = patternModel->getPatternStringForArea (0, length());
    juce::StringArray copies;

    for (int i = 0; i < n; ++i)
        copies.add (text);

    readBack (copies);
    patternModel->setLength ((int) total);
    return true;
}

// Each step token is followed by n - 1 "-" tokens: with n 2, tokens x and y become x, -, y, -.
void PatternTransformer::stretchPatternByFactor (int n)
{
    // A stretch that no longer fits into a pattern would lose its end: refused.
    if (! hasPattern() || n < 2 || (juce::int64) length() * n > PatternModel::maxLength)
        return;

    juce::StringArray tokens;

    for (const auto& token : getStepTokens())
    {
        tokens.add (token);

        for (int i = 1; i < n; ++i)
            tokens.add ("-");
    }

    readBack (tokens);
}

// Keeps one step per group of n: the group's first note, else its last stop, else its last step.
// Steps after the last full group are dropped: length 10 with n 3 gives 3 groups, and step 9 is
// lost.
void PatternTransformer::shrinkPatternByFactor (int n)
{
    if (! hasPattern() || n < 2)
        return;

    const int groups = length() / n;
    juce::StringArray tokens;

    for (int g = 0; g < groups; ++g)
    {
        int note = -1, stop = -1;

        for (int j = g * n; j < g * n + n; ++j)
        {
            const auto* s = step (j);

            if (s->isNote && note < 0)
                note = j;

            if (s->isStop)
                stop = j;
        }

        const int chosen = note >= 0 ? note : (stop >= 0 ? stop : g * n + n - 1);
        tokens.add (step (chosen)->getString());
    }

    readBack (tokens);
}

void PatternTransformer::reversePattern()
{
    if (! hasPattern())
        return;

    auto tokens = getStepTokens();
    juce::StringArray reversed;

    for (int i = tokens.size(); --i >= 0;)
        reversed.add (tokens[i]);

    readBack (reversed);
}

// When the length is a multiple of four, each group of four keeps its first two steps and then the
// third, or the fourth when the third is empty and the fourth is not; length 16 becomes 12. The
// step length then changes in every case: 6 ticks to 8, 24 to 32, 48, 96, 192 and 384 to 64, and
// anything else to 16.
void PatternTransformer::tripletize()
{
    if (! hasPattern() || isTripletStepLength (patternModel->noteLength))
        return;

    const int len = length();

    if (len % 4 == 0)
    {
        juce::StringArray tokens;

        for (int g = 0; g < len; g += 4)
        {
            const auto* s2 = step (g + 2);
            const auto* s3 = step (g + 3);

            tokens.add (step (g)->getString());
            tokens.add (step (g + 1)->getString());
            tokens.add ((s2->isEmpty && ! s3->isEmpty) ? s3->getString() : s2->getString());
        }

        patternModel->setLength (len / 4 * 3);
        readBack (tokens);
    }

    const int ticks = patternModel->noteLength;
    int tripletTicks = 16;

    if (ticks == 6)
        tripletTicks = 8;
    else if (ticks == 24)
        tripletTicks = 32;
    else if (ticks == 48 || ticks == 96 || ticks == 192 || ticks == 384)
        tripletTicks = 64;

    patternModel->setNoteLength (tripletTicks);
}

// Step p takes the content of step p - n (wrapped), so with n 1 and length 16, step 15 moves to
// step 0. The copies are built first because, in place, later reads would see steps already
// overwritten. With effectsOnly, a copy keeps step p's own content and takes only the extra data
// of step p - n.
void PatternTransformer::shiftSteps (int n, bool effectsOnly)
{
    if (! hasPattern())
        return;

    const int len = length();
    juce::OwnedArray<StepData> copies;

    for (int p = 0; p < len; ++p)
    {
        const auto* from = step ((juce::int64) p - n);
        auto* copy = copies.add (new StepData ("-", p, nullptr, true));

        if (effectsOnly)
        {
            copy->copyDataFromOtherModel (step (p));
            copy->setExtraDataValuesFromString (from->getExtraDataString());
        }
        else
        {
            copy->copyDataFromOtherModel (from);
        }
    }

    for (int p = 0; p < len; ++p)
        step (p)->copyDataFromOtherModel (copies.getUnchecked (p));
}

//==============================================================================
// Note lengths and stops

void PatternTransformer::setMaximumNoteLength (double a, double b, int n, int loop)
{
    // counter holds the distance from the last note and is set far negative at a stop, so nothing
    // is added until a new note. An empty step n or more steps after a note becomes a stop.
    // Example with n 2: note, empty, empty, empty gives a stop on the third step, and the fourth
    // stays empty.
    const auto steps = areaSteps (getArea (a, b));

    if (steps.isEmpty())
        return;

    // No note is shorter than one step.
    n = juce::jmax (1, n);

    // The walk begins with no note seen, so it cannot end a note from before the area; loop 1 does
    // that by putting a stop on an empty first step.
    if (loop == 1 && step (steps.getFirst())->isEmpty)
        step (steps.getFirst())->setAsStop();

    constexpr juce::int64 noNote = -10000;
    juce::int64 counter = noNote;

    for (const int i : steps)
    {
        auto* s = step (i);
        const juce::int64 distance = s->isNote ? 0 : (s->isStop ? noNote : counter);
        counter = distance + 1;

        if (distance >= n && s->isEmpty)
        {
            s->setAsStop();
            counter = noNote;
        }
    }
}

// counter is 1 on the step after a note. A stop met before counter reaches n is emptied and stays
// pending, and the first step where counter reaches n becomes the stop. Example with n 3: note,
// stop, empty, empty becomes note, empty, empty, stop.
void PatternTransformer::setMinimumNoteLength (double a, double b, int n, int /*loop*/)
{
    const auto steps = areaSteps (getArea (a, b));
    n = juce::jmax (1, n);

    constexpr juce::int64 noNote = -10000;
    juce::int64 counter = noNote;
    bool stopPending = false;

    for (const int i : steps)
    {
        auto* s = step (i);

        if (s->isNote)
        {
            counter = 1;
            stopPending = false;
            continue;
        }

        if (s->isStop)
            stopPending = true;

        if (stopPending)
        {
            if (counter >= n)
            {
                s->setAsStop();
                stopPending = false;
                counter = noNote;
            }
            else if (s->isStop)
            {
                s->setAsEmpty();
            }
        }

        ++counter;
    }
}

// Every listed step is emptied. In mode 1, only list entry 0 becomes a stop instead.
void PatternTransformer::clearArea (double a, double b, int mode)
{
    const auto steps = areaSteps (getArea (a, b));

    for (int k = 0; k < steps.size(); ++k)
    {
        auto* s = step (steps.getUnchecked (k));

        if (k == 0 && mode == 1)
            s->setAsStop();
        else
            s->setAsEmpty();
    }
}

// Notes become stops, stops become notes with value 0, and empty steps stay. An empty first step
// is turned into a stop first, so the walk then makes it a note.
void PatternTransformer::invertPattern (double a, double b)
{
    const auto steps = areaSteps (getArea (a, b));

    if (steps.isEmpty())
        return;

    if (step (steps.getFirst())->isEmpty)
        step (steps.getFirst())->setAsStop();

    for (const int i : steps)
    {
        auto* s = step (i);

        if (s->isNote)
        {
            s->setAsStop();
        }
        else if (s->isStop)
        {
            s->setAsNote();
            s->setNoteValue (0);
        }
    }
}

// Runs the note-length pass over the whole pattern from step 0; the first argument is not read.
void PatternTransformer::randomizeNoteLength (double /*ignored*/, int min, int max)
{
    if (! hasPattern())
        return;

    auto random = makeGenerator();
    noteLengthPass (random, 0, length(), min, max);
}

void PatternTransformer::removeStopSymbols()
{
    if (! hasPattern())
        return;

    for (int i = 0; i < length(); ++i)
        if (step (i)->isStop)
            step (i)->setAsEmpty();
}

// counter is 0 on a note or stop and counts up on the steps after it; it also starts at 0, so
// leading empty steps count as if one came before. Every step from n onward becomes a stop, and
// sanitizeStopSymbols then keeps only the first of each run. Example with n 2: note and four empty
// steps give note, empty, stop, empty, empty.
void PatternTransformer::setStopSymbols (int n)
{
    if (! hasPattern())
        return;

    // A stop at the note itself (n below 1) would wipe every note.
    n = juce::jmax (1, n);
    juce::int64 counter = 0;

    for (int i = 0; i < length(); ++i)
    {
        auto* s = step (i);

        if (s->isNote || s->isStop)
            counter = -1;

        ++counter;

        if (counter >= n)
            s->setAsStop();
    }

    sanitizeStopSymbols();
}

// Keeps only the first stop after each note, or after the pattern start, emptying the rest: stop,
// stop, note, stop, stop becomes stop, empty, note, stop, empty.
void PatternTransformer::sanitizeStopSymbols()
{
    if (! hasPattern())
        return;

    bool afterStop = false;

    for (int i = 0; i < length(); ++i)
    {
        auto* s = step (i);

        if (s->isNote)
        {
            afterStop = false;
        }
        else if (s->isStop)
        {
            if (afterStop)
                s->setAsEmpty();

            afterStop = true;
        }
    }
}

//==============================================================================
// Note values

void PatternTransformer::resetNoteValues (double a, double b, bool octaves)
{
    // Setting 0 gives the same result when a wrapped area lists a step twice.
    for (const int i : areaSteps (getArea (a, b)))
    {
        auto* s = step (i);

        if (s->isNote)
        {
            s->setNoteValue (0);

            if (octaves)
                s->setOctaveShift (0);
        }
    }
}

// The move saturates at the int limits. An area longer than the pattern lists some steps twice,
// and those notes are moved once per listing.
void PatternTransformer::pitchNotes (double a, double b, int n)
{
    for (const int i : areaSteps (getArea (a, b)))
        if (auto* s = step (i); s->isNote)
            s->setNoteValue (addSaturated (s->noteValue, n));
}

// what selects note values, octave shifts or step effects; any other text changes nothing. The
// chosen values of the area's notes are shuffled among those same note steps, so the set of values
// is kept.
void PatternTransformer::shuffleStepContentOfPattern (double a, double b, const juce::String& what)
{
    if (! hasPattern())
        return;

    auto random = makeGenerator();
    const int kind = what == "noteValues" ? 0 : what == "octaves" ? 1 : what == "stepEffects" ? 2 : -1;

    if (kind < 0)
        return;

    juce::Array<int> notes;

    for (const int i : areaSteps (getArea (a, b)))
        if (step (i)->isNote)
            notes.add (i);

    if (kind == 2)
    {
        juce::Array<juce::String> blocks;

        for (const int i : notes)
            blocks.add (step (i)->getExtraDataString());

        shuffle (blocks, random, &PatternTransformer::nextInt);

        for (int k = 0; k < notes.size(); ++k)
            step (notes.getUnchecked (k))->setExtraDataValuesFromString (blocks.getUnchecked (k));

        return;
    }

    juce::Array<int> values;

    for (const int i : notes)
        values.add (kind == 0 ? step (i)->noteValue : step (i)->octaveShift);

    shuffle (values, random, &PatternTransformer::nextInt);

    for (int k = 0; k < notes.size(); ++k)
    {
        auto* s = step (notes.getUnchecked (k));

        if (kind == 0)
            s->setNoteValue (values.getUnchecked (k));
        else
            s->setOctaveShift (values.getUnchecked (k));
    }
}

//==============================================================================
// Adding, changing and removing notes at random (start rule)

void PatternTransformer::changeSomeNotes (double start, double fraction, int n, bool upOnly, const juce::String& effects)
{
    // Candidates are the notes from the start position to the end. The pick count is raised to at
    // least one, so a fraction of 0.1 over 5 notes still changes one note.
    if (! isActive())
        return;

    juce::Array<int> candidates;

    for (int p = startPosition (start); p < length(); ++p)
        if (step (p)->isNote)
            candidates.add (p);

    if (candidates.isEmpty())
        return;

    int k = numPicks (candidates.size(), fraction);

    if (k < 0)
        return;

    changeNotesAt (candidates, juce::jmax (1, k), n, upOnly, effects);
}

// Notes on the first step of each bar, every 12th step for triplet step lengths and every 16th
// otherwise, are never candidates.
void PatternTransformer::removeSomeNotes (double start, double fraction, bool toStop)
{
    if (! isActive())
        return;

    const int barLength = isTripletStepLength (patternModel->noteLength) ? 12 : 16;
    juce::Array<int> candidates;

    for (int p = startPosition (start); p < length(); ++p)
        if (step (p)->isNote && p % barLength != 0)
            candidates.add (p);

    if (candidates.isEmpty())
        return;

    const int k = numPicks (candidates.size(), fraction);

    if (k < 0)
        return;

    removeNotesAt (candidates, juce::jmax (1, k), toStop);
}

// Only note steps are changed, and effects are cleared only on those.
void PatternTransformer::removeAllNotes (double start, bool toStop, bool clearEffects, bool resetChordChange)
{
    if (! isActive())
        return;

    if (resetChordChange)
        patternModel->inputTransformer.setChordChangeValue (0);

    for (int p = startPosition (start); p < length(); ++p)
    {
        auto* s = step (p);

        if (! s->isNote)
            continue;

        if (toStop)
            s->setAsStop();
        else
            s->setAsEmpty();

        if (clearEffects)
            s->clearExtraDataValues();
    }
}

// Every step from the start position becomes a stop, notes included.
void PatternTransformer::setEverythingToStopSymbols (double start, bool clearEffects)
{
    if (! isActive())
        return;

    for (int p = startPosition (start); p < length(); ++p)
    {
        step (p)->setAsStop();

        if (clearEffects)
            step (p)->clearExtraDataValues();
    }
}

void PatternTransformer::removeAllExtraData (double start)
{
    if (! isActive())
        return;

    // The check skips the setter, and its change messages, on steps that have no extra data.
    for (int p = startPosition (start); p < length(); ++p)
        if (! step (p)->extraData.isEmpty())
            step (p)->clearExtraDataValues();
}

// Candidates are the empty steps from the start position, only even positions when evenOnly is
// set; addNotesAt caps n at the number of candidates.
void PatternTransformer::addSomeNotes (double start, int n, int minNote, int maxNote, bool evenOnly,
                                       double minVelocity, double maxVelocity)
{
    if (! isActive())
        return;

    juce::Array<int> candidates;

    for (int p = startPosition (start); p < length(); ++p)
        if (step (p)->isEmpty && (! evenOnly || p % 2 == 0))
            candidates.add (p);

    if (candidates.isEmpty() || n <= 0)
        return;

    addNotesAt (candidates, n, minNote, maxNote, minVelocity, maxVelocity);
}

//==============================================================================
// Velocity, strum and step effects

void PatternTransformer::velocityCurve (double a, double b, double min, double max, int scale, int smooth,
                                        const juce::Array<double>& points)
{
    // No point, no curve; one point is a flat curve.
    if (points.isEmpty())
        return;

    // Walks the area by its offset i from first, so curveValue sees i over span, while step wraps
    // positions past the pattern. A non-zero scale multiplies by the step's own velocity. Example:
    // min 0.2, max 1, curve value 0.5 and scale 0 give 0.6.
    const auto area = getArea (a, b);

    if (area.isEmpty() || ! hasPattern())
        return;

    const int span = area.last - area.first;

    for (int i = 0; i <= span; ++i)
    {
        auto* s = step ((juce::int64) area.first + i);

        if (! s->isNote)
            continue;

        const double value = curveValue (points, i, span, smooth);
        const double f = scale != 0 ? s->velocity : 1.0;
        s->setVelocityD (clampVelocity ((value * (max - min) + min) * f, 0.0, 1.0));
    }
}

// Maps velocities linearly so the softest note lands on min and the loudest on max: 0.4, 0.6 and
// 0.8 with min 0 and max 1 give 0, 0.5 and 1. When all velocities are equal, every note gets max.
void PatternTransformer::velocityRange (double a, double b, double min, double max)
{
    juce::Array<int> notes;

    for (const int i : areaSteps (getArea (a, b)))
        if (step (i)->isNote)
            notes.add (i);

    if (notes.isEmpty())
        return;

    double lo = step (notes.getFirst())->velocity;
    double hi = lo;

    for (const int i : notes)
    {
        lo = juce::jmin (lo, step (i)->velocity);
        hi = juce::jmax (hi, step (i)->velocity);
    }

    for (const int i : notes)
    {
        auto* s = step (i);

        if (hi != lo)
            s->setVelocityD (clampVelocity ((s->velocity - lo) / (hi - lo) * (max - min) + min, 0.0, 1.0));
        else
            s->setVelocityD (std::isfinite (max) ? max : clampVelocity (max, 0.0, 1.0));   // a step's velocity stays a number
    }
}

// One draw u per note decides whether it changes. A note at exactly 1.0 drops by up to fullAmount
// with chance fullChance; any other note moves up or down by up to otherAmount with chance
// otherChance. Results are held in 0.02..1.
void PatternTransformer::randomizeVelocity (double fullChance, double fullAmount, double otherChance, double otherAmount)
{
    if (! isActive())
        return;

    auto random = makeGenerator();

    for (int p = 0; p < length(); ++p)
    {
        auto* s = step (p);

        if (! s->isNote)
            continue;

        const double u = random.nextDouble();
        double v = s->velocity;
        bool changed = false;

        if (s->velocity == 1.0)
        {
            if (u <= fullChance)
            {
                v = 1.0 - random.nextDouble() * fullAmount;
                changed = true;
            }
        }
        else if (u <= otherChance)
        {
            // The direction comes from the low bit of a fresh random int.
            const bool up = (random.nextInt() & 1) != 0;
            const double amount = random.nextDouble() * otherAmount;
            v = up ? v + amount : v - amount;
            changed = true;
        }

        if (changed)
            s->setVelocityD (clampVelocity (v, 0.02, 1.0));
    }
}

// g0 is the bar length in steps and g1, g2 and g3 are the beat-grid offsets for the step length.
// On the default grid (16, 2, 4, 8), step 6 gets offbeat, step 12 gets backbeat, step 5 gets other
// and step 8 keeps downbeat. A barStart of 0 or more then overrides every 16th step. The result is
// held in 0.1..1.
void PatternTransformer::changeVelocityAtPositions (double downbeat, double offbeat, double backbeat, double other, double barStart)
{
    if (! hasPattern())
        return;

    const int ticks = patternModel->noteLength;
    int g0 = 16, g1 = 2, g2 = 4, g3 = 8;

    if (isTripletStepLength (ticks))
    {
        g0 = 12; g1 = 1; g2 = 3; g3 = 6;
    }
    else if (ticks == 12)
    {
        g0 = 32; g1 = 4; g2 = 8; g3 = 16;
    }
    else if (ticks == 48)
    {
        g0 = 8; g1 = 1; g2 = 2; g3 = 4;
    }

    for (int p = 0; p < length(); ++p)
    {
        auto* s = step (p);

        if (! s->isNote)
            continue;

        double factor = downbeat;

        if (p % g2 == g1)
            factor = offbeat;
        else if (p % g3 == g2)
            factor = backbeat;
        else if (p % g2 != 0)
            factor = other;

        if (barStart >= 0.0 && p % g0 == 0)
            factor = barStart;

        s->setVelocityD (clampVelocity (s->velocity * factor, 0.1, 1.0));
    }
}

void PatternTransformer::removeVelocityChanges()
{
    if (! hasPattern())
        return;

    for (int p = 0; p < length(); ++p)
        if (step (p)->isNote)
            step (p)->setVelocityD (1.0);
}

// Scales every note velocity so the loudest becomes 1; a loudest of 0.5 doubles each note. hi
// starts at 0.01, so a pattern without notes does nothing, and a near-silent one is not divided by
// a tiny value.
void PatternTransformer::sanitizeVelocity()
{
    if (! hasPattern())
        return;

    double hi = 0.01;

    for (int p = 0; p < length(); ++p)
        if (step (p)->isNote)
            hi = juce::jmax (hi, step (p)->velocity);

    if (hi == 1.0)
        return;

    for (int p = 0; p < length(); ++p)
        if (auto* s = step (p); s->isNote)
            s->setVelocityD (juce::jmin (s->velocity / hi, 1.0));
}

void PatternTransformer::removeStepEffects()
{
    if (! hasPattern())
        return;

    for (int p = 0; p < length(); ++p)
        step (p)->clearExtraDataValues();
}
