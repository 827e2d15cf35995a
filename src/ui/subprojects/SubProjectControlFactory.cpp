/*
 * Picks each parameter's control from its dynamic type, trying double, int, text and state
 * component in that order, and hands the control to the parameter; a parameter with no match is
 * left untouched.
 */
#include "ui/subprojects/SubProjectControlFactory.h"

#include "subprojects/SubProjectBase.h"
#include "ui/subprojects/ParameterComboBoxControl.h"
#include "ui/subprojects/ParameterSliderControl.h"
#include "ui/subprojects/ParameterToggleControl.h"
#include "ui/subprojects/RowButtonControl.h"

namespace
{
// The control that shows this parameter, or none for hidden and unknown styles.
std::unique_ptr<SubProjectParameterControl> createControl (SubProjectParameter& parameter)
{
    if (auto* number = dynamic_cast<SubProjectParameterDouble*> (&parameter))
        return std::make_unique<ParameterSliderControl> (*number);

    if (auto* whole = dynamic_cast<SubProjectParameterInt*> (&parameter))
        return std::make_unique<ParameterSliderControl> (*whole);

    // For text parameters combo style wins when both styles hold; any other style gets no control
    // and never reaches the state component check.
    if (auto* text = dynamic_cast<SubProjectParameterString*> (&parameter))
    {
        if (text->isComboBoxStyle())
            return std::make_unique<ParameterComboBoxControl> (*text);

        if (text->isButtonStyle())
            return std::make_unique<ParameterToggleControl> (*text);

        return {};
    }

    // Only the "button" style of a state component gets a control.
    if (auto* state = dynamic_cast<SubProjectStateComponent*> (&parameter))
        if (state->style == "button")
            return std::make_unique<RowButtonControl> (*state);

    return {};
}
}

void SubProjectControlFactory::createControls (SubProject& subProject)
{
    for (auto* parameter : subProject.parameters)
        if (auto control = createControl (*parameter))
            parameter->setControl (std::move (control));
}
