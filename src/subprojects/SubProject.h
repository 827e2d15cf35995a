#pragma once

// The sub-projects of build flavour "1": the base and its two kinds.
#include "subprojects/SubProjectBase.h"
#include "subprojects/SubProjectTonalyx.h"
#include "subprojects/SubProjectZindo.h"
