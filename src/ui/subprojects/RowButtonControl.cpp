#include "ui/subprojects/RowButtonControl.h"

RowButtonControl::RowButtonControl (SubProjectStateComponent& p) : parameter (p)
{
    button.setButtonText (parameter.displayName);
    button.onClick = [this] { parameter.performAction(); };
}

void RowButtonControl::showValue (SubProjectParameter&)
{
}
