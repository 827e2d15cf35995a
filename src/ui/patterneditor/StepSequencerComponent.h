#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/PatternModel.h"

class StepComponent;

// Sixteen consecutive steps of one pattern, each edited in place, with "<" and ">" to page
// through the pattern by sixteen steps. Steps and their effects are moved (or, with the
// Command key, copied) between the steps of this view by drag and drop.
//
// Embedded by the pattern page editor and by each pattern row of the pages view. An owner
// binds a pattern with bindPattern and calls pageHasChanged on "displayStepOffsetChange".
//
// Message thread only.
class StepSequencerComponent : public juce::Component,
                               public juce::DragAndDropContainer,
                               private PatternModel::ContentListener
{
public:
    explicit StepSequencerComponent (PatternModel* pattern = nullptr);
    ~StepSequencerComponent() override;

    // The bound pattern; may be null. Owners that set it directly follow up as bindPattern does.
    PatternModel* patternModel = nullptr;

    // Binds another pattern: creates the step views when needed, follows the pattern's
    // display offset, refreshes, and lays out views that were created now.
    void bindPattern (PatternModel* pattern);

    // Creates the sixteen step views once a pattern is bound.
    void createStepDataIfPossibleAndNeeded();
    // Rebinds the step views to the steps at the pattern's display offset.
    void pageHasChanged();
    // Refreshes the paging buttons and every step view.
    void setDisplayFromModel();
    // Shows or hides the strum sliders of note steps; nothing before the views exist.
    void setShowStrum (bool show);
    // Every labelGrouping-th step number is bold (3 or 4); nothing before the views exist.
    void setLabelGrouping (int grouping);

    // Bold step numbers every 3 steps for triplet note lengths, else every 4.
    static int labelGroupingFor (int noteLength) noexcept;
    // Strum sliders for full-chord patterns on a page that plays chords.
    static bool showsStrum (int mode, int patternTriggerType) noexcept;

    int getNumStepViews() const noexcept;
    StepComponent* getStepView (int index) const noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton previousButton { "<" }, nextButton { ">" };

private:
    // A pattern that goes takes its steps along: the views let go of them first.
    void patternContentWillBeReplaced (PatternModel&) override {}
    void patternWillBeDeleted (PatternModel& pattern) override;
    void followBoundPattern();
    void unbindStepViews();

    juce::OwnedArray<StepComponent> stepViews;
    PatternModel* listenedPattern = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerComponent)
};
