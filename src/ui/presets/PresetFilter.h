#pragma once

#include <juce_core/juce_core.h>

class TagBrowserDataModel;

// Which presets of the database the browser lists: those whose relative path contains
// the search text (letter case ignored) and that carry every active search tag of each
// category the database knows. Active tags of an unknown category impose nothing.
class PresetFilter
{
public:
    PresetFilter() = delete;

    // The full paths of the presets that pass, in text order.
    static juce::StringArray filter (const TagBrowserDataModel& model);

    // The presets folder joined with a relative path, as text: a name that starts with
    // "~" stays inside the folder.
    static juce::String fullPathOf (const TagBrowserDataModel& model, const juce::String& relativePath);
};
