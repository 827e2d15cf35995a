#include "converter/MidiConverterPatternString.h"

#include <vector>

#include "converter/MidiConverterModel.h"

namespace
{
using Tick = juce::int64;

// The step texts of the material. Only the steps of the window are held; the rest is
// counted. A text written past the end of the list grows it with "-" up to its step, so
// every text stays on its own step.
class StepTexts
{
public:
    StepTexts (Tick materialSteps, Tick firstShown, Tick numShown)
        : size (materialSteps), first (firstShown), shown ((size_t) numShown, "-")
    {
    }

    // A negative index is ignored.
    void set (Tick index, const juce::String& text)
    {
        if (index < 0)
            return;

        size = juce::jmax (size, index + 1);

        if (index >= first && index < first + (Tick) shown.size())
            shown[(size_t) (index - first)] = text;
    }

    // "-" from index from to index to, both inclusive, as far as the list reaches.
    void clear (Tick from, Tick to)
    {
        from = juce::jmax (from, first);
        to = juce::jmin (to, lastShown());

        for (Tick i = from; i <= to; ++i)
            shown[(size_t) (i - first)] = "-";
    }

    juce::String join()
    {
        if (first == 0 && size > 0 && ! shown.empty() && shown[0] == "-")
            shown[0] = "#";

        juce::StringArray tokens;

        for (Tick i = first; i <= lastShown(); ++i)
            tokens.add (shown[(size_t) (i - first)]);

        return tokens.joinIntoString ("|");
    }

private:
    // The last step that the window shows, -1 when it shows none.
    Tick lastShown() const { return juce::jmin (first + (Tick) shown.size(), size) - 1; }

    Tick size;
    const Tick first;
    std::vector<juce::String> shown;
};

// A held sustain pedal lengthens the note to its release and marks a note that starts
// while the pedal is already down as resuming the held notes. Only the first held stretch
// that contains the note's end lengthens it.
void applySustain (const juce::OwnedArray<MidiConverterCcAndPitchModel>& events, MidiConverterNoteModel& copy, Tick& end)
{
    bool pedalDown = false;
    Tick downTick = 0;
    const Tick start = copy.startInTicks;

    for (const auto* event : events)
    {
        if (event->controller != MidiConverterCcAndPitchModel::sustainController)
            continue;

        const bool down = event->value >= 64;

        if (down == pedalDown)
            continue;

        if (down)
        {
            pedalDown = true;
            downTick = event->tick;
            continue;
        }

        const Tick releaseTick = event->tick;

        if (downTick < start && start <= releaseTick && ! copy.resumePlayingNotes)
            copy.setResumePlayingNotes (true);

        if (downTick <= end && end < releaseTick)
        {
            end = releaseTick;
            return;
        }

        pedalDown = false;
    }
}
}

juce::String MidiConverterPatternString::forGroup (const MidiConverterModel& model, int groupId)
{
    const Tick step = model.ticksPerStep;

    if (step < 1)
        return {};

    const Tick half = (step - 2) / 2;
    const Tick windowStart = model.startPositionInTicks;
    const Tick windowSteps = ((Tick) model.endPositionInTicks - windowStart) / step;
    const Tick firstShown = juce::jmax (Tick (0), (windowStart + half) / step);
    const Tick numShown = juce::jlimit (Tick (0), Tick (PatternModel::maxLength), windowSteps);
    StepTexts steps (juce::jmax (Tick (0), (Tick) model.lengthInTicks / step), firstShown, numShown);

    const bool sustain = model.considerSustainCCs && ! model.ccAndPitches.isEmpty();
    const int velocityReference = model.normalizeVelocity ? model.maxVelocity : 127;

    // The sustain rule changes a copy, never the loaded note; nobody listens to it. The
    // copy holds what the sustain rule and the token read: settings, velocity and start.
    MidiConverterNoteModel copy;

    for (const auto* note : model.notes)
    {
        if (note->groupId != groupId || note->startInTicks < model.startPositionInTicks)
            continue;

        copy.copySettingsFrom (*note);
        copy.velocity = note->velocity;
        copy.startInTicks = note->startInTicks;
        Tick end = note->endInTicks;

        if (sustain)
            applySustain (model.ccAndPitches, copy, end);

        const Tick startStep = ((Tick) copy.startInTicks + half) / step;
        Tick endStep = (end + half) / step;

        if (endStep == startStep)
            ++endStep;

        steps.set (startStep, copy.getString (1, velocityReference));
        steps.set (endStep, "#");
        steps.clear (startStep + 1, endStep - 1);
    }

    return steps.join();
}
