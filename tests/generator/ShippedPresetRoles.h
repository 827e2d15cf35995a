#pragma once

#include "generator/PatchModel.h"

// The role of a shipped preset is the first of its tags that names one.
namespace shippedpresets
{
inline const juce::StringArray roles { "Chords", "Bass", "Arpeggio", "Melody", "Groove" };

inline juce::String roleOf (const PatchModel& preset)
{
    for (const auto& role : roles)
        if (preset.tags.contains (role))
            return role;

    return {};
}
}
