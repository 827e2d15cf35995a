// Which pattern plays: the choice by weight (or by the lowest input note), the group of
// child patterns that follow it, and the repeat count that asks for a new choice.
#include "core/Sequencer.h"

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"

#include <limits>

//==============================================================================
void Sequencer::choosePattern()
{
    // Puts out the lights of the previous group before that group is forgotten.
    for (int id : activePatternIds)
        if (auto* pattern = pluginModel->getPatternModelForId (id))
            unlightPattern (pattern);

    activePatternIds.clearQuick();

    pageModel->getActiveToplevelPatternIDs (false, candidates);

    // On the first tick, when there is a choice at all, the narrower list asked for with true
    // replaces the candidates, provided it is not empty.
    if (isFirstTick && candidates.size() >= 2)
    {
        pageModel->getActiveToplevelPatternIDs (true, startHereCandidates);

        if (! startHereCandidates.isEmpty())
            candidates.swapWith (startHereCandidates);
    }

    const int n = candidates.size();

    if (n == 0)
        return;

    int index = 0;

    // A single candidate is taken without drawing, so the random generator is left untouched.
    if (n > 1)
    {
        juce::int64 weightSum = 0;

        for (int id : candidates)
            if (auto* p = pluginModel->getPatternModelForId (id))
                weightSum += p->weight;

        // u is spread over 32 bits, and (u * n) >> 32 maps it to 0 .. n - 1: u = 0x80000000 with n
        // = 3 gives 1.
        const auto u = (juce::uint32) random.nextInt();
        const int factor = pageModel->deterministicFactor;
        // inputNotes is sorted ascending, so its first entry is the lowest note held.
        const bool deterministic = factor != -1 && ! inputNotes.isEmpty();
        const int lowest = deterministic ? inputNotes.getFirst() : 0;

        if (weightSum == 0)
        {
            index = deterministic ? pageModel->getDeterministicChoice (lowest, n)
                                  : (int) (((juce::uint64) u * (juce::uint64) n) >> 32);
        }
        else
        {
            juce::int64 x;

            if (deterministic)
            {
                const auto product = (juce::int32) ((juce::uint32) factor * (juce::uint32) lowest * 9337u);
                x = (juce::int64) product % weightSum;
            }
            else
            {
                const auto s = juce::jlimit ((juce::int64) std::numeric_limits<juce::int32>::min(),
                                             (juce::int64) std::numeric_limits<juce::int32>::max(), weightSum);
                // Scales u to [0, s): with weightSum 10 and u = 0xC0000000, x is 7.
                x = ((juce::int64) u * s) >> 32;
            }

            juce::int64 runningSum = 0;

            // Walks the running sum of weights. Weights 3, 5 and 2 with x = 7 give running sums 3
            // and then 8, so index is 1.
            for (int k = 0; k < n; ++k)
            {
                if (auto* p = pluginModel->getPatternModelForId (candidates.getUnchecked (k)))
                    runningSum += p->weight;

                if (x < runningSum)
                {
                    index = k;
                    break;
                }
            }
        }

        // Keeps the index inside the candidates when no running sum exceeded x.
        index = juce::jlimit (0, n - 1, index);
    }

    const int chosenId = candidates.getUnchecked (index);
    buildGroup (chosenId);

    // Choosing another pattern forgets all step positions and asks for a restart and for the
    // sounding notes to stop.
    if (chosenId != currentPatternId)
    {
        for (auto& e : lastStepIndexByPatternId)
            e.used = false;

        restartPending = true;
        stopAllNotesPending = true;
    }

    choosePatternPending = false;
    currentPatternId = chosenId;
}

void Sequencer::buildGroup (int chosenId)
{
    activePatternIds.clearQuick();
    bool found = false;

    // The group is the chosen pattern and the active patterns after it in page order, up to the
    // next pattern whose inputSource is not -1. Patterns the model does not know are skipped, and
    // the group is capped at 64.
    for (int id : pageModel->patternIds)
    {
        auto* pattern = pluginModel->getPatternModelForId (id);

        if (pattern == nullptr)
            continue;

        if (! found)
        {
            if (id == chosenId)
            {
                found = true;
                activePatternIds.add (id);
            }

            continue;
        }

        if (pattern->inputSource != -1)
            break;

        if (pattern->active == 1 && activePatternIds.size() < maxGroupSize)
            activePatternIds.add (id);
    }

    // A chosen id missing from the page list plays alone.
    if (! found)
        activePatternIds.add (chosenId);
}

//==============================================================================
void Sequencer::applyRepeatRule()
{
    PatternModel* deciding = nullptr;
    int decidingId = 0;
    int n = 0;

    // Among the used entries with inputSource 0, the last one in the array decides. Any such
    // pattern with repeat -2 turns the rule off.
    for (const auto& e : lastStepIndexByPatternId)
    {
        if (choosePatternPending)
            break;

        if (! e.used)
            continue;

        auto* pattern = pluginModel->getPatternModelForId (e.patternId);

        if (pattern == nullptr)
            continue;

        if (pattern->inputSource == 0 && pattern->repeat == -2)
            return;

        if (pattern->inputSource == 0)
        {
            deciding = pattern;
            decidingId = e.patternId;
            n = e.index + 1;
        }
    }

    // The count is judged only on a tick where the deciding pattern is at a boundary.
    if (deciding == nullptr || ! boundaryPatternIds.contains (decidingId))
        return;

    const int r = deciding->repeat;
    const int length = deciding->length;

    // n is the number of steps played. With length 8 and repeat 1, n = 8 gives 8 / 8 = 1, which is
    // not above 1, while n = 16 gives 2, so a new pattern is chosen.
    if (r >= 0 && length > 0 && n / length > r && n % length == 0)
        choosePatternPending = true;
}
