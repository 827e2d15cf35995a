#pragma once

#include "sound/OneThreadRegions.h"

namespace soundtest
{
// One copy of OneThreadRegions in this process: the program's own, or a bundle stand-in's
// (tests/sound/bundle), loaded as a host loads a plug-in, into a scope of its own.
struct RegionsCopy
{
    const char* name = nullptr;
    int (*bind)() = nullptr;
    void (*useRuntime)() = nullptr;
    bool (*isBound)() = nullptr;

    bool isLoaded() const { return bind != nullptr && useRuntime != nullptr && isBound != nullptr; }
    OneThreadRegions::Binding bindInPlace() const { return (OneThreadRegions::Binding) bind(); }
};

RegionsCopy thisProgramsCopy();

// The two bundle stand-ins, loaded on first use and never unloaded.
const RegionsCopy& bundleA();
const RegionsCopy& bundleB();
}
