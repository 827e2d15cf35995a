#pragma once

#include "model/StepEffects.h"

// Small helpers that several of the Sequencer's source files share. Not part of its
// interface: only the Sequencer's own sources include this.
namespace SequencerInternals
{
    inline int pitchClass (juce::int64 n) noexcept { return (int) (((n % 12) + 12) % 12); }

    inline int chanceOf (const StepEffects& fx, juce::juce_wchar key) noexcept { return fx.getValue (key, 0, 0); }
}
