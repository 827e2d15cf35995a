#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// The entries of one box of the input transformation editor, in menu order: the steps a
// chain slot may hold, or the actions on a chord change. A separator has no value.
class InputTransformMenu
{
public:
    struct Entry
    {
        juce::String label;     // separatorLabel for a separator
        int value = 0;
    };

    static constexpr const char* separatorLabel = "--------";

    // The chain steps; the developer-only steps only when devMode is set.
    static InputTransformMenu steps (bool devMode);
    // The five chord-change actions.
    static InputTransformMenu chordChanges();

    // The labels in menu order, separators included.
    juce::StringArray getLabels() const;
    // The values of the entries that are not separators, in menu order.
    juce::Array<int> getValues() const;
    // Empty when the menu does not offer the value.
    juce::String labelFor (int value) const;
    bool offers (int value) const { return labelFor (value).isNotEmpty(); }

private:
    std::vector<Entry> entries;
};
