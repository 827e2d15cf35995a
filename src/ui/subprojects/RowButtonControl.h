#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "subprojects/SubProjectParameter.h"

// The button of a state parameter ("Edit", "CFX", "Page CFX"): shows the parameter's
// state and calls its performAction on a click.
//
// Edit: enabled while its concept is editable, reading "* Edit *" while the row has an
// own pattern. CFX: always enabled, coloured by whether a transformation is stored.
class RowButtonControl : public SubProjectParameterControl
{
public:
    explicit RowButtonControl (SubProjectStateComponent& parameter);

    void showValue (SubProjectParameter& parameter) override;
    juce::Component* getComponent() override { return &button; }

private:
    SubProjectStateComponent& parameter;
    juce::TextButton button;
};
