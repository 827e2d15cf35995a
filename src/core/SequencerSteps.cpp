// Playing a step of a pattern: the tick before it (notes that end before the step) and the
// step itself (its light, chord changes, the empty and stop chances, pitch bends, notes).
#include "core/Sequencer.h"

#include "core/PluginModel.h"
#include "core/SequencerInternals.h"
#include "harmony/InputTransformer.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"

using SequencerInternals::chanceOf;

namespace
{
    // Separate salts keep the empty draw and the stop draw of a step apart in the byte cache.
    // decisionTick and stepIsDue use the same step index, randomId and salt, so the first call
    // caches the byte and the second takes it back out. This makes both ticks reach the same
    // verdict.
    constexpr int saltEmpty = 424242;
    constexpr int saltStop = 171717;
}

//==============================================================================
void Sequencer::decisionTick (int patternId, PatternModel& pattern, int i, juce::int64 t, double lead,
                              juce::Array<MidiMessageOwner>& output)
{
    StepData* step = pattern.getStepDataForStep (i, false);

    if (step == nullptr)
        return;

    // On a chord change under trigger type 2, an empty step is replaced by the special
    // chord-change step. Every action except 0 and 1002 stops the pattern's notes.
    if (inputNotesChanged != 0 && pageModel->patternTriggerType == 2)
    {
        if (step->isEmpty && anyChordChangeActionFor (pattern))
            step = pattern.getStepDataForSpecialChordChanges();

        const int action = chordChangeActionFor (pattern);

        if (action != 0 && action != 1002)
            stopAllNotesForPatternId (patternId, output, lead, false);
    }

    // The substituted step can be null, hence the check again.
    if (step != nullptr && step->isNote)
    {
        const auto& fx = step->extraData;
        bool notesGoOn = false;

        if (fx.contains ('-'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltEmpty);
            // r % 100 + 1 lies in 1 .. 100, so a chance of 30 succeeds when r % 100 is below 30.
            // When the step will turn out empty or a stop, held notes are left to stepIsDue.
            // Otherwise they end one tick before the new notes.
            notesGoOn = chanceOf (fx, '-') >= (r % 100) + 1;
        }

        if (! notesGoOn && fx.contains ('#'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltStop);
            notesGoOn = chanceOf (fx, '#') >= (r % 100) + 1;
        }

        if (! notesGoOn)
        {
            bool end = true;

            if (! inputNotes.isEmpty() && fx.contains ('r'))
            {
                juce::Random g;
                seedFreshGenerator (g, t);
                // The 'r' chance lets held notes ring on into the step, but only while input notes
                // are present.
                end = ! (g.nextInt (100) < chanceOf (fx, 'r'));
            }

            if (end)
                stopAllNotesForPatternId (patternId, output, lead, false);
        }
    }

    // A step index that is a multiple of the length marks a pattern boundary. processRelativeTick
    // applies the repeat rule to these patterns after all patterns have walked.
    if (i % pattern.length == 0)
        boundaryPatternIds.addIfNotAlreadyThere (patternId);
}

void Sequencer::stepIsDue (int patternId, PatternModel& pattern, int i, juce::int64 t, double lead,
                           juce::Array<MidiMessageOwner>& output)
{
    StepData* step = pattern.getStepDataForStep (i, true);

    if (step == nullptr)
        return;

    // The light and the last step index use the step as found, before any chord-change
    // substitution.
    unlightPattern (&pattern);
    step->setActivityLight (1);
    setLitStep (&pattern, step);
    setLastStepIndex (patternId, i);

    bool substituted = false;

    if (inputNotesChanged != 0)
    {
        if (pageModel->patternTriggerType == 2)
        {
            if (step->isEmpty && anyChordChangeActionFor (pattern))
            {
                if (auto* changeStep = pattern.getStepDataForSpecialChordChanges())
                {
                    step = changeStep;
                    substituted = true;
                }
            }

            const int action = chordChangeActionFor (pattern);

            if (action != 0 && action != 1002)
                stopAllNotesForPatternId (patternId, output, lead, false);
        }

        // Going from 1 to 2 marks the change as seen. processRelativeTick and processNewTick clear
        // it to 0 afterwards.
        if (inputNotesChanged == 1)
            inputNotesChanged = 2;
    }

    bool isStop = step->isStop;
    bool isNote = step->isNote;
    bool stopNonChordNotes = step->stopNonChordNotes;
    const auto& fx = step->extraData;

    if (! fx.isEmpty())
    {
        juce::Random fresh;
        seedFreshGenerator (fresh, t);

        if (fx.contains ('-'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltEmpty);

            if (chanceOf (fx, '-') >= (r % 100) + 1)
                isStop = isNote = stopNonChordNotes = false;
        }

        // This is checked after '-', so when both chances succeed the step becomes a stop.
        if (fx.contains ('#'))
        {
            const int r = getPseudoRandomNumber (i, randomId, saltStop);

            if (chanceOf (fx, '#') >= (r % 100) + 1)
            {
                isStop = true;
                isNote = stopNonChordNotes = false;
            }
        }

        // The pitch bend needs at least five values and is the only user of the fresh generator.
        if (const auto* values = fx.find ('p'))
            if (values->size() >= 5)
                queuePitchBend (pattern, *values, fresh);
    }

    if (isNote)
    {
        bool lateWindowOpened = false;

        // The first step of a mode-2 pattern on the first tick opens a 12-tick window. Input notes
        // arriving during it join the chord with this step's velocity and transposition.
        if (i == 0 && pattern.mode == 2 && isFirstTick
             && (patternTriggerType == 1 || patternTriggerType == 2) && lateInputNoteTicksLeft <= 0)
        {
            lateInputNoteTicksLeft = 12;
            latePatternId = patternId;
            lateWindowOpened = true;
        }

        if (substituted)
        {
            bool keep = false;

            if (! inputNotes.isEmpty() && fx.contains ('r'))
            {
                juce::Random g;
                seedFreshGenerator (g, t);
                // A substituted step keeps held notes only when the 'r' chance succeeds with input
                // notes present; otherwise they are stopped before the new notes.
                keep = chanceOf (fx, 'r') > g.nextInt (100);
            }

            if (! keep)
                stopAllNotesForPatternId (patternId, output, lead, false);
        }

        getNewNotesFromStepDataNote (&pattern, patternId, t, step, output, lateWindowOpened, lead);
    }

    // A stop step passes false; a step that only stops non-chord notes passes true.
    if (isStop || stopNonChordNotes)
        stopAllNotesForPatternId (patternId, output, lead, ! isStop);
}

//==============================================================================
int Sequencer::chordChangeActionFor (const PatternModel& pattern) const noexcept
{
    // The first non-zero value wins, looking at the pattern, then the page, then the plugin.
    if (pattern.inputTransformer.chordChangeValue != 0)
        return pattern.inputTransformer.chordChangeValue;

    if (pageModel->inputTransformer.chordChangeValue != 0)
        return pageModel->inputTransformer.chordChangeValue;

    return pluginModel->inputTransformer != nullptr ? pluginModel->inputTransformer->chordChangeValue : 0;
}

bool Sequencer::anyChordChangeActionFor (const PatternModel& pattern) const noexcept
{
    return chordChangeActionFor (pattern) != 0;
}
