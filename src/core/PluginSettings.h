#pragma once

#include <juce_core/juce_core.h>

class PluginModel;

// The settings file "settings.xml" in the settings folder, shared by every instance of
// the product: the owner-wide input transformation, the last import and export folders,
// the generator's scale lock and the UI scale factor.
class PluginSettings
{
public:
    explicit PluginSettings (PluginModel& model);

    juce::File getFile() const;

    // Resets the input transformation, then reads what the file holds into the model; a
    // missing or unreadable file changes nothing else. A file of another root element is
    // refused with the words in errorText.
    void load();

    // Writes the file (a failed write is not reported) and tells every instance to load it.
    void save();

    juce::String errorText;

private:
    PluginModel& model;

    JUCE_DECLARE_NON_COPYABLE (PluginSettings)
};
