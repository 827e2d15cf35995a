#pragma once

#include "generator/PatchModel.h"

// Presets in name order (plain character comparison), for juce::Array::sort.
struct PatchArraySorter
{
    static int compareElements (const PatchModel* first, const PatchModel* second)
    {
        return first->name.compare (second->name) < 0 ? -1 : (first->name == second->name ? 0 : 1);
    }
};
