#include "ui/subprojects/RowButtonActions.h"

#include "subprojects/SubProjectTonalyx.h"

void RowButtonActions::connect (SubProjectTonalyx&)
{
}
