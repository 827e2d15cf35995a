/*
 * Builds and answers the developer menu of a preset tile. showDeveloperMenu loads the preset's
 * first page into the plug-in's current page, picks that page's first active pattern and shows a
 * popup menu. developerItemText then reshapes that pattern in place with a PatternTransformer and
 * turns it into text, which is copied to the clipboard when it is not empty. The helpers in the
 * anonymous namespace read a pattern's steps and build the note and velocity curves as
 * comma-separated numbers.
 */
#include "ui/generator/presetpage/PatchComponent.h"

#include "core/PluginModel.h"
#include "generator/PatchModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/PatternTransformer.h"
#include "model/StepData.h"
#include "storage/LoadSave.h"
#include "tools/UserInteraction.h"

namespace
{
// Every transformer made for a menu item gets this same seed.
constexpr int developerSeed = 42;
// The exact step count an active pattern is cut to for the velocity curve.
constexpr int curveSteps = 128;

// Values below this are written as 0.
double shown (double value)
{
    // Negative values also pass this test, so they are written as 0 too.
    return value < 0.005 ? 0.0 : value;
}

// Writes at most count values, fewer when the array is shorter; a count of 0 or below gives an
// empty string.
juce::String joined (const juce::Array<double>& values, int count)
{
    juce::StringArray texts;

    for (int i = 0; i < count && i < values.size(); ++i)
        texts.add (juce::String (shown (values[i])));

    return texts.joinIntoString (", ");
}

// A missing step counts as no note.
bool isNoteStep (const PatternModel& pattern, int i)
{
    const auto* step = pattern.steps[i];
    return step != nullptr && step->isNote;
}

// The next note step after i; -1 when there is none.
int nextNoteStep (const PatternModel& pattern, int i)
{
    for (int j = i + 1; j < pattern.length; ++j)
        if (isNoteStep (pattern, j))
            return j;

    return -1;
}

// The mean noteValue over note steps only, leaving octaveShift aside; 0 for a pattern without
// notes.
double averageNoteValue (const PatternModel& pattern)
{
    double sum = 0.0;
    int count = 0;

    for (int i = 0; i < pattern.length; ++i)
        if (isNoteStep (pattern, i))
        {
            sum += pattern.steps[i]->noteValue;
            ++count;
        }

    return count > 0 ? sum / count : 0.0;
}

// Sixteenths, and at least 128 steps for an active pattern.
void prepareForCurve (PatternModel& pattern, PatternTransformer& transformer)
{
    if (pattern.noteLength == 24)
        transformer.stretchPatternByFactor (2);

    // Multiplying by 127 / length + 1 always takes the length past 127: length 16 gives 7 + 1 = 8
    // times, so 128 steps, and length 100 gives 2 times, so 200 steps. An inactive pattern keeps
    // its length.
    if (pattern.active != 0 && pattern.length <= 127)
        transformer.multiplyLength (127 / pattern.length + 1);
}

// The note height of every step, held or sloped towards the next note (withSlope).
juce::Array<double> noteCurve (const PatternModel& pattern, bool withSlope)
{
    // octaveShift counts as 5 noteValue units: octaveShift 1 with noteValue 2 gives (5 + 2) / 5 =
    // 1.4.
    auto height = [&] (int i) { return (5 * pattern.steps[i]->octaveShift + pattern.steps[i]->noteValue) / 5.0; };

    juce::Array<double> values;
    // Steps before the first note read 0, since v and s start at 0.
    double v = 0.0, s = 0.0;

    for (int i = 0; i < pattern.length; ++i)
    {
        if (isNoteStep (pattern, i))
        {
            v = height (i);
            s = 0.0;

            // The slope spreads the gap to the next note over the steps in between: heights 1.0 at
            // step 0 and 2.0 at step 4 give 0.25 per step, so steps 1 to 3 read 1.25, 1.5 and
            // 1.75. The last note, and every note without withSlope, is held flat.
            if (const int j = nextNoteStep (pattern, i); withSlope && j >= 0)
                s = (height (j) - v) / (j - i);
        }
        else
        {
            v += s;
        }

        values.add (v);
    }

    return values;
}

juce::Array<double> velocityCurve (const PatternModel& pattern)
{
    double largest = 0.0, sum = 0.0;
    int count = 0;

    for (int i = 0; i < pattern.length; ++i)
        if (isNoteStep (pattern, i))
        {
            largest = juce::jmax (largest, pattern.steps[i]->velocity);
            sum += pattern.steps[i]->velocity;
            ++count;
        }

    // No notes, or only notes with no velocity, give an empty curve, which joined turns into an
    // empty string, so nothing is copied.
    if (count == 0 || largest <= 0.0)
        return {};

    juce::Array<double> values;
    // Steps before the first note hold the mean velocity relative to the loudest note: velocities
    // 50 and 100 give 75 / 100 = 0.75.
    double v = sum / count / largest, s = 0.0;

    for (int i = 0; i < pattern.length; ++i)
    {
        if (isNoteStep (pattern, i))
        {
            // Each note is scaled by the loudest, so the loudest reads 1, and the values slope
            // between notes as in noteCurve.
            v = pattern.steps[i]->velocity / largest;
            s = 0.0;

            if (const int j = nextNoteStep (pattern, i); j >= 0)
                s = (pattern.steps[j]->velocity / largest - v) / (j - i);
        }
        else
        {
            v += s;
        }

        values.add (v);
    }

    return values;
}
}

void PatchComponent::showDeveloperMenu (const juce::MouseEvent& e)
{
    auto* page = pluginModel->getCurrentPage();

    if (page == nullptr || patch->pages.isEmpty())
        return;

    // The page is loaded before the menu shows, so the load stays in place even when the menu is
    // dismissed.
    LoadSave::handleTvlString (page, patch->pages[0]->getDataString(), false);

    PatternModel* pattern = nullptr;

    // The first id in page order whose pattern exists and is active wins.
    for (int id : page->patternIds)
        if (auto* candidate = pluginModel->getPatternModelForId (id); candidate != nullptr && candidate->active != 0)
        {
            pattern = candidate;
            break;
        }

    // A page without an active pattern has nothing to copy.
    if (pattern == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (get32ndPattern, "Dev: Get 32nd pattern");
    menu.addItem (get16thPattern, "Dev: Get 16th pattern");
    menu.addItem (getCurveVariation1, "Dev: Get curve variation 1");
    menu.addItem (getCurveVariation2, "Dev: Get curve variation 2");
    // The average is computed now, before any item reshapes the pattern.
    menu.addItem (noteAverage, "Dev: Note average = " + juce::String (averageNoteValue (*pattern)));
    menu.addItem (getVelocityCurve, "Dev: Get velocity curve");
    menu.addItem (getDeveloperInfoString, "Dev: Get developerInfoString");

    const auto mouse = e.getScreenPosition();
    auto options = juce::PopupMenu::Options().withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });

    // With an editor the menu is attached to it, still at the same point on screen.
    if (pluginModel->editorHooks.editor != nullptr)
        options = options.withTargetComponent (pluginModel->editorHooks.editor).withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 });

    const int chosen = UserInteraction::get().showPopupMenu (menu, options);

    // 0 means the menu was dismissed.
    if (chosen == 0)
        return;

    const auto text = developerItemText (chosen, *pattern);

    // Items that give no text leave the clipboard as it is.
    if (text.isNotEmpty())
        UserInteraction::get().copyTextToClipboard (text);
}

juce::String PatchComponent::developerItemText (int item, PatternModel& pattern) const
{
    // The pattern items change the pattern in place through this transformer, so their changes
    // remain on the current page's pattern after the text is made.
    PatternTransformer transformer (pluginModel, &pattern, developerSeed);

    switch (item)
    {
        case get32ndPattern:
            // A noteLength of 24 is stretched by 2; any other length is written as it is.
            if (pattern.noteLength == 24)
                transformer.stretchPatternByFactor (2);

            return pattern.getPatternStringForArea (0, pattern.length);

        case get16thPattern:
            // The reverse step: a noteLength of 12 is shrunk by 2.
            if (pattern.noteLength == 12)
                transformer.shrinkPatternByFactor (2);

            return pattern.getPatternStringForArea (0, pattern.length);

        case getCurveVariation1:
        case getCurveVariation2:
        {
            prepareForCurve (pattern, transformer);
            const auto values = noteCurve (pattern, item == getCurveVariation2);
            // Variation 2 leaves out the last value; variation 1 copies all of them.
            return joined (values, item == getCurveVariation2 ? values.size() - 1 : values.size());
        }

        case noteAverage:
        {
            const auto text = juce::String (averageNoteValue (pattern));
            // Besides being copied, the value is shown in an asynchronous message box over the
            // editor.
            UserInteraction::get().showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "NoteAverage", text, "OK",
                                                        pluginModel->editorHooks.editor);
            return text;
        }

        case getVelocityCurve:
        {
            if (pattern.noteLength == 24)
                transformer.stretchPatternByFactor (2);

            if (pattern.active != 0)
            {
                if (pattern.length <= 127)
                    transformer.multiplyLength (127 / pattern.length + 1);

                // After the length has been multiplied past 127, it is set to exactly 128 steps.
                pattern.setLength (curveSteps);
            }

            const auto values = velocityCurve (pattern);
            // The last value is left out; for an empty curve the count is -1 and the text is
            // empty.
            return joined (values, values.size() - 1);
        }

        case getDeveloperInfoString:
            // The value is read from the preset's script; an empty result copies nothing.
            return patch->getVariableFromScript ("developerInfoString");

        default:
            return {};
    }
}
