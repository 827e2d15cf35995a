/*
 * Draws a step's effects button and handles drops onto it. paint fills the button, draws one bar
 * per effect that has a value, outlines it and adds the drag-hover layer from StepDragButton. A
 * drop replaces this step's effects with the source step's, rebinds the step-effects editor to
 * this step and, unless copying, clears the source. Leaving the button during a drag and dropping
 * on it both hide that editor for this plug-in model.
 */
#include "ui/patterneditor/ExtraDataButton.h"

#include "model/StepData.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/shared/Palette.h"

ExtraDataButton::ExtraDataButton (PluginModel* model) : StepDragButton (model, dragDescription)
{
    setName ("stepEffects");   // shows no text; tools and tests find it by this
}

ExtraDataButton::~ExtraDataButton() = default;

void ExtraDataButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The rectangle is inset by half the 1.4 outline width on each side; jmax keeps it from going
    // negative on a button narrower or shorter than 1.4 pixels.
    const juce::Rectangle<float> inner (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));
    const bool hasEffects = stepData != nullptr && ! stepData->extraData.isEmpty();

    g.setColour (hasEffects ? Palette::stepEffectsBackground : Palette::stepNoEffectsBackground);
    g.fillRect (inner);

    if (hasEffects)
        paintEffectBars (g);

    g.setColour (Palette::stepSequencerOutline);
    g.drawRect (inner, 1.4f);

    paintDragHover (g);
}

void ExtraDataButton::paintEffectBars (juce::Graphics& g)
{
    const auto& effects = stepData->extraData;
    const auto& keys = stepData->extraDataKeys;
    const auto& colours = PatternExtraDataComponent::distinctColors;
    const int fullHeight = (int) ((float) getHeight() - 1.4f);
    // Only called when extraData is not empty, so the divisor is never zero; a 40-wide button with
    // two effects places bars 20 apart.
    const double barWidth = (double) getWidth() / effects.size();

    // The last key that has a value gets no trailing gap, so the bars end flush with the right
    // edge: two effects in a 40-wide button draw bars 19 and 20 wide.
    int lastKey = -1;
    for (int k = 0; k < keys.length(); ++k)
        if (effects.getNumValues (keys[k]) > 0)
            lastKey = k;

    double x = 0;

    // Bars go in key order, each in the colour of its key's place in that order.
    for (int k = 0; k <= lastKey; ++k)
    {
        if (effects.getNumValues (keys[k]) == 0)
            continue;

        // The first value is read as a percent of fullHeight, with bars at least one pixel high:
        // height 30 gives fullHeight 28, and value 50 gives a 14-high bar drawn from y 14 to the
        // bottom.
        const int barHeight = juce::jmax (1, (int) (effects.getValue (keys[k], 0) / 100.0 * fullHeight));
        const double gap = k == lastKey ? 0.0 : 1.0;

        g.setColour (colours[k % colours.size()]);
        g.fillRect ((int) x, (int) (fullHeight + 0.7 - barHeight), (int) juce::jmax (barWidth - gap, 0.0), barHeight);
        x += barWidth;
    }
}

void ExtraDataButton::itemDragExit (const SourceDetails& details)
{
    StepDragButton::itemDragExit (details);
    PatternExtraDataComponent::hideFor (pluginModel);
}

void ExtraDataButton::itemDropped (const SourceDetails& details)
{
    const bool copy = isCopyDrop();

    // A drop without a step here takes nothing from the source either.
    if (auto* source = otherSourceWithStep<ExtraDataButton> (details); source != nullptr && stepData != nullptr)
    {
        // The source's effects are taken as text before anything is cleared; this step is cleared
        // first so keys the source lacks do not remain.
        const auto text = source->stepData->getExtraDataString();

        stepData->clearExtraDataValues();
        stepData->setExtraDataValuesFromString (text);

        // Binding records the new text as the editor's backup, so Cancel there keeps the dropped
        // effects.
        if (auto* editor = PatternExtraDataComponent::getInstance (pluginModel))
            editor->bindToStep (stepData);

        if (! copy)
            source->stepData->clearExtraDataValues();

        source->repaint();
    }

    endDragHover();
    PatternExtraDataComponent::hideFor (pluginModel);
}
