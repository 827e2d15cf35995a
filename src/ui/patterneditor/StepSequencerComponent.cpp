/*
 * Shows a page of sixteen StepComponents over one PatternModel, starting at the pattern's
 * displayStepOffset. The step views are created once, the first time a pattern is bound. After
 * that, pageHasChanged and bindPattern only rebind them to other StepData pointers. The component
 * listens to the bound pattern's content through listenedPattern, which followBoundPattern keeps
 * equal to patternModel. When that pattern is about to be deleted, every view lets go of its step
 * first. The paging buttons change the pattern's offset; the owner then calls pageHasChanged.
 */
#include "ui/patterneditor/StepSequencerComponent.h"

#include "core/PluginModel.h"
#include "model/PatternModel.h"
#include "ui/patterneditor/PatternExtraDataComponent.h"
#include "ui/patterneditor/StepComponent.h"
#include "ui/shared/Palette.h"

namespace
{
constexpr int numViews = 16;
// This is the offset of the last possible page. For example, a maxLength of 64 would give a last
// offset of 48.
constexpr int lastPageOffset = PatternModel::maxLength - numViews;
}

StepSequencerComponent::StepSequencerComponent (PatternModel* pattern) : patternModel (pattern)
{
    for (auto* button : { &previousButton, &nextButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::stepPagingButton);
        addAndMakeVisible (button);
    }

    previousButton.onClick = [this]
    {
        if (patternModel != nullptr)
            patternModel->setDisplayStepOffset (patternModel->displayStepOffset - numViews);
    };

    nextButton.onClick = [this]
    {
        if (patternModel != nullptr)
            patternModel->setDisplayStepOffset (patternModel->displayStepOffset + numViews);
    };

    createStepDataIfPossibleAndNeeded();
    // A pattern may come paged already; its views then start at its offset.
    pageHasChanged();
}

StepSequencerComponent::~StepSequencerComponent()
{
    if (listenedPattern != nullptr)
        listenedPattern->removeContentListener (this);

    // The views are deleted here, while the steps they listen to still exist, because each view
    // detaches from its step in its destructor.
    stepViews.clear();
}

void StepSequencerComponent::followBoundPattern()
{
    if (listenedPattern == patternModel)
        return;

    if (listenedPattern != nullptr)
        listenedPattern->removeContentListener (this);

    listenedPattern = patternModel;

    if (listenedPattern != nullptr)
        listenedPattern->addContentListener (this);
}

void StepSequencerComponent::unbindStepViews()
{
    for (auto* view : stepViews)
        view->bindStep (nullptr);
}

void StepSequencerComponent::patternWillBeDeleted (PatternModel& pattern)
{
    if (&pattern != listenedPattern)
        return;

    listenedPattern->removeContentListener (this);
    listenedPattern = nullptr;
    unbindStepViews();

    // patternModel is only cleared if it still points at the pattern being deleted.
    if (patternModel == &pattern)
        patternModel = nullptr;
}

void StepSequencerComponent::bindPattern (PatternModel* pattern)
{
    const bool hadPattern = patternModel != nullptr;

    patternModel = pattern;

    if (patternModel == nullptr)
    {
        // With no pattern, followBoundPattern stops listening to the old one and the views are
        // left unbound.
        followBoundPattern();
        unbindStepViews();
        return;
    }

    createStepDataIfPossibleAndNeeded();
    pageHasChanged();
    setDisplayFromModel();

    // Views created for a first pattern have no bounds yet, so they are laid out here.
    if (! hadPattern)
        resized();
}

void StepSequencerComponent::createStepDataIfPossibleAndNeeded()
{
    // The views are only created once: after that, a new pattern only rebinds them.
    if (patternModel == nullptr || stepViews.size() >= 2)
        return;

    patternModel->extendStepDataMemoryIfNeeded (numViews);

    for (int i = 0; i < numViews; ++i)
        addAndMakeVisible (stepViews.add (new StepComponent (patternModel->steps[i], patternModel)));
}

void StepSequencerComponent::pageHasChanged()
{
    followBoundPattern();

    if (patternModel == nullptr)
        return;

    const int offset = patternModel->displayStepOffset;
    // This makes sure steps[offset] up to steps[offset + 15] exist. For example, an offset of 16
    // needs at least 32 steps.
    patternModel->extendStepDataMemoryIfNeeded (offset + numViews);

    if (stepViews.size() == numViews)
        for (int i = 0; i < numViews; ++i)
            stepViews.getUnchecked (i)->bindStep (patternModel->steps[offset + i]);

    setDisplayFromModel();
}

void StepSequencerComponent::setDisplayFromModel()
{
    // Nothing is refreshed while the pattern's plug-in model reports flavour "2".
    if (patternModel == nullptr || (patternModel->owner != nullptr && PluginModel::of (patternModel->owner)->isFlavour ("2")))
        return;

    const int length = patternModel->length;
    const int offset = patternModel->displayStepOffset;

    // For example, with a length of 20, ">" shows at offset 0 (16 < 20) but not at offset 16 (32
    // is not less than 20).
    nextButton.setVisible (offset != lastPageOffset && offset + numViews < length);
    previousButton.setVisible (offset != 0);

    if (stepViews.size() != numViews)
        return;

    for (int i = 0; i < numViews; ++i)
    {
        auto* view = stepViews.getUnchecked (i);
        view->setDisplayFromModel();
        // Views past the pattern's end are hidden. At offset 16 with a length of 20, only views 0
        // to 3 stay visible.
        view->setVisible (offset + i < length);
    }
}

void StepSequencerComponent::setShowStrum (bool show)
{
    if (stepViews.size() != numViews)
        return;

    for (auto* view : stepViews)
    {
        if (view->showStrum == show)
            continue;

        view->showStrum = show;
        // resized switches the view between the one-slider and the two-slider layout.
        view->resized();
        // The strum slider of a note step shows or goes now, not with the next change.
        view->setDisplayFromModel();
    }
}

void StepSequencerComponent::setLabelGrouping (int grouping)
{
    if (stepViews.size() != numViews)
        return;

    for (auto* view : stepViews)
    {
        view->labelGrouping = grouping;
        view->displayStepLabel();
    }
}

int StepSequencerComponent::labelGroupingFor (int noteLength) noexcept
{
    switch (noteLength)
    {
        // For example, a note length of 8 gives bold every 3 steps, and a note length of 6 gives
        // bold every 4.
        case 2: case 4: case 8: case 16: case 32: case 64: return 3;
        default: return 4;
    }
}

bool StepSequencerComponent::showsStrum (int mode, int patternTriggerType) noexcept
{
    return mode == 2 && patternTriggerType != 0;
}

int StepSequencerComponent::getNumStepViews() const noexcept { return stepViews.size(); }

StepComponent* StepSequencerComponent::getStepView (int index) const noexcept { return stepViews[index]; }

void StepSequencerComponent::mouseDown (const juce::MouseEvent&)
{
    if (patternModel != nullptr)
        PatternExtraDataComponent::hideFor (PluginModel::of (patternModel->owner));
}

void StepSequencerComponent::paint (juce::Graphics& g)
{
    // The rectangle is inset by the stroke width so the 1.4-pixel outline, drawn from 0.7, ends
    // exactly at the right and bottom edges. For a width of 100, that is 0.7 + 98.6 + 0.7.
    const auto w = juce::jmax (0.0f, (float) getWidth() - 1.4f), h = juce::jmax (0.0f, (float) getHeight() - 1.4f);

    g.setColour (Palette::stepSequencerPanel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.5f);
    g.setColour (Palette::stepSequencerOutline);
    g.drawRoundedRectangle (0.7f, 0.7f, w, h, 3.5f, 1.4f);
}

void StepSequencerComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    previousButton.setBounds (0, 0, 25, h);
    nextButton.setBounds (w - 25, 0, 25, h);

    if (stepViews.size() != numViews)
        return;

    // The views share the width between a 35-pixel left margin and a 31-pixel right one. For w =
    // 706 the pitch is 40, so the views sit at x 35, 75 and so on, each 39 pixels wide.
    const int pitch = (w - 66) / numViews;

    for (int i = 0; i < numViews; ++i)
        stepViews.getUnchecked (i)->setBounds (35 + i * pitch, 7, pitch - 1, h - 14);
}
