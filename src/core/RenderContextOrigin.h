#pragma once

#include "tools/BuildConfig.h"
#include "core/ProductVariables.h"

// What a render context takes over from the instance's model: identity, variables, host
// and sample rate. Copied on the thread that owns the instance's model, so that the
// context itself can be made on the worker that will use it.
struct RenderContextOrigin
{
    BuildConfig buildConfig;
    bool isOvidaneIdentity = false;
    bool isAlverineIdentity = false;
    bool isOvidaneOrAlverine = false;
    ProductVariables variables;
    int hostType = 0;
    bool devMode = false;
    double sampleRate = 44100.0;
};
