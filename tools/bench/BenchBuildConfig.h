#pragma once

#include "tools/BuildConfig.h"

// The identity the benchmark programs run as (flavour "0" unless a run sets another);
// it is also what tonalyxBuildConfig() gives them.
BuildConfig& benchBuildConfig();
