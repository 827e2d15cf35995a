#pragma once

#include "subprojects/SubProjectParameter.h"
#include "ui/subprojects/ResetClickLabel.h"

// The part every parameter control shares: the caption that resets the parameter.
// The sub-project's view shows it only when the parameter shows its display name.
class CaptionedParameterControl : public SubProjectParameterControl
{
public:
    explicit CaptionedParameterControl (SubProjectParameter& parameter);

    juce::Component* getCaption() override { return &caption; }

private:
    ResetClickLabel caption;
};
