/*
 * A caption label whose mouse press either resets its parameter or, when resetting is off, falls
 * through to the label's ordinary handling.
 */
#include "ui/subprojects/ResetClickLabel.h"

#include "subprojects/SubProjectParameter.h"

ResetClickLabel::ResetClickLabel (SubProjectParameter& p)
    : juce::Label ("displayLabel", p.displayName), parameter (p)
{
    setJustificationType (p.labelLeftAligned ? juce::Justification::centredLeft : juce::Justification::centred);
}

void ResetClickLabel::mouseDown (const juce::MouseEvent& e)
{
    if (parameter.resetOnCaptionClick)
        parameter.captionClicked();
    else
        juce::Label::mouseDown (e);
}
