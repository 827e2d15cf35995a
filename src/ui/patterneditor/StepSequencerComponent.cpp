#include "ui/patterneditor/StepSequencerComponent.h"

// Placeholder bodies; the step views come next.
class StepComponent : public juce::Component {};

StepSequencerComponent::StepSequencerComponent (PatternModel* pattern) : patternModel (pattern) {}
StepSequencerComponent::~StepSequencerComponent() = default;
void StepSequencerComponent::bindPattern (PatternModel* pattern) { patternModel = pattern; }
void StepSequencerComponent::createStepDataIfPossibleAndNeeded() {}
void StepSequencerComponent::pageHasChanged() {}
void StepSequencerComponent::setDisplayFromModel() {}
void StepSequencerComponent::setShowStrum (bool) {}
void StepSequencerComponent::setLabelGrouping (int) {}
int StepSequencerComponent::getNumStepViews() const noexcept { return stepViews.size(); }
StepComponent* StepSequencerComponent::getStepView (int index) const noexcept { return stepViews[index]; }
void StepSequencerComponent::mouseDown (const juce::MouseEvent&) {}
void StepSequencerComponent::paint (juce::Graphics&) {}
void StepSequencerComponent::resized() {}
