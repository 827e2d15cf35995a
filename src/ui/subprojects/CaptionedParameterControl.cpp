/*
 * Builds the reset caption from the parameter the control is for.
 */
#include "ui/subprojects/CaptionedParameterControl.h"

CaptionedParameterControl::CaptionedParameterControl (SubProjectParameter& parameter) : caption (parameter)
{
}
