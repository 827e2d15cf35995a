#include "ui/subprojects/SubProjectControlFactory.h"

#include "subprojects/SubProjectBase.h"

void SubProjectControlFactory::createControls (SubProject&)
{
}
