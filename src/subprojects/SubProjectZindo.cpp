/*
 * Fills every pattern of the page with an evenly spread rhythm. Each pattern gets a length, which
 * the length option turns into a step count, and a random number of hits spread across those
 * steps. Velocity randomizing, thinning out, note duration as stop symbols and a chance of an
 * offbeat shift are then applied through a PatternTransformer. The step length in ticks comes from
 * the note type and is set last. All values are read for pageForValues() and clamped to the
 * parameters' ranges, between beginGeneration() and finishGeneration().
 */
#include "subprojects/SubProjectZindo.h"

#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"
#include "subprojects/SubProjectOwner.h"

namespace
{
constexpr int controlWidth = 200;
constexpr int controlHeight = 25;

const juce::StringArray lengthTypes { "All", "Only even", "Only four to the floor" };
const juce::StringArray inputMappings { "Always same output", "Randomize output each time" };
const juce::StringArray noteTypes { "1/8", "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T" };

// nextInt(n) for any n: below 1 it gives 0 and still makes its draw.
int drawBelow (juce::Random& random, int n)
{
    // JUCE's nextInt(n) expects n above zero. This keeps one draw per call, so later draws in
    // generate() follow the same sequence whatever n was.
    if (n < 1)
    {
        random.nextInt();
        return 0;
    }

    return random.nextInt (n);
}
}

//==============================================================================
SubProjectZindo::SubProjectZindo (SubProjectOwner* o)
    : SubProject (o),
      velocity (this, "velocity", "Velocity range", controlWidth, controlHeight, 347, 69, 0.0, 1.0, 0.0),
      maxLength (this, "maxLength", "Max rhythm length", controlWidth, controlHeight, 48, 69, 3, 16, 12),
      offBeatProbability (this, "offBeatProbability", "Offbeat probability", controlWidth, controlHeight, 347, 138, 0.0, 1.0, 0.0),
      lengthType (this, "lengthType", "Length options", controlWidth, controlHeight, 347, 276, lengthTypes, "All", "combobox"),
      noteDuration (this, "noteDuration", "Note duration", controlWidth, controlHeight, 48, 207, 1, 16, 2),
      deterministic (this, "deterministic", "Input mapping", controlWidth, controlHeight, 48, 276, inputMappings,
                     "Always same output", "combobox"),
      noteLength (this, "noteLength", "Note type", controlWidth, controlHeight, 48, 138, noteTypes, "1/16", "combobox"),
      dropOutFactor (this, "dropOutFactor", "Thin out factor", controlWidth, controlHeight, 347, 207, 0.0, 0.5, 0.0)
{
    preferredEditorWidth = 900;
    preferredEditorHeight = 465;
    showOctaveControls = true;
    showPageHeader = true;
    showSwingControls = true;
    scaleChooserStyle = 0;

    // Each parameter's label sits 5 pixels below its control, as wide as the control and 15 high.
    for (auto* parameter : parameters)
    {
        parameter->showDisplayName = true;
        parameter->labelBounds = { parameter->bounds.getX(), parameter->bounds.getBottom() + 5, parameter->bounds.getWidth(), 15 };
    }

    respondsToParameterChanges = true;
}

SubProjectZindo::~SubProjectZindo()
{
    // The view goes first: it listens to this object.
    destroyView();
    stopTimer();
    mainComponent = nullptr;
}

//==============================================================================
int SubProjectZindo::getTicksForNoteType (const juce::String& noteType)
{
    // Ticks per step, with an eighth at 48. Triplet types are two thirds of their straight type;
    // an unknown type falls back to the 1/16 value.
    if (noteType == "1/8")    return 48;
    if (noteType == "1/8 T")  return 32;
    if (noteType == "1/16")   return 24;
    if (noteType == "1/16 T") return 16;
    if (noteType == "1/32")   return 12;
    if (noteType == "1/32 T") return 8;
    return 24;
}

int SubProjectZindo::getOffBeatShiftForNoteType (const juce::String& noteType)
{
    const int ticks = getTicksForNoteType (noteType);
    // The shift is half a beat in steps: 48 straight ticks or 32 triplet ticks. 1/16 gives 48 / 24
    // = 2 steps, 1/32 T gives 32 / 8 = 4 and 1/8 gives 1.
    return (isTripletNoteType (noteType) ? 32 : 48) / ticks;
}

int SubProjectZindo::getStepCount (const juce::String& type, const juce::String& noteType, int maxLen, int length)
{
    // Odd lengths round up, so 7 becomes 8 and 8 stays 8.
    if (type == "Only even")
        return length + (length % 2);

    if (type == "Only four to the floor")
    {
        // Triplet lengths 1 to 3 give 3 steps, 4 to 6 give 6, and longer ones give 12.
        if (isTripletNoteType (noteType))
            return length < 4 ? 3 : (length < 7 ? 6 : 12);

        if (maxLen < 8)
            return 4;

        // With maxLen 8 to 15 the parity of length picks 4 or 8 steps; at 16 the length modulo 3
        // cycles 4, 8, 16. For example, length 10 with maxLen 16 gives 10 % 3 = 1, so 8 steps.
        const int r = length % (maxLen < 16 ? 2 : 3);
        return r == 0 ? 4 : (r == 1 ? 8 : 16);
    }

    return length;   // "All"
}

juce::String SubProjectZindo::spreadHits (int steps, int hits)
{
    juce::StringArray tokens;
    int accumulator = 0;

    // Each step adds hits to the accumulator and places a hit when the sum reaches steps. For
    // steps 8 and hits 3 this gives "- - 0 - - 0 - 0", rotated to "0 - - 0 - 0 - -". With no hits
    // indexOf is -1 and nothing rotates.
    for (int i = 0; i < steps; ++i)
    {
        accumulator += hits;

        if (accumulator >= steps)
        {
            accumulator -= steps;
            tokens.add ("0");
        }
        else
        {
            tokens.add ("-");
        }
    }

    // The rests before the first hit go to the end: the rhythm starts with a hit.
    const int firstHit = tokens.indexOf ("0");

    for (int i = 0; i < firstHit; ++i)
    {
        tokens.remove (0);
        tokens.add ("-");
    }

    return tokens.joinIntoString ("|");
}

//==============================================================================
void SubProjectZindo::generate()
{
    auto* page = beginGeneration();

    // Without a page to write, nothing is changed.
    if (page == nullptr)
        return;

    // Values from a page file are stored unclamped; the rhythm is made within the
    // parameters' ranges.
    const int at = pageForValues();
    const double v = juce::jlimit (velocity.minValue, velocity.maxValue, velocity.getValue (at));
    const int m = juce::jlimit (maxLength.minValue, maxLength.maxValue, maxLength.getValue (at));
    const double o = juce::jlimit (offBeatProbability.minValue, offBeatProbability.maxValue, offBeatProbability.getValue (at));
    const auto lengthOption = lengthType.getValue (at);
    const int d = juce::jlimit (noteDuration.minValue, noteDuration.maxValue, noteDuration.getValue (at));
    const auto mapping = deterministic.getValue (at);
    const auto noteType = noteLength.getValue (at);
    const double t = juce::jlimit (dropOutFactor.minValue, dropOutFactor.maxValue, dropOutFactor.getValue (at));

    // The page starts from a plain state: no arp, no input transformer, and every pattern
    // re-initialised before it is rewritten.
    page->arpType = 0;
    page->inputTransformer.reset();

    for (auto* pattern : page->getPatternModels())
        pattern->init (false, true);

    page->patternTriggerType = 0;
    page->deterministicFactor = mapping == "Randomize output each time" ? -1 : 1234;

    juce::Random random;   // fresh randomness for every generation
    const int ticks = getTicksForNoteType (noteType);
    const int offBeatShift = getOffBeatShiftForNoteType (noteType);
    const auto patterns = page->getPatternModels();

    for (int w = 0; w < patterns.size(); ++w)
    {
        auto* pattern = patterns[w];

        // With m = 12 this is nextInt(10) + 3, so 3 to 12. The first pattern always takes the
        // maximum length.
        int length = drawBelow (random, juce::jmax (m, 2) - 2) + 3;
        if (w == 0)
            length = m;

        const int steps = getStepCount (lengthOption, noteType, m, length);
        // Between 1 and steps - 1 hits, so at least one step stays a rest. For 4 steps that is 1
        // to 3 hits.
        const int hits = drawBelow (random, steps - 1) + 1;

        pattern->setLength (steps);
        pattern->setFromPatternString (spreadHits (steps, hits));
        pattern->setActive (1, true);
        pattern->setNoteLength (24);
        pattern->setMode (1);

        PatternTransformer transformer (&owner->getPageOwner(), pattern, -1);
        transformer.setStopSymbols (1);
        pattern->setRepeat (-2);

        if (v != 0.0)
        {
            transformer.randomizeVelocity (1.0, v, 1.0, v);
            transformer.sanitizeVelocity();
        }

        if (t != 0.0)
        {
            // The draw happens whenever thinning is on. Notes are removed only if at least one
            // would go and one stays: for hits 5 and t 0.3, n = 1, so removal runs.
            random.nextInt();
            const int n = (int) (hits * t);

            if (n >= 1 && hits - 1 >= n)
                transformer.removeSomeNotes (0.0, t, true);
        }

        if (d != 1)
        {
            // The stops written earlier with a duration of 1 are cleared within the pattern length
            // before stops are set again with d.
            for (int i = 0; i < pattern->length && i < pattern->steps.size(); ++i)
                if (pattern->steps[i]->isStop)
                    pattern->steps[i]->setAsEmpty();

            transformer.setStopSymbols (d);
        }

        // One 32-bit draw scaled to 0 up to below 1. Shifting when o exceeds it happens with
        // probability o, and never for o = 0.
        const double u = (double) (juce::uint32) random.nextInt() / 4294967296.0;

        if (o > u)
            transformer.shiftSteps (offBeatShift, false);

        // The steps keep 24 ticks while transforming and take the note type's ticks only at the
        // end.
        pattern->setNoteLength (ticks);
    }

    finishGeneration();
}
