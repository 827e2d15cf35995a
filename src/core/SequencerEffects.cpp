// Step effects that change a note after it was chosen: moves by semitones, scale steps or
// to chord, root, fifth and (dis)sonant notes, and the pitch bends queued for a step.
#include "core/Sequencer.h"

#include "core/CcTickManager.h"
#include "core/PluginModel.h"
#include "core/SequencerInternals.h"
#include "harmony/ScaleModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using SequencerInternals::pitchClass;

namespace
{
    // Distance between two pitch classes round the circle, from 0 to 6: 61 (class 1) and 71 (class
    // 11) give d = 10 and the result min (10, 2) = 2.
    int pitchDistance (juce::int64 a, juce::int64 b) noexcept
    {
        const int d = std::abs (pitchClass (a) - pitchClass (b));
        return juce::jmin (d, 12 - d);
    }
}

//==============================================================================
namespace
{
    // Scale steps up (codes 67 .. 76) or down (77 .. 86) from t along the scale's degrees,
    // starting at the degree nearest to t in that direction; base is t's octave.
    int moveByScaleSteps (int t, int code, const juce::Array<int>& degrees, int base)
    {
        const int m = degrees.size();

        // Without any degrees there is nothing to walk, so the note stays where it is.
        if (m == 0)
            return t;

        const bool up = code <= 76;
        // Codes 67 and 77 give one step, and codes 76 and 86 give ten steps.
        const int steps = up ? code - 66 : code - 76;
        const int p = pitchClass (t);

        int nearest = 0, bestDistance = 1000;

        // Going up, degrees below t's class are lifted an octave, and going down, those above are
        // dropped one, so only degrees on the chosen side compete. On a tie the first degree found
        // is kept, because the comparison is strict.
        for (int k = 0; k < m; ++k)
        {
            int pc = pitchClass (degrees.getUnchecked (k));

            if (up && pc < p)        pc += 12;
            else if (! up && pc > p) pc -= 12;

            const int distance = std::abs (pc - p);

            if (distance < bestDistance)
            {
                bestDistance = distance;
                nearest = k;
            }
        }

        // When t sits on a degree, that degree is step zero and every step is walked. Otherwise
        // reaching the nearest degree is itself the first step. With degrees {0,2,4,5,7,9,11}, t =
        // 61 and code 67, the nearest degree is 2 at distance 1, so toMove is 0 and the result is
        // 62.
        const int toMove = bestDistance == 0 ? steps : steps - 1;
        const int g = degrees.getUnchecked (nearest);

        int note = g + base;

        // Puts the nearest degree in whichever of the three octaves around base lies closest to t,
        // so a degree lifted or dropped an octave above lands on the right side of t.
        for (int candidate : { g + base + 12, g + base - 12 })
            if (std::abs (candidate - t) < std::abs (note - t))
                note = candidate;

        int index = nearest;

        // Walks the degree list cyclically. When it wraps, 12 is added or taken away, so that for
        // degrees listed in ascending order the note keeps moving the same way: from 11 to 0 going
        // up adds 0 - 11 + 12 = 1 semitone.
        for (int s = 0; s < toMove; ++s)
        {
            if (up)
            {
                const int next = (index + 1) % m;
                const int gi = degrees.getUnchecked (index), gn = degrees.getUnchecked (next);
                note += gn - gi + (gn < gi ? 12 : 0);
                index = next;
            }
            else
            {
                const int previous = (index + m - 1) % m;
                const int gi = degrees.getUnchecked (index), gp = degrees.getUnchecked (previous);
                note -= gi - gp + (gp > gi ? 12 : 0);
                index = previous;
            }
        }

        return note;
    }
}

int Sequencer::moveNote (int t, int code)
{
    // The semitone moves need no scale and return before the degrees are read.
    switch (code)
    {
        case 1: return t + 1;
        case 2: return t - 1;
        case 3: return t + 2;
        case 4: return t - 2;
        default: break;
    }

    // Fills the member scratch array, so that reading the scale allocates nothing while playing.
    auto& degrees = scaleDegrees;
    pageModel->scaleModel.getInitialArray (degrees);
    const int m = degrees.size();
    // The C of t's octave: 61 gives 60.
    const int base = (t / 12) * 12;

    // Scale steps up (67 .. 76) or down (77 .. 86).
    if (code >= 67 && code <= 86)
        return moveByScaleSteps (t, code, degrees, base);

    // Source pitch classes, each taken once (a repeated source adds nothing to the choice).
    int sources[12];
    int numSources = 0;

    // Because a repeated class is skipped, at most 12 entries can ever fill sources.
    auto addSource = [&] (juce::int64 pitch)
    {
        const int pc = pitchClass (pitch);

        for (int k = 0; k < numSources; ++k)
            if (sources[k] == pc)
                return;

        sources[numSources++] = pc;
    };

    auto addFifth = [&]
    {
        // With exactly five degrees the one at index 3 is used, with more the one at index 4, and
        // with fewer than five nothing is added.
        if (m >= 5)
            addSource (degrees.getUnchecked (m == 5 ? 3 : 4));
    };

    // Tries circular distances from t in the given order. Each distance that at least one degree
    // matches counts as one group, and every degree at that distance becomes a source. For code
    // 35, a degree one semitone from t wins if there is one; otherwise distance 2 is tried, and so
    // on.
    auto addDissonanceGroups = [&] (bool dissonantFirst, int numGroups)
    {
        static constexpr int dissonantOrder[] = { 1, 2, 6, 5, 3, 4, 0 };
        static constexpr int consonantOrder[] = { 0, 3, 4, 2, 5, 6, 1 };
        const int* order = dissonantFirst ? dissonantOrder : consonantOrder;
        int taken = 0;

        for (int k = 0; k < 7 && taken < numGroups; ++k)
        {
            bool any = false;

            for (int d : degrees)
            {
                if (pitchDistance (d, t) == order[k])
                {
                    addSource (d);
                    any = true;
                }
            }

            if (any)
                ++taken;
        }
    };

    switch (code)
    {
        // An empty transformed chord adds no source, and t is then returned unchanged.
        case 30: case 60: if (! transformedChord.isEmpty()) addSource (transformedChord.getFirst()); break;
        case 31: case 61: addSource (pageModel->scaleModel.rootNote); break;
        case 32: case 62: addFifth(); break;
        case 33: case 63: addSource (pageModel->scaleModel.rootNote); addFifth(); break;
        case 36: case 64: for (int note : transformedChord) addSource (note); break;
        case 34: addDissonanceGroups (false, 1); break;
        case 35: addDissonanceGroups (true, 1); break;
        case 65: addDissonanceGroups (false, 3); break;
        case 66: addDissonanceGroups (true, 2); break;
        // Unknown codes leave the note as it is.
        default: return t;
    }

    // Codes 60 .. 66 accept only candidates at or above t, and code 65 only those strictly above
    // it. Codes 30 .. 36 take the nearest candidate on either side.
    const bool nextOrEqual = code >= 60 && code <= 76;
    const bool strictlyAbove = code == 65;
    int best = t, bestDistance = -1;

    for (int k = 0; k < numSources; ++k)
    {
        // On equal distances the earlier candidate stays, because the comparison is strict. With t
        // = 66 and source class 0, 60 and 72 are both 6 away, so code 31 gives 60 while code 61
        // skips 60 and gives 72.
        for (int candidate : { base + sources[k], base + sources[k] + 12, base + sources[k] - 12 })
        {
            if (nextOrEqual && (candidate < t || (strictlyAbove && candidate == t)))
                continue;

            const int distance = std::abs (t - candidate);

            if (bestDistance < 0 || distance < bestDistance)
            {
                bestDistance = distance;
                best = candidate;
            }
        }
    }

    // When every candidate was skipped, best is still t.
    return best;
}

void Sequencer::queuePitchBend (const PatternModel& pattern, const juce::Array<int>& values, juce::Random& r)
{
    // nextInt (100) gives 0 .. 99, so a chance of 100 always passes and a chance of 0 never does.
    if (! (r.nextInt (100) < values.getUnchecked (0)))
        return;

    auto* manager = pluginModel->ccTickManager.get();

    if (manager == nullptr)
        return;

    // A speed of zero or less counts as 1.
    const double speed = pageModel->speedModificator > 0.0 ? pageModel->speedModificator : 1.0;
    // One step in ticks is noteLength / speed, clamped and truncated. With noteLength 24 and speed
    // 2 a step is 12 ticks, so a length of 4 steps gives 48 ticks and an increment of 1/48.
    const double stepTicks = std::trunc (juce::jlimit (-1.0e9, 1.0e9, pattern.noteLength / speed));
    const double jobTicks = (double) values.getUnchecked (2) * stepTicks;

    // A job already queued for this channel is restarted from zero rather than adding a second one
    // for the same channel.
    auto* job = manager->findQueuedJobForChannel (pattern.channel);

    if (job != nullptr)
        job->progress = 0.0;
    else
        job = manager->addJob();

    // When no job can be had, the bend is skipped.
    if (job == nullptr)
        return;

    job->channel = pattern.channel;
    job->state = -1;
    job->amount = values.getUnchecked (1) / 100.0;
    // A job of no length (or a negative one) is over at once: one centre value.
    job->increment = jobTicks > 0.0 ? 1.0 / jobTicks : std::numeric_limits<double>::infinity();
    job->curve = values.getUnchecked (3);
    job->direction = values.getUnchecked (4);
}
