#include "ui/patterneditor/OctButton.h"

#include "model/StepData.h"

OctButton::OctButton (StepData* step) : juce::TextButton ("Oct"), stepData (step)
{
}

OctButton::~OctButton() = default;

void OctButton::mouseDown (const juce::MouseEvent& e)
{
    TextButton::mouseDown (e);

    if (stepData == nullptr)
        return;

    const int shift = stepData->octaveShift;

    // The press acts, not the click; the remainder keeps the sign, so -2 goes to -1.
    if (e.mods.isRightButtonDown())
        stepData->setOctaveShift (shift - 1 == -3 ? 0 : shift - 1);
    else
        stepData->setOctaveShift ((shift + 1) % 3);
}
